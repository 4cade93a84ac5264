#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

struct PgConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using HostConnection = std::unique_ptr<PGconn, PgConnCloser>;

// The company the host works for: the demo plant's.
inline constexpr int kHostCompany = 1;

// Opens the ERP database as the host does: a libpq service name or connection string.
HostConnection connectToErp(const std::string& server);

// The same server logged in as another user: a service name or connection string with its user
// replaced and its password dropped, also one a service file gives, so that libpq asks the password
// file (~/.pgpass, PGPASSFILE) for that user's own.
std::string asUser(const std::string& server, const std::string& user);

// Sets the company the session works for on the connection, as the ERP does on its own.
void announceCompany(PGconn* conn, int company);

// Writes the module's "*BDE*" rows for this session: the connection keys (never a password),
// LANGUAGE and DEFAULT COMPANY.
void writeModuleRows(PGconn* conn, const std::string& server, int language, int company);

// Starts the local demo database (provisioned on first use) and returns its connection string.
std::string startLocalDatabase(const std::string& script);
