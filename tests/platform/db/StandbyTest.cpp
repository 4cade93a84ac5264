// A primary and a streaming hot standby that the test builds: the read-only session on the standby,
// a promotion under open sessions, and a standby query the primary's vacuum must not cancel.
#include <gmock/gmock.h>

#include <functional>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/values/Errors.h"
#include "tests/testkit/TestDatabase.h"

using namespace platform::db;
using ::testing::HasSubstr;

namespace {

class Standby : public ::testing::Test {
  protected:
    // Both servers in one connection string, the standby first, for libpq to choose from.
    std::string bothServers(const std::string& attrs) const {
        return "host=" + cluster.standbySocket() + "," + cluster.primarySocket() +
               " dbname=kravo_template target_session_attrs=" + attrs;
    }
    static std::string value(const std::string& alias, const std::string& sql) {
        Query q(alias);
        q.sql().add(sql);
        q.open();
        return q.field(0).asString();
    }
    static DatabaseError failure(const std::function<void()>& statement) {
        try {
            statement();
        } catch (const DatabaseError& e) {
            return e;
        }
        throw std::logic_error("the statement did not fail");
    }

    testkit::StandbyCluster cluster;
};

}  // namespace

TEST_F(Standby, TheReadSessionReadsTheStandbyAndWritesNowhere) {
    testkit::exec(testkit::connectOrThrow(cluster.primary()).get(),
                  "create table public.lot (id int); insert into public.lot values (1), (2)");
    cluster.waitForStandby();
    struct Case {
        const char* name;
        std::string server;
        const char* inRecovery;
    };
    for (const Case& c : {Case{"standby", bothServers("prefer-standby"), "True"},
                          Case{"primary, when no standby is named", cluster.primary(), "False"}}) {
        SCOPED_TRACE(c.name);
        Database read("Read");
        read.setReadOnly(true);
        read.setParams("SERVER NAME=" + c.server + "\nUSER NAME=postgres\n");
        EXPECT_EQ(value("Read", "select pg_is_in_recovery() from dual"), c.inRecovery);
        EXPECT_EQ(value("Read", "select count(*) from public.lot"), "2");
        const DatabaseError write = failure([] {
            Query q("Read");
            q.sql().add("insert into public.lot values (3)");
            q.execSql();
        });
        EXPECT_THAT(write.what(), HasSubstr("read-only transaction"));
    }
    EXPECT_EQ(
        testkit::scalar(testkit::connectOrThrow(cluster.primary()).get(), "select count(*) from public.lot"),
        "2");
}

TEST_F(Standby, APromotionUnderOpenSessions) {
    testkit::Connection host = testkit::connectOrThrow(cluster.primary());
    testkit::exec(host.get(), "create table public.lot (id int); insert into public.lot values (1)");
    cluster.waitForStandby();
    Database attached("Data_Base");
    attached.attach(host.get());
    Database own("Own");
    own.setParams("SERVER NAME=" + bothServers("read-write") + "\nUSER NAME=postgres\n");
    Database read("Read");
    read.setReadOnly(true);
    read.setParams("SERVER NAME=" + bothServers("prefer-standby") + "\nUSER NAME=postgres\n");
    Query listed("Read");
    listed.sql().add("select id from public.lot order by id");
    listed.open();
    ASSERT_EQ(value("Own", "select pg_is_in_recovery() from dual"), "False");

    cluster.crashPrimary();
    cluster.promoteStandby();

    // The read session was on the standby, which is now the primary: it goes on as it was.
    listed.close();
    listed.open();
    EXPECT_EQ(listed.recordCount(), 1);
    // The module's own connection learns of the loss once, then logs in to the new primary.
    EXPECT_TRUE(failure([] { value("Own", "select 1 from dual"); }).connectionLost());
    Query write("Own");
    write.sql().add("insert into public.lot values (2)");
    write.execSql();
    EXPECT_EQ(value("Own", "select pg_is_in_recovery() from dual"), "False");
    // The host's connection is the host's: each statement says so, at once, and nothing replaces it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DatabaseError lost = failure([] { value("Data_Base", "select 1 from dual"); });
        EXPECT_TRUE(lost.connectionLost());
        EXPECT_THAT(lost.what(), HasSubstr("the host's connection, which only the host can restore"));
    }
    EXPECT_EQ(attached.handle(), host.get());
    attached.detach();
}

TEST_F(Standby, AReadStatementWhoseServerWentAwayRunsOnTheNextServer) {
    testkit::exec(testkit::connectOrThrow(cluster.primary()).get(), "create table public.lot (id int)");
    cluster.waitForStandby();
    Database read("Read");
    read.setReadOnly(true);
    int logins = 0;
    read.afterConnect = [&](Database&) { ++logins; };
    // The primary first: any server will do for reading.
    read.setParams("SERVER NAME=host=" + cluster.primarySocket() + "," + cluster.standbySocket() +
                   " dbname=kravo_template\nUSER NAME=postgres\n");
    EXPECT_EQ(value("Read", "select pg_is_in_recovery() from dual"), "False");
    cluster.crashPrimary();
    EXPECT_EQ(value("Read", "select pg_is_in_recovery() from dual"), "True");
    EXPECT_EQ(logins, 2);
    // A write-capable session of its own is never run again silently.
    Database own("Own");
    own.setParams("SERVER NAME=host=" + cluster.standbySocket() +
                  " dbname=kravo_template\nUSER NAME=postgres\n");
    value("Own", "select 1 from dual");
    testkit::exec(testkit::connectOrThrow(cluster.standby()).get(),
                  "select pg_terminate_backend(pid) from pg_stat_activity where application_name = "
                  "'kravo_integracao' and pid <> pg_backend_pid() and backend_type = 'client backend'");
    EXPECT_TRUE(failure([] { value("Own", "select 1 from dual"); }).connectionLost());
}

// The standby tells the primary which rows its queries still read (hot_standby_feedback): the
// primary's vacuum keeps them, and the standby's replay never has to cancel the query.
TEST_F(Standby, AStandbyQueryOutlivesThePrimarysVacuum) {
    testkit::Connection primary = testkit::connectOrThrow(cluster.primary());
    testkit::exec(primary.get(),
                  "create table public.lot (id int) with (autovacuum_enabled = off);"
                  "insert into public.lot select generate_series(1, 1000)");
    cluster.waitForStandby();
    testkit::Connection standby = testkit::connectOrThrow(cluster.standby());
    testkit::exec(standby.get(), "begin isolation level repeatable read");
    ASSERT_EQ(testkit::scalar(standby.get(), "select count(*) from public.lot"), "1000");
    // The snapshot's horizon has reached the primary.
    for (int attempt = 0; attempt < 100 && testkit::scalar(primary.get(),
                                                           "select count(*) from pg_stat_replication "
                                                           "where backend_xmin is not null") != "1";
         ++attempt)
        usleep(50'000);

    testkit::exec(primary.get(), "delete from public.lot");
    testkit::exec(primary.get(), "vacuum public.lot");
    cluster.waitForStandby();
    EXPECT_EQ(testkit::scalar(standby.get(), "select count(*) from public.lot"), "1000");
    testkit::exec(standby.get(), "commit");
}
