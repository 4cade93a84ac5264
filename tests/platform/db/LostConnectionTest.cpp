// The server stopped and started under an open session, on a cluster of the test's own.
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/values/Errors.h"
#include "tests/testkit/TestDatabase.h"

using namespace platform::db;

namespace {

// Stops and starts a real server under an open session to see what becomes of pending edits. The
// query is prepared here but not opened, because each test first creates its own "Data_Base",
// either logging in by itself or attached to a host connection.
class LostConnection : public ::testing::Test {
  protected:
    LostConnection() {
        testkit::Connection admin = connectAdmin();
        testkit::exec(admin.get(),
                      "create table lot (id numeric primary key, description varchar(40));"
                      "insert into lot values (1, 'um'), (2, 'dois')");
        update.modifySql().add("update lot set description = :description where id = :OLD_id");
        q.sql().add("select id, description from lot order by id");
        q.setCachedUpdates(true);
        q.setUpdateObject(&update);
    }

    // Opens a new session on every call, so setup and checks do not depend on a connection that a
    // server stop has broken.
    testkit::Connection connectAdmin() const {
        testkit::Connection c(PQconnectdb(cluster.connectionString().c_str()));
        if (PQstatus(c.get()) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(c.get()));
        return c;
    }
    std::string description(int id) const {
        // The temporary connection lives until the end of the full expression, so the pointer
        // stays valid while the select runs.
        return testkit::scalar(connectAdmin().get(),
                               "select description from lot where id = " + std::to_string(id));
    }
    void renameFirst(const std::string& text) {
        q.first();
        q.edit();
        q.fieldByName("description").setValue(text);
        q.post();
    }
    // The error of a statement that is expected to fail.
    static DatabaseError failure(const std::function<void()>& statement) {
        try {
            statement();
        } catch (const DatabaseError& e) {
            return e;
        }
        // Reached when nothing was thrown. It stands outside the try block, so a statement that
        // wrongly succeeds ends the test instead of being returned as an error.
        throw std::logic_error("the statement did not fail");
    }

    // Declared first and therefore destroyed last, after the query and the update object.
    testkit::OwnCluster cluster;
    UpdateSql update;
    Query q;
};

}  // namespace

TEST_F(LostConnection, OwnConnectionKeepsThePendingChangesAndLogsInAgainOnTheNextUse) {
    Database own("Data_Base");
    own.setParams("SERVER NAME=" + cluster.connectionString() + "\n");
    int logins = 0;
    own.afterConnect = [&](Database&) { ++logins; };
    q.open();
    renameFirst("mudada");

    cluster.stopServer();
    // The loss is found when the statement is sent. The database drops its dead session, but the
    // query stays open with its edited row.
    const DatabaseError lost = failure([&] { own.applyUpdates({&q}); });
    EXPECT_TRUE(lost.connectionLost()) << lost.what();
    EXPECT_EQ(std::string(lost.what()).rfind("Lost the connection to database 'Data_Base': ", 0), 0u)
        << lost.what();
    EXPECT_FALSE(own.connected());
    EXPECT_TRUE(q.active());
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(q.fieldByName("description").asString(), "mudada");

    // While the server is down, the next use tries to log in and says it cannot.
    const DatabaseError down = failure([&] { own.applyUpdates({&q}); });
    // This is a failed login, not a session lost during use, so the flag is false although the
    // server is down in both cases.
    EXPECT_FALSE(down.connectionLost());
    EXPECT_EQ(std::string(down.what()).rfind("Cannot connect to database 'Data_Base'", 0), 0u) << down.what();
    EXPECT_TRUE(q.updatesPending());

    cluster.startServer();
    own.applyUpdates({&q});
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(logins, 2);  // the new session ran the after-connect steps again
    EXPECT_EQ(description(1), "mudada");
}

TEST_F(LostConnection, ServerBackBeforeTheNextStatement) {
    Database own("Data_Base");
    own.setParams("SERVER NAME=" + cluster.connectionString() + "\n");
    q.open();
    renameFirst("depois do reinício");
    // The restart ends the old session even though the server is reachable again, and the client
    // does not learn of it until it next sends something.
    cluster.stopServer();
    cluster.startServer();

    // The first statement learns that the session is gone; the change waits for the next attempt.
    EXPECT_TRUE(failure([&] { own.applyUpdates({&q}); }).connectionLost());
    EXPECT_TRUE(q.updatesPending());
    own.applyUpdates({&q});
    EXPECT_EQ(description(1), "depois do reinício");
}

TEST_F(LostConnection, TheHostsConnectionIsTheHostsToRestore) {
    testkit::Connection host = connectAdmin();
    Database attached("Data_Base");
    bool loggedIn = false;
    attached.afterConnect = [&](Database&) { loggedIn = true; };
    attached.attach(host.get());
    q.open();
    renameFirst("pelo host");

    cluster.stopServer();
    cluster.startServer();
    EXPECT_TRUE(failure([&] { attached.applyUpdates({&q}); }).connectionLost());
    EXPECT_EQ(attached.handle(), host.get());  // not replaced by a login of the module's own
    // A second attempt fails in the same way. A database that logs in by itself would have
    // recovered here, but an attached one must wait for the host.
    EXPECT_TRUE(failure([&] { attached.applyUpdates({&q}); }).connectionLost());
    EXPECT_FALSE(loggedIn);
    EXPECT_TRUE(q.updatesPending());

    // PQreset reconnects within the same PGconn object, so the handle the database holds is still
    // the right one and the pending change can be applied without attaching again.
    PQreset(host.get());
    ASSERT_EQ(PQstatus(host.get()), CONNECTION_OK);
    attached.applyUpdates({&q});
    EXPECT_EQ(description(1), "pelo host");
    attached.detach();
}

// A read-only session's statement cannot have had effects: outside a transaction it runs once more
// on a new login; inside one it fails, as what the transaction read before is gone with the session.
TEST_F(LostConnection, AReadOnlySessionRunsAReadAgainOnANewLoginButNeverInsideATransaction) {
    Database read("Data_Base");
    read.setReadOnly(true);
    read.setParams("SERVER NAME=" + cluster.connectionString() + "\n");
    int logins = 0;
    read.afterConnect = [&](Database&) { ++logins; };
    const auto lots = [] {
        Query count;
        count.sql().add("select count(*) from lot");
        count.open();
        return count.field(0).asInteger();
    };
    EXPECT_EQ(lots(), 2);

    cluster.stopServer();
    cluster.startServer();
    EXPECT_EQ(lots(), 2);
    EXPECT_EQ(logins, 2);

    read.startTransaction();
    EXPECT_EQ(lots(), 2);
    cluster.stopServer();
    cluster.startServer();
    EXPECT_TRUE(failure(lots).connectionLost());
    EXPECT_EQ(logins, 2);
}
