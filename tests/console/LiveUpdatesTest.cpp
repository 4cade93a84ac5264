// The console's live updates as the queue and the log make them: the events parsed from the database's
// payloads, and handed to a window once per turn of the event loop.
#include <QEventLoop>
#include <QTimer>

#include "console/LiveUpdates.h"
#include "tests/console/ConsoleWindowTest.h"

namespace {

TEST(ConsoleEventParse, ReadsTheDatabasesPayloadsAndNothingElse) {
    struct Case {
        const char* payload;
        bool parsed;
        ConsoleEvent::Kind kind;
        long long resource, entry, job;
        const char* state;
    };
    using K = ConsoleEvent::Kind;
    const Case cases[] = {
        {"log 5 1234567", true, K::LogEntry, 5, 1234567, 0, ""},
        {"execucao 2 F", true, K::JobRun, 0, 0, 2, "F"},
        {"job 2 Y", true, K::JobState, 0, 0, 2, "Y"},
        {"job 2 X", false, K::JobState, 0, 0, 0, ""},
        {"execucao 2 SS", false, K::JobRun, 0, 0, 0, ""},
        {"log 5", false, K::LogEntry, 0, 0, 0, ""},
        {"log 5 12 extra", false, K::LogEntry, 0, 0, 0, ""},
        {"log x 12", false, K::LogEntry, 0, 0, 0, ""},
        {"", false, K::LogEntry, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        const std::optional<ConsoleEvent> event = ConsoleEvent::parse(c.payload);
        ASSERT_EQ(event.has_value(), c.parsed);
        if (!event)
            continue;
        EXPECT_EQ(event->kind, c.kind);
        EXPECT_EQ(event->resource, c.resource);
        EXPECT_EQ(event->entry, c.entry);
        EXPECT_EQ(event->job, c.job);
        EXPECT_EQ(event->state, c.state);
    }
}

using LiveUpdatesTest = ConsoleWindowTest;

// Runs the event loop until the follower has heard something; the limit only keeps a broken test from
// hanging.
std::vector<ConsoleEvent> nextTurn(LiveUpdates& updates) {
    std::vector<ConsoleEvent> heard;
    QEventLoop loop;
    const auto follower = updates.follow([&](const std::vector<ConsoleEvent>& events) {
        heard = events;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return heard;
}

TEST_F(LiveUpdatesTest, TheQueuesRunsAndTheLogsEntriesReachTheConsoleTogether) {
    const std::shared_ptr<LiveUpdates> updates = LiveUpdates::acquire();
    EXPECT_TRUE(updates->available());
    EXPECT_EQ(LiveUpdates::acquire(), updates) << "one for the windows open at a time";
    execAsOwner(
        "SELECT dbms_job.registrar_execucao(1, localtimestamp, localtimestamp, 'F', 'ORA-1', false); "
        "UPDATE dbms_job.job SET broken = 'N' WHERE job = 2; "
        "CALL pkg_integracao_log.inserir_log(4, 'producaoDiaria', '01/01/2027', 'Executada', '{}', '{}', "
        "'OK', 0, NULL)");
    const std::vector<ConsoleEvent> heard = nextTurn(*updates);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].kind, ConsoleEvent::Kind::JobRun);
    EXPECT_EQ(heard[0].job, 1);
    EXPECT_EQ(heard[1].kind, ConsoleEvent::Kind::JobState);
    EXPECT_EQ(heard[1].state, "N");
    EXPECT_EQ(heard[2].kind, ConsoleEvent::Kind::LogEntry);
    EXPECT_EQ(heard[2].resource, 4);
}

}  // namespace
