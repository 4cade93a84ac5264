/*
 * Gives tests their PostgreSQL servers and sessions by running shell scripts and talking to libpq.
 * Scripts leave small text files such as "socketdir" in a state folder, and connection strings are
 * built by reading them, so a server must be up before its string is asked for. TestDatabase
 * clones a database on the shared cluster, while the cluster and pooler classes each own a
 * temporary folder that their destructor removes after a successful stop. Queries go through exec,
 * rows and scalar, which turn libpq errors into exceptions.
 */
#include "tests/testkit/TestDatabase.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace testkit {
namespace {

// Returns the first line without its newline. An empty file raises just as an absent one does,
// since getline finds nothing to read in either.
std::string clusterFile(const std::string& cluster, const std::string& name) {
    std::ifstream in(cluster + "/" + name);
    std::string text;
    if (!std::getline(in, text))
        throw std::runtime_error("the test cluster is not running (no " + name + " in " + cluster + ")");
    return text;
}

// The run's cluster folder is fixed at build time; KRAVO_TEST_CLUSTER points elsewhere if set.
std::string runCluster() {
    const char* cluster = std::getenv("KRAVO_TEST_CLUSTER");
    return cluster ? cluster : KRAVO_TEST_CLUSTER_DIR;
}

std::string socketDir() {
    return clusterFile(runCluster(), "socketdir");
}

Connection open(const std::string& conninfo) {
    // PQconnectdb hands back an object even when the connection fails, and it must still be
    // finished; the owner c does that while the exception, which has its own copy of the message,
    // leaves.
    Connection c(PQconnectdb(conninfo.c_str()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c.get()));
    return c;
}

// Only wraps the name; a double quote inside it is not doubled, so names must not contain one.
// Those from uniqueName hold letters, digits and underscores.
std::string quoteIdent(const std::string& name) {
    return "\"" + name + "\"";
}

// The process id keeps parallel test programs apart and the counter keeps databases of one program
// apart: process 4242 makes "test_4242_1", then "test_4242_2".
std::string uniqueName() {
    static int counter = 0;
    return "test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

std::string tempFolder(const char* pattern) {
    std::string folder = (std::filesystem::temp_directory_path() / pattern).string();
    // mkdtemp replaces the six X's in place, so the pattern must end in them and the string must
    // be a writable copy.
    if (!mkdtemp(folder.data()))
        throw std::runtime_error("cannot make a folder for a test server");
    return folder;
}

void runScript(const std::string& command) {
    if (std::system((command + " >/dev/null").c_str()) != 0)
        throw std::runtime_error("test server: " + command + " failed");
}

}  // namespace

TestDatabase::TestDatabase() : TestDatabase(0) {}

TestDatabase::TestDatabase(std::size_t nameLength) {
    name_ = uniqueName();
    // "test_4242_1" has 11 bytes; asked for 20, it gets "_" and 8 x's. A name already long enough
    // is left whole, so the subtraction cannot go below zero.
    if (name_.size() < nameLength)
        name_ += "_" + std::string(nameLength - name_.size() - 1, 'x');
    Connection admin = open("host=" + socketDir() + " user=postgres dbname=postgres");
    // PostgreSQL refuses to copy a template that has other sessions connected, so a session left
    // open to kravo_template on this cluster makes this fail.
    exec(admin.get(), "CREATE DATABASE " + quoteIdent(name_) + " TEMPLATE kravo_template");
    // Per-database settings (the search path, JIT, work memory) do not travel with the template.
    const std::string settings =
        scalar(admin.get(),
               "SELECT coalesce(string_agg(format('ALTER DATABASE %I SET %s TO %s', $d$" + name_ +
                   "$d$, split_part(s, '=', 1), CASE WHEN s LIKE 'search_path=%' THEN substr(s, 13) "
                   "ELSE quote_literal(substr(s, strpos(s, '=') + 1)) END), ';'), '') "
                   "FROM pg_db_role_setting r, unnest(r.setconfig) s "
                   "WHERE r.setrole = 0 AND r.setdatabase = (SELECT oid FROM pg_database WHERE datname = "
                   "'kravo_template')");
    // The query yields one ALTER DATABASE per setting, joined by semicolons. The search path is a
    // list and goes in unquoted, from character 13 on, after the 12 of "search_path="; as one
    // literal it would name a single schema. Without settings the text is empty, and exec would
    // raise on an empty query.
    if (!settings.empty() && settings != "<none>")
        exec(admin.get(), settings);
    exec(admin.get(), "CALL kravo_fila.registrar('" + name_ + "')");
}

TestDatabase::~TestDatabase() {
    try {
        Connection admin = open("host=" + socketDir() + " user=postgres dbname=postgres");
        // FORCE ends sessions a test still has open, which would otherwise block the drop; IF
        // EXISTS allows for a test that dropped the database itself.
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
    // Status and message are taken before PQclear frees the result they come from.
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error("cannot enable the role KRAVO_USER for " + user + ": " + message);
    return c;
}

Connection connectTo(const std::string& database, const std::string& user) {
    return open("host=" + socketDir() + " dbname=" + database + " user=" + user);
}

std::string serverLogPath() {
    return clusterFile(runCluster(), "datadir") + "/server.log";
}

OwnCluster::OwnCluster(bool withReferenceDatabase) : state_(tempFolder("kravo-owncluster.XXXXXX")) {
    // The leading blank is part of the argument, because run appends it directly after the quoted
    // state folder.
    run("start", withReferenceDatabase ? " '" KRAVO_SOURCE_DIR "'" : "");
}

OwnCluster::~OwnCluster() {
    try {
        // After a failed stop the server may still be running, so its folder must not be deleted
        // under it. The exception is held here because one leaving a destructor ends the program.
        run("stop");
    } catch (const std::exception&) {
        // Nothing more to do: the folder stays for a look.
        return;
    }
    std::filesystem::remove_all(state_);
}

std::string OwnCluster::connectionString(const std::string& database, const std::string& user) const {
    // The socket folder is read anew on each call, not remembered from the start.
    return "host=" + clusterFile(state_, "socketdir") + " dbname=" + database + " user=" + user;
}

void OwnCluster::stopServer() {
    run("pause");
}

void OwnCluster::startServer() {
    run("resume");
}

void OwnCluster::run(const std::string& action, const std::string& arguments) const {
    const std::string command =
        "bash '" KRAVO_PGCLUSTER_SCRIPT "' " + action + " '" + state_ + "'" + arguments + " >/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("test cluster: " + action + " failed (" + state_ + ")");
}

StandbyCluster::StandbyCluster() : state_(tempFolder("kravo-standby.XXXXXX")) {
    try {
        run("start");
    } catch (...) {
        // An object whose constructor throws gets no destructor call, so the cleanup is done here.
        // It calls system directly and ignores the outcome, since run could throw and replace the
        // exception that tells why the start failed.
        std::system(("bash '" KRAVO_PGSTANDBY_SCRIPT "' stop '" + state_ + "' >/dev/null 2>&1").c_str());
        std::filesystem::remove_all(state_);
        throw;
    }
}

StandbyCluster::~StandbyCluster() {
    try {
        run("stop");
        std::filesystem::remove_all(state_);
    } catch (const std::exception&) {
        // The folder stays for a look.
    }
}

std::string StandbyCluster::primarySocket() const {
    return clusterFile(state_ + "/primary", "socketdir");
}

std::string StandbyCluster::standbySocket() const {
    return clusterFile(state_ + "/standby", "socketdir");
}

std::string StandbyCluster::primary(const std::string& user) const {
    return "host=" + primarySocket() + " dbname=kravo_template user=" + user;
}

std::string StandbyCluster::standby(const std::string& user) const {
    return "host=" + standbySocket() + " dbname=kravo_template user=" + user;
}

void StandbyCluster::waitForStandby() const {
    // The target is fixed once, so whatever the primary writes after this is not waited for. The
    // temporary connection lives until the end of the statement, long enough for the query.
    const std::string target = scalar(open(primary()).get(), "SELECT pg_current_wal_insert_lsn()");
    Connection standbySession = open(standby());
    for (int attempt = 0; attempt < 200; ++attempt) {
        // The server compares the positions as pg_lsn values, as their text would not sort
        // correctly. A NULL position comes back as "<null>" and simply means another round.
        if (scalar(standbySession.get(), "SELECT pg_last_wal_replay_lsn() >= '" + target + "'::pg_lsn") ==
            "t")
            return;
        // 200 rounds of 50 ms make the 10 seconds of the message, not counting the queries' own
        // time.
        usleep(50'000);
    }
    throw std::runtime_error("the standby did not replay the primary's WAL up to " + target + " in 10 s");
}

void StandbyCluster::crashPrimary() {
    run("crash-primary");
}

void StandbyCluster::promoteStandby() {
    run("promote");
}

void StandbyCluster::run(const std::string& action) const {
    runScript("bash '" KRAVO_PGSTANDBY_SCRIPT "' " + action + " '" + state_ + "' '" KRAVO_SOURCE_DIR "'");
}

Pooler::Pooler(const std::string& poolMode, int poolSize) : state_(tempFolder("kravo-pooler.XXXXXX")) {
    try {
        // The pooler is pointed at the shared cluster's socket folder, so that cluster must be
        // running. poolMode goes into the command unquoted and must be one plain word.
        runScript("bash '" KRAVO_PGBOUNCER_SCRIPT "' start '" + state_ + "' '" + socketDir() + "' " +
                  poolMode + " " + std::to_string(poolSize) +
                  " postgres kravo_admin kravo_operador kravo_restrito kravo_mat");
    } catch (...) {
        // As in StandbyCluster, the destructor will not run after a throw, so a half-started
        // pooler is stopped here.
        std::system(("bash '" KRAVO_PGBOUNCER_SCRIPT "' stop '" + state_ + "' >/dev/null 2>&1").c_str());
        std::filesystem::remove_all(state_);
        throw;
    }
}

Pooler::~Pooler() {
    try {
        runScript("bash '" KRAVO_PGBOUNCER_SCRIPT "' stop '" + state_ + "'");
        std::filesystem::remove_all(state_);
    } catch (const std::exception&) {
        // The folder stays for a look.
    }
}

std::string Pooler::connectionString(const std::string& database, const std::string& user) const {
    // On a Unix socket the port still matters: libpq makes it part of the socket's file name in
    // the host folder.
    return "host=" + clusterFile(state_, "socketdir") + " port=6432 dbname=" + database + " user=" + user;
}

Connection connectOrThrow(const std::string& conninfo) {
    return open(conninfo);
}

void exec(PGconn* conn, const std::string& sql) {
    // Several statements in one text run as a single transaction unless they say otherwise, and
    // the result is that of the last one run. CREATE DATABASE and DROP DATABASE refuse to run in a
    // transaction block, so each is sent alone.
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + message);
}

Rows rows(PGconn* conn, const std::string& sql) {
    // Owned by a smart pointer because both the throw and the string copies below can leave early.
    const std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn, sql.c_str()), &PQclear);
    // Stricter than exec: a statement that returns no row set, such as a plain UPDATE, raises
    // here.
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + PQresultErrorMessage(r.get()));
    Rows result(PQntuples(r.get()));
    for (int row = 0; row < PQntuples(r.get()); ++row)
        for (int column = 0; column < PQnfields(r.get()); ++column)
            result[row].push_back(PQgetisnull(r.get(), row, column) ? "<null>"
                                                                    : PQgetvalue(r.get(), row, column));
    return result;
}

std::string scalar(PGconn* conn, const std::string& sql) {
    const Rows result = rows(conn, sql);
    // The second test covers a row without columns, which PostgreSQL allows. Booleans arrive as
    // "t" or "f".
    return result.empty() || result.front().empty() ? "<none>" : result.front().front();
}

}  // namespace testkit
