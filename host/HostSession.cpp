/*
 * Prepares the database session the module works in: it can start the local database, open a libpq
 * connection, set the company and write the module's parameter rows. A server text containing '='
 * is taken as a connection string and otherwise as a service name, a test three functions here
 * repeat and must keep alike. Failures are thrown as std::runtime_error, and connections and
 * results sit in owning pointers, so they are released on that path too.
 */
#include "host/HostSession.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/text/Text.h"

namespace {

// The connection string without its password, as the module's rows may show it.
std::string withoutPassword(const std::string& server) {
    if (server.find('=') == std::string::npos)
        return server;  // a service name
    char* error = nullptr;
    // On failure this returns null and may allocate a message, which is copied before PQfreemem
    // releases it.
    PQconninfoOption* options = PQconninfoParse(server.c_str(), &error);
    if (!options) {
        const std::string message = error ? error : "invalid connection string";
        PQfreemem(error);
        throw std::runtime_error(message);
    }
    std::string text;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        // Keywords the string did not set have a null value. "host=db password=x" becomes
        // "host='db'".
        if (!o->val || std::string(o->keyword) == "password")
            continue;
        text += (text.empty() ? "" : " ") + std::string(o->keyword) + "='" + o->val + "'";
    }
    PQconninfoFree(options);
    return text;
}

}  // namespace

HostConnection connectToErp(const std::string& server) {
    const bool isConnectionString = server.find('=') != std::string::npos;
    // The final 1 in the call below lets libpq expand a dbname value that is itself a connection
    // string. Later entries win, so application_name replaces one given in that string.
    const char* keys[] = {isConnectionString ? "dbname" : "service", "application_name", nullptr};
    const char* values[] = {server.c_str(), "kravo-host", nullptr};
    HostConnection conn(PQconnectdbParams(keys, values, 1));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot reach the ERP database: " +
                                 std::string(platform::trimmed(PQerrorMessage(conn.get()))));
    return conn;
}

std::string asUser(const std::string& server, const std::string& user) {
    // In a connection string the last value of a keyword wins, and it wins over the service file; an
    // empty password is no password.
    const std::string base = server.find('=') == std::string::npos ? "service=" + server : server;
    // "erp" and "ana" give "service=erp user=ana password=''".
    return base + " user=" + user + " password=''";
}

void announceCompany(PGconn* conn, int company) {
    const std::string code = std::to_string(company);
    const char* params[] = {code.c_str()};
    std::unique_ptr<PGresult, decltype(&PQclear)> r(
        PQexecParams(conn, "CALL pkg_kravo.set_empresa($1)", 1, nullptr, params, nullptr, nullptr, 0),
        &PQclear);
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error("cannot set the session's company: " +
                                 std::string(platform::trimmed(PQresultErrorMessage(r.get()))));
}

void writeModuleRows(PGconn* conn, const std::string& server, int language, int company) {
    // The user name is read from the open connection, so one that came from a service file or a
    // default is recorded as well.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"*BDE*SERVER NAME", withoutPassword(server)},
        {"*BDE*USER NAME", PQuser(conn)},
        {"*BDE*LANGUAGE", std::to_string(language)},
        {"*BDE*DEFAULT COMPANY", std::to_string(company)},
    };
    int order = 0;
    for (const auto& [name, value] : rows) {
        // Numbers the rows from 1 in list order. No transaction is opened here, so unless the
        // caller has one, a failure leaves the earlier rows in place.
        const std::string n = std::to_string(++order);
        const char* params[] = {name.c_str(), value.c_str(), n.c_str()};
        std::unique_ptr<PGresult, decltype(&PQclear)> r(
            PQexecParams(conn, "insert into kravo.kravo_session (name, c_value, n_value) values ($1, $2, $3)",
                         3, nullptr, params, nullptr, nullptr, 0),
            &PQclear);
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            throw std::runtime_error("cannot write the module's parameters: " +
                                     std::string(platform::trimmed(PQresultErrorMessage(r.get()))));
    }
}

std::string startLocalDatabase(const std::string& script) {
    const std::string command = "bash '" + script + "' start";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + script);
    std::string connection;
    std::array<char, 512> line{};
    // Reads to the end of the output even after a match, so the script can finish writing; if
    // several lines carry the mark, the last one counts.
    while (fgets(line.data(), line.size(), pipe.get())) {
        const std::string text = line.data();
        const size_t at = text.find("connect:");
        if (at != std::string::npos)
            connection = platform::trimmed(std::string_view(text).substr(at + 8));
    }
    // release() gives up ownership so that the stream is closed once, here, where the script's
    // exit status can be checked.
    if (pclose(pipe.release()) != 0 || connection.empty())
        throw std::runtime_error("the local database did not start (" + script + " start)");
    return connection;
}
