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

// A cluster of the test's own, without the reference database unless asked for (then in its template
// database, kravo_template): a test may stop and start it, which it must never do to the run's shared
// cluster. Removed when the object goes.
class OwnCluster {
  public:
    explicit OwnCluster(bool withReferenceDatabase = false);
    ~OwnCluster();
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    std::string connectionString(const std::string& database = "postgres",
                                 const std::string& user = "postgres") const;
    void stopServer();
    void startServer();

  private:
    void run(const std::string& action, const std::string& arguments = "") const;
    std::string state_;
};

// A primary with the reference database (in its template database, kravo_template) and a hot
// standby streaming from it, of the test's own (tests/testkit/pgstandby.sh): a test may crash the
// primary and promote the standby. Removed when the object goes.
class StandbyCluster {
  public:
    StandbyCluster();
    ~StandbyCluster();
    StandbyCluster(const StandbyCluster&) = delete;
    StandbyCluster& operator=(const StandbyCluster&) = delete;

    std::string primarySocket() const;
    std::string standbySocket() const;
    // Connection strings to the reference database as the given user.
    std::string primary(const std::string& user = "postgres") const;
    std::string standby(const std::string& user = "postgres") const;
    // Until the standby has replayed everything the primary has written so far.
    void waitForStandby() const;
    void crashPrimary();
    void promoteStandby();

  private:
    void run(const std::string& action) const;
    std::string state_;
};

// pgbouncer in front of the run's cluster on a Unix socket of its own (tests/testkit/pgbouncer.sh),
// pooling in the given mode (session, transaction, statement) with at most poolSize server sessions
// per database and user; stopped when the object goes.
class Pooler {
  public:
    explicit Pooler(const std::string& poolMode, int poolSize = 4);
    ~Pooler();
    Pooler(const Pooler&) = delete;
    Pooler& operator=(const Pooler&) = delete;

    // The database through the pooler, as the given user.
    std::string connectionString(const std::string& database, const std::string& user = "postgres") const;

  private:
    std::string state_;
};

// Opens a connection; raises with libpq's message when it fails.
Connection connectOrThrow(const std::string& conninfo);

// Runs SQL on a connection of the test's own (not through the layer under test); raises on error.
void exec(PGconn* conn, const std::string& sql);
using Rows = std::vector<std::vector<std::string>>;
// Every row of a query as texts, "<null>" for NULL; raises on error.
Rows rows(PGconn* conn, const std::string& sql);
// First column of the first row as text; "<null>" for NULL, "<none>" without rows.
std::string scalar(PGconn* conn, const std::string& sql);

}  // namespace testkit
