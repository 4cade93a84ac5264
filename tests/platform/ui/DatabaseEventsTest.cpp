// A connection's notifications reach their handlers from the event loop, as the windows' live updates
// need: sent by another session, brought along by the module's own statement, after a new login, and
// none (nor any error) where the server cannot listen.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/DatabaseEvents.h"
#include "platform/values/Errors.h"
#include "tests/testkit/DatabaseTest.h"

using platform::db::Database;
using platform::ui::DatabaseEvents;

namespace {

class DatabaseEventsTest : public testkit::DatabaseTest {
  protected:
    // Runs the event loop until `count` payloads have arrived; the limit only keeps a broken test from
    // hanging.
    void waitFor(std::size_t count) {
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        arrive = [&] {
            if (received.size() >= count)
                loop.quit();
        };
        if (received.size() < count)
            loop.exec();
        arrive = nullptr;
    }
    DatabaseEvents::Handler keep() {
        return [this](const std::string& payload) {
            received.push_back(payload);
            if (arrive)
                arrive();
        };
    }
    std::string scalarThrough(Database& db, const std::string& sql) {
        platform::db::Query q(db.aliasName());
        q.sql().add(sql);
        q.open();
        return q.field(0).asString();
    }

    std::vector<std::string> received;
    std::function<void()> arrive;
};

TEST_F(DatabaseEventsTest, AHandlerHearsWhatAnotherSessionCommits) {
    Database db("Data_Base");
    db.attach(host.get());
    DatabaseEvents events(db);
    const auto subscription = events.subscribe("kravo_console", keep());
    const auto other = events.subscribe("outro", [](const std::string&) { FAIL() << "another channel"; });
    EXPECT_TRUE(subscription->listening());
    execAsOwner("NOTIFY kravo_console, 'log 1 42'");
    execAsOwner("BEGIN; NOTIFY kravo_console, 'desfeito'; ROLLBACK");
    execAsOwner("NOTIFY kravo_console, 'log 1 43'");
    waitFor(2);
    EXPECT_EQ(received, (std::vector<std::string>{"log 1 42", "log 1 43"}));
    db.detach();
    EXPECT_EQ(testkit::scalar(host.get(), "SELECT count(*) FROM pg_listening_channels()"), "0")
        << "the host's connection is left listening to nothing of the module's";
}

// The module's statement read the notifications off the socket with its answer: they are handed over
// once the module is back in the loop, not in the middle of its work.
TEST_F(DatabaseEventsTest, NotificationsThatCameWithAStatementsAnswerAreHandedOverFromTheLoop) {
    Database db("Data_Base");
    db.attach(host.get());
    DatabaseEvents events(db);
    const auto subscription = events.subscribe("kravo_console", keep());
    execAsOwner("NOTIFY kravo_console, 'execucao 1 S'");
    EXPECT_EQ(scalarThrough(db, "select cast(pg_sleep(0.2) as varchar) || 'lido' from dual"), "lido");
    EXPECT_TRUE(received.empty());
    waitFor(1);
    EXPECT_EQ(received, (std::vector<std::string>{"execucao 1 S"}));
    db.detach();
}

// A login of its own that lost its server listens again on the new login.
TEST_F(DatabaseEventsTest, AConnectionOfItsOwnListensAgainAfterANewLogin) {
    Database db("Data_Base");
    db.setParams("SERVER NAME=" + database.connectionString());
    db.open();
    DatabaseEvents events(db);
    const auto subscription = events.subscribe("kravo_console", keep());
    const std::string pid = scalarThrough(db, "select cast(pg_backend_pid() as varchar) from dual");
    execAsOwner("SELECT pg_terminate_backend(" + pid + ")");
    EXPECT_THROW(scalarThrough(db, "select 1 from dual"), platform::db::DatabaseError);
    EXPECT_NE(scalarThrough(db, "select cast(pg_backend_pid() as varchar) from dual"), pid);
    execAsOwner("NOTIFY kravo_console, 'job 2 N'");
    waitFor(1);
    EXPECT_EQ(received, (std::vector<std::string>{"job 2 N"}));
}

// A hot standby cannot listen: the subscription says so, and the connection reads as before.
TEST_F(DatabaseEventsTest, AStandbyCannotListenAndReadsAsBefore) {
    testkit::StandbyCluster cluster;
    Database db("Leitura");
    db.setReadOnly(true);
    db.setParams("SERVER NAME=" + cluster.standby());
    db.open();
    DatabaseEvents events(db);
    const auto subscription = events.subscribe("kravo_console", keep());
    EXPECT_FALSE(subscription->listening());
    EXPECT_EQ(scalarThrough(db, "select 'lido' from dual"), "lido");
}

}  // namespace
