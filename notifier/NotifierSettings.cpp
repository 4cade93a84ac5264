/*
 * Reads the notifier's settings file into a NotifierSettings, or raises std::runtime_error at the
 * first thing wrong with it. load() checks the file's type and permissions before it opens it,
 * then takes one KEY=value per line, with seconds() and hostList() parsing the values that are not
 * plain text. DATABASE alone is required; other settings left out keep the defaults of the struct.
 */
#include "notifier/NotifierSettings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Accepts a whole number of at least 1 that fills the value to its end. For "30s" stol stops after
// two of the three characters, so the value is refused; text without a number or out of range
// makes stol throw a logic_error, and both paths end in the same error below.
std::chrono::seconds seconds(const std::string& key, const std::string& value) {
    try {
        std::size_t used = 0;
        const long n = std::stol(value, &used);
        if (used == value.size() && n >= 1)
            return std::chrono::seconds(n);
    } catch (const std::logic_error&) {
    }
    throw std::runtime_error("Setting " + key + " is not a whole number of seconds above zero: \"" + value +
                             "\"");
}

// Splits at commas, trims blanks and tabs and drops empty items: "a.example, ,b.example:8443"
// gives two hosts, and an empty value gives none.
std::vector<std::string> hostList(const std::string& value) {
    std::vector<std::string> hosts;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string::npos)
            end = value.size();
        std::string host = value.substr(start, end - start);
        host.erase(0, host.find_first_not_of(" \t"));
        // For an item of blanks alone the line above has emptied the string; find_last_not_of()
        // then gives npos, and npos + 1 wraps to 0, a valid position.
        host.erase(host.find_last_not_of(" \t") + 1);
        if (!host.empty())
            hosts.push_back(host);
        start = end + 1;
    }
    return hosts;
}

}  // namespace

NotifierSettings NotifierSettings::load(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw std::runtime_error("Cannot read settings file \"" + path + "\": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw std::runtime_error("Settings file \"" + path + "\" is not a regular file");
    // Any group or world bit is enough to refuse the file: 0640 fails, 0600 and 0400 pass.
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        throw std::runtime_error("Settings file \"" + path +
                                 "\" has group or world access; permissions should be u=rw (0600) or less");
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("Cannot read settings file \"" + path + "\"");
    NotifierSettings settings;
    std::string line;
    while (std::getline(in, line)) {
        // Takes files with CRLF line ends, whose CR would otherwise become part of the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A comment needs its # in the first column.
        if (line.empty() || line.starts_with('#'))
            continue;
        // The first = splits the line, so a value may hold more of them: "DATABASE=host=db
        // dbname=k" gives the value "host=db dbname=k". Blanks around the = are kept and would
        // make the key unknown.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error("Settings file \"" + path + "\": a line without KEY=value");
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "DATABASE")
            settings.database = value;
        else if (key == "SMTP URL")
            settings.smtpUrl = value;
        else if (key == "SMTP USER")
            settings.smtpUser = value;
        else if (key == "SMTP PASSWORD")
            settings.smtpPassword = value;
        else if (key == "SMTP FROM")
            settings.smtpFrom = value;
        else if (key == "SMTP CA FILE")
            settings.smtpCaFile = value;
        else if (key == "WEBHOOK HOSTS")
            settings.webhookHosts = hostList(value);
        else if (key == "WEBHOOK CA FILE")
            settings.webhookCaFile = value;
        else if (key == "RETRY SECONDS")
            settings.firstRetry = seconds(key, value);
        else if (key == "MAX ATTEMPTS")
            settings.maxAttempts = static_cast<int>(seconds(key, value).count());
        else if (key == "SWEEP SECONDS")
            settings.sweepInterval = seconds(key, value);
        else if (key == "TIMEOUT SECONDS")
            settings.transferTimeout = seconds(key, value);
        else
            throw std::runtime_error("Settings file \"" + path + "\": unknown setting \"" + key + "\"");
    }
    // getline() ends the loop on a read error as well as at the end of the file; without this
    // check a partly read file would pass for a whole one.
    if (in.bad())
        throw std::runtime_error("Cannot read settings file \"" + path + "\"");
    if (settings.database.empty())
        throw std::runtime_error("Settings file \"" + path + "\" names no DATABASE");
    // MailSender puts the address between < and > in the header and the envelope, where these
    // characters would end it early.
    if (settings.smtpFrom.find_first_of("\r\n<>") != std::string::npos)
        throw std::runtime_error("SMTP FROM must be a plain address");
    return settings;
}
