// Whether a pooler between the module and the server keeps the module's server session to itself.
#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/values/Errors.h"

namespace platform::db {
namespace {

struct ConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using OwnedConn = std::unique_ptr<PGconn, ConnCloser>;

// How long a second client waits for a server session before the check takes it that every
// server session of the pool is held by its client, as in session pooling.
constexpr int kProbeWaitMs = 2000;

int serverPid(const PGresult* r) {
    return PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? std::stoi(PQgetvalue(r, 0, 0)) : 0;
}

// A second client of the same server (the host and port this connection reached), as the same user.
OwnedConn connectBeside(PGconn* conn) {
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfo(conn), &PQconninfoFree);
    std::vector<const char*> keys, values;
    for (PQconninfoOption* o = options.get(); o && o->keyword; ++o) {
        const std::string keyword = o->keyword;
        if (!o->val || keyword == "host" || keyword == "hostaddr" || keyword == "port" ||
            keyword == "connect_timeout" || keyword == "application_name")
            continue;
        keys.push_back(o->keyword);
        values.push_back(o->val);
    }
    const char* fixedKeys[] = {"host", "port", "connect_timeout", "application_name"};
    const char* fixedValues[] = {PQhost(conn), PQport(conn), "5", "kravo_integracao session check"};
    keys.insert(keys.end(), std::begin(fixedKeys), std::end(fixedKeys));
    values.insert(values.end(), std::begin(fixedValues), std::end(fixedValues));
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return OwnedConn(PQconnectdbParams(keys.data(), values.data(), 0));
}

// The server process that answers a new client's first statement, 0 when none answers in time.
int pidSeenBeside(PGconn* conn) {
    OwnedConn probe = connectBeside(conn);
    if (PQstatus(probe.get()) != CONNECTION_OK || !PQsendQuery(probe.get(), "SELECT pg_backend_pid()"))
        return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeWaitMs);
    while (PQisBusy(probe.get())) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return 0;
        pollfd socket{PQsocket(probe.get()), POLLIN, 0};
        if (poll(&socket, 1, static_cast<int>(left.count())) < 0 || !PQconsumeInput(probe.get()))
            return 0;
    }
    int pid = 0;
    while (PGresult* r = PQgetResult(probe.get())) {
        if (!pid)
            pid = serverPid(r);
        PQclear(r);
    }
    return pid;
}

int ownPid(PGconn* conn) {
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn, "SELECT pg_backend_pid()"), &PQclear);
    return serverPid(r.get());
}

}  // namespace

// A server announces its process id to its client at login. pgbouncer announces a key of its own, so
// a different id means a pooler is in between; then a second client, sent a statement while this one
// is idle, reaches this session's server process only when the pooler lends it to other clients
// (pgbouncer gives the server it released last first), and this client's next statement reaches
// another process when the pooler moved it. In session pooling neither can happen.
void Database::checkSessionKept() {
    const int pid = ownPid(conn_);
    if (pid == 0 || pid == PQbackendPID(conn_))
        return;
    const int besidePid = pidSeenBeside(conn_);
    if (besidePid != pid && ownPid(conn_) == pid)
        return;
    throw DatabaseError("The connection to database '" + aliasName_ +
                        "' goes through a pooler that lends its server session to other clients between "
                        "transactions (transaction or statement pooling): the module's session (its role, "
                        "company and session rows) would reach other consoles. Connect directly or through "
                        "session pooling (pgbouncer: pool_mode = session).");
}

}  // namespace platform::db
