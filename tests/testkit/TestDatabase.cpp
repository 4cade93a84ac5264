#include "tests/testkit/TestDatabase.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testkit {
namespace {

std::string socketDir() {
    // The run's cluster folder is fixed at build time; KRAVO_TEST_CLUSTER points elsewhere if set.
    const char* cluster = std::getenv("KRAVO_TEST_CLUSTER");
    if (!cluster)
        cluster = KRAVO_TEST_CLUSTER_DIR;
    std::ifstream in(std::string(cluster) + "/socketdir");
    std::string dir;
    if (!std::getline(in, dir))
        throw std::runtime_error("the test cluster is not running (no socketdir)");
    return dir;
}

Connection open(const std::string& conninfo) {
    Connection c(PQconnectdb(conninfo.c_str()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c.get()));
    return c;
}

std::string quoteIdent(const std::string& name) {
    return "\"" + name + "\"";
}

}  // namespace

TestDatabase::TestDatabase() {
    static int counter = 0;
    name_ = "test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    Connection admin = open("host=" + socketDir() + " user=postgres dbname=postgres");
    exec(admin.get(), "CREATE DATABASE " + quoteIdent(name_) + " TEMPLATE kravo_template");
    // Per-database settings (the search path) do not travel with the template.
    const std::string searchPath =
        scalar(admin.get(),
               "SELECT substr(s, 13) FROM pg_db_role_setting r, unnest(r.setconfig) s "
               "WHERE r.setdatabase = (SELECT oid FROM pg_database WHERE datname = "
               "'kravo_template') AND s LIKE 'search_path=%'");
    if (searchPath != "<none>")
        exec(admin.get(), "ALTER DATABASE " + quoteIdent(name_) + " SET search_path TO " + searchPath);
}

TestDatabase::~TestDatabase() {
    try {
        Connection admin = open("host=" + socketDir() + " user=postgres dbname=postgres");
        exec(admin.get(), "DROP DATABASE IF EXISTS " + quoteIdent(name_) + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster is removed at the end of the run anyway.
    }
}

std::string TestDatabase::connectionString(const std::string& user) const {
    return "host=" + socketDir() + " dbname=" + name_ + " user=" + user;
}

Connection TestDatabase::connect(const std::string& user) const {
    return open(connectionString(user));
}

Connection TestDatabase::connectWithRole(const std::string& user) const {
    Connection c = connect(user);
    const char* values[] = {kRolePassword};
    PGresult* r = PQexecParams(c.get(), "SELECT oracompat.set_role('kravo_user', $1)", 1, nullptr, values,
                               nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error("cannot enable the role KRAVO_USER for " + user + ": " + message);
    return c;
}

void exec(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + message);
}

std::string scalar(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(sql + ": " + message);
    }
    std::string value = PQntuples(r) == 0 ? "<none>" : PQgetisnull(r, 0, 0) ? "<null>" : PQgetvalue(r, 0, 0);
    PQclear(r);
    return value;
}

}  // namespace testkit
