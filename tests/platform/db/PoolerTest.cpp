// The module's connections behind a real pgbouncer in front of the run's cluster: session pooling
// keeps each client's server session to it, and the pooling modes that lend it are refused.
#include <chrono>
#include <thread>

#include <gmock/gmock.h>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/values/Errors.h"
#include "tests/testkit/TestDatabase.h"

using namespace platform::db;
using ::testing::HasSubstr;

namespace {

std::string value(const std::string& alias, const std::string& sql) {
    Query q(alias);
    q.sql().add(sql);
    q.open();
    return q.field(0).asString();
}

// pgbouncer passes no connection option to the server, so the host's role is set per user and
// database on the server, which every server session of that login starts with.
class BehindAPooler : public ::testing::Test {
  protected:
    BehindAPooler() {
        testkit::exec(database.connect().get(), "ALTER ROLE kravo_admin IN DATABASE \"" + database.name() +
                                                    "\" SET role = 'kravo_user'");
    }
    ~BehindAPooler() override {
        testkit::exec(database.connect().get(),
                      "ALTER ROLE kravo_admin IN DATABASE \"" + database.name() + "\" RESET role");
    }
    testkit::TestDatabase database;
};

}  // namespace

TEST_F(BehindAPooler, SessionPoolingKeepsTheSessionAndStartsEachClientAfresh) {
    testkit::Pooler pooler("session");
    const std::string conninfo = pooler.connectionString(database.name(), "kravo_admin");
    // The startup option the host used to set the role with is refused by the pooler.
    const testkit::Connection withOption(PQconnectdb((conninfo + " options='-c role=kravo_user'").c_str()));
    EXPECT_THAT(PQerrorMessage(withOption.get()), HasSubstr("unsupported startup parameter: options"));

    Database host("Data_Base");
    {
        testkit::Connection first = testkit::connectOrThrow(conninfo);
        host.attach(first.get());
        EXPECT_NO_THROW(host.checkSessionKept());
        EXPECT_EQ(value("Data_Base", "select current_user from dual"), "kravo_user");
        value("Data_Base", "select set_config('kravo.empresa', '7', false) from dual");
        EXPECT_EQ(value("Data_Base", "select kravo.pkg_kravo.get_empresa from dual"), "7");
        host.detach();
    }
    // The next client gets the same server session reset: the role set per user, nothing of the last.
    testkit::Connection second = testkit::connectOrThrow(conninfo);
    host.attach(second.get());
    EXPECT_EQ(value("Data_Base", "select current_user from dual"), "kravo_user");
    EXPECT_EQ(value("Data_Base", "select kravo.pkg_kravo.get_empresa from dual"), "0");
    host.detach();

    // A login of the module's own through the pooler.
    Database own("Own");
    own.setParams("SERVER NAME=" + conninfo + "\n");
    EXPECT_EQ(value("Own", "select current_user from dual"), "kravo_user");
}

TEST_F(BehindAPooler, PoolersThatLendTheSessionAreRefused) {
    for (const char* mode : {"transaction", "statement"}) {
        SCOPED_TRACE(mode);
        testkit::Pooler pooler(mode);
        const std::string conninfo = pooler.connectionString(database.name(), "kravo_admin");

        Database own("Own");
        own.setParams("SERVER NAME=" + conninfo + "\n");
        bool loggedIn = false;
        own.afterConnect = [&](Database&) { loggedIn = true; };
        try {
            own.open();
            ADD_FAILURE() << "the module logged in through " << mode << " pooling";
        } catch (const DatabaseError& e) {
            EXPECT_THAT(e.what(), HasSubstr("goes through a pooler that lends its server session"));
            EXPECT_THAT(e.what(), HasSubstr("pool_mode = session"));
        }
        EXPECT_FALSE(own.connected());
        EXPECT_FALSE(loggedIn);

        testkit::Connection hostConnection = testkit::connectOrThrow(conninfo);
        Database host("Data_Base");
        host.attach(hostConnection.get());
        EXPECT_THROW(host.checkSessionKept(), DatabaseError);
        host.detach();
    }
}

TEST_F(BehindAPooler, AFullSessionPoolIsNoReasonToRefuse) {
    testkit::Pooler pooler("session", 1);
    testkit::Connection only =
        testkit::connectOrThrow(pooler.connectionString(database.name(), "kravo_admin"));
    Database host("Data_Base");
    host.attach(only.get());
    // The second client waits for a server session that this one holds, and is given up.
    EXPECT_NO_THROW(host.checkSessionKept());
    EXPECT_EQ(value("Data_Base", "select current_user from dual"), "kravo_user");
    host.detach();
}

// The server counts the logins to a database when they end: a probe beside a direct connection would
// be counted before a login made after the check.
TEST(DirectConnection, KeepsItsSessionWithoutASecondLogin) {
    testkit::TestDatabase database;
    // The job queue's scheduler logs in to the databases it serves at any second: this one it leaves.
    testkit::Connection cluster = testkit::connectTo("postgres");
    testkit::exec(cluster.get(),
                  "DELETE FROM kravo_job_tick.banco_servido WHERE banco = (SELECT oid FROM "
                  "pg_database WHERE datname = '" +
                      database.name() + "')");
    testkit::Connection hostConnection = database.connect();
    PGconn* conn = hostConnection.get();
    const auto logins = [conn] {
        testkit::exec(conn, "select pg_stat_force_next_flush()");  // this session's own count too
        return std::stoi(testkit::scalar(
            conn, "select pg_stat_get_db_sessions(oid) from pg_database where datname = current_database()"));
    };
    // Sessions that made the database may still be ending, each counted as it ends, and an ending
    // session leaves pg_stat_activity before it is counted: wait for the count to hold for half a
    // second, so that it holds only what came before.
    const auto settledLogins = [&] {
        int last = logins();
        for (int unchanged = 0, attempt = 0; unchanged < 25 && attempt < 500; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const bool alone = testkit::scalar(conn,
                                               "select count(*) from pg_stat_activity where datname = "
                                               "current_database() and pid <> pg_backend_pid()") == "0";
            const int now = logins();
            unchanged = alone && now == last ? unchanged + 1 : 0;
            last = now;
        }
        return last;
    };
    Database host("Data_Base");
    host.attach(conn);
    const int before = settledLogins();

    host.checkSessionKept();
    database.connect().reset();

    int after = before;
    for (int attempt = 0; attempt < 250 && after == before; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        after = logins();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(logins(), before + 1) << "only the login made after the check";
    host.detach();
}
