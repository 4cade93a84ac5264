/*
 * Finds the settings file, checks its type and permissions, and turns its "KEY=value" lines into a
 * ModuleSettings. The file is read anew at each load, with nothing kept between calls. Only a file
 * that does not exist gives empty settings; other failures throw.
 */
#include "frame/ModuleSettings.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// The file holds passwords: like libpq's password file, it is refused when group or others may
// read or write it.
void checkPrivate(const std::string& path, const struct stat& info) {
    if (!S_ISREG(info.st_mode))
        throw std::runtime_error("Settings file \"" + path + "\" is not a regular file");
    // One bit for group or others is enough to refuse: 0640 fails because of the group's read bit,
    // 0600 passes.
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        throw std::runtime_error("Settings file \"" + path +
                                 "\" has group or world access; permissions should be u=rw (0600) or less");
}

}  // namespace

ModuleSettings ModuleSettings::load() {
    return loadFrom(defaultPath());
}

std::string ModuleSettings::defaultPath() {
    if (const char* path = std::getenv("KRAVO_INTEGRACAO_SETTINGS"))
        return path;
    Dl_info info{};
    // dladdr names the library that holds this very function, whichever executable loaded it.
    if (dladdr(reinterpret_cast<void*>(&ModuleSettings::defaultPath), &info) && info.dli_fname)
        return (std::filesystem::path(info.dli_fname).parent_path() / "kravo_integracao.conf").string();
    return "kravo_integracao.conf";
}

ModuleSettings ModuleSettings::loadFrom(const std::string& path) {
    ModuleSettings settings;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return settings;
        throw std::runtime_error("Cannot read settings file \"" + path + "\": " + std::strerror(errno));
    }
    checkPrivate(path, info);
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("Cannot read settings file \"" + path + "\"");
    std::string line;
    while (std::getline(in, line)) {
        // A file saved with CR LF line ends would otherwise leave the CR at the end of each value,
        // passwords included.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos || line.starts_with('#'))
            continue;
        // The split is at the first '=', so a READ SERVER value such as "host=a port=5432" keeps
        // its own. Nothing is trimmed: a space before the '=' makes the key unknown, and it is
        // skipped. A repeated key takes its last value.
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "ROLE PASSWORD")
            settings.rolePassword = value;
        else if (key == "SERVER NAME")
            settings.serverName = value;
        else if (key == "USER NAME")
            settings.userName = value;
        else if (key == "PASSWORD")
            settings.password = value;
        else if (key == "API CA FILE")
            settings.apiCaFile = value;
        else if (key == "READ SERVER")
            settings.readServer = value;
    }
    if (in.bad())
        throw std::runtime_error("Cannot read settings file \"" + path + "\"");
    return settings;
}
