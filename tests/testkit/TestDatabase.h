#pragma once

#include <libpq-fe.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

// The test template's password of the role KRAVO_USER (tests/testkit/sql/20_erpdb_test_settings.sql).
inline constexpr const char* kRolePassword = "KRAVOTESTROLEPASSWORD00000001";
// The demo user who administers every API.
inline constexpr const char* kApiAdministrator = "kravo_admin";

struct PgConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Connection = std::unique_ptr<PGconn, PgConnCloser>;

// A fresh database cloned from the run's template database, registered with the job queue's
// scheduler as the provisioning registers its databases, and dropped again when the object goes.
// The cluster is the one the test run started (see pgcluster.sh).
class TestDatabase {
  public:
    TestDatabase();
    // A database of that many bytes in its name (a unique name, padded).
    explicit TestDatabase(std::size_t nameLength);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& name() const { return name_; }
    // A libpq connection string for this database, as the given role.
    std::string connectionString(const std::string& user = "postgres") const;
    Connection connect(const std::string& user = "postgres") const;
    // A demo user's session with the role KRAVO_USER enabled, as the ERP's host enables it on its
    // own connection: the demo users are members of the role without inheriting its rights.
    Connection connectWithRole(const std::string& user) const;

  private:
    std::string name_;
};

// A connection to any database of the run's cluster ("postgres" is where the job scheduler lives).
Connection connectTo(const std::string& database, const std::string& user = "postgres");

// The server log of the run's cluster, written with the default logging settings.
std::string serverLogPath();

// A cluster of the test's own, without the reference database: a test may stop and start it, which
// it must never do to the run's shared cluster. Removed when the object goes.
class OwnCluster {
  public:
    OwnCluster();
    ~OwnCluster();
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    std::string connectionString() const;  // database "postgres" as the user postgres
    void stopServer();
    void startServer();

  private:
    void run(const std::string& action) const;
    std::string state_;
};

// Runs SQL on a connection of the test's own (not through the layer under test); raises on error.
void exec(PGconn* conn, const std::string& sql);
using Rows = std::vector<std::vector<std::string>>;
// Every row of a query as texts, "<null>" for NULL; raises on error.
Rows rows(PGconn* conn, const std::string& sql);
// First column of the first row as text; "<null>" for NULL, "<none>" without rows.
std::string scalar(PGconn* conn, const std::string& sql);

}  // namespace testkit
