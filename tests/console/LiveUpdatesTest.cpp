// The console's live updates as the queue and the log make them: the events parsed from the database's
// payloads, and handed to a window once per turn of the event loop.
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "console/LiveUpdates.h"
#include "platform/grid/QueryModel.h"
#include "tests/console/ConsoleWindowTest.h"
#include "tests/console/LogViewerTest.h"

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

// The queue records a failed run that stops job 1 (resource 5, the list's fifth row) while the user
// stands on resource 6: the list shows the failure and the stopped job's colour as soon as the run is
// committed, and the user's row stays where it was.
TEST_F(LiveUpdatesTest, TheResourceListShowsARunTheQueueRecordsWithoutMovingTheCurrentRow) {
    TF_ConsoleIntegracao& console = openConsole();
    console.resize(1366, 768);
    selectResource(6);
    platform::ui::QueryModel& grid = *console.view_Recurso->model();
    ASSERT_EQ(grid.cellText(4, 3), "1");
    EXPECT_NE(grid.cellStyle(4, 0).background, QColor(255, 174, 174));
    const std::shared_ptr<LiveUpdates> updates = LiveUpdates::acquire();
    execAsOwner(
        "BEGIN; "
        "UPDATE dbms_job.job SET failures = 16, broken = 'Y', last_error = 'ORA-12170: tempo esgotado' "
        "WHERE job = 1; "
        "SELECT dbms_job.registrar_execucao(1, localtimestamp, localtimestamp, 'F', "
        "'ORA-12170: TNS: tempo esgotado na conexão com o servidor do SIF (ao vivo)', false); "
        "COMMIT");
    const std::vector<ConsoleEvent> heard = nextTurn(*updates);
    ASSERT_FALSE(heard.empty());
    EXPECT_THAT(
        grid.cellText(4, 7).toStdString(),
        ::testing::EndsWith("ORA-12170: TNS: tempo esgotado na conexão com o servidor do SIF (ao vivo)"));
    EXPECT_EQ(grid.cellStyle(4, 0).background, QColor(255, 174, 174));
    EXPECT_EQ(console.MainTable.fieldByName("ID_INTEGRACAO_RECURSO").asInteger(), 6);
    for (const auto& [language, name] : {std::pair{2, "es"}, std::pair{3, "en"}, std::pair{1, "pt"}}) {
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
        screenshot(console, QString("%1-console-live-update").arg(name));
    }
    EXPECT_THAT(errors, ::testing::IsEmpty());
}

// While the user edits a row, the list is not read again under him; F5 reads it once he is done.
TEST_F(LiveUpdatesTest, ARunRecordedWhileTheUserEditsShowsOnceTheEditIsOver) {
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(6);
    const std::shared_ptr<LiveUpdates> updates = LiveUpdates::acquire();
    console.MainTable.edit();
    // As the queue records a failure: the job's count and its run, in one transaction.
    execAsOwner(
        "BEGIN; UPDATE dbms_job.job SET failures = failures + 1 WHERE job = 1; "
        "SELECT dbms_job.registrar_execucao(1, localtimestamp, localtimestamp, 'F', "
        "'ORA-1: durante a edição', false); COMMIT");
    nextTurn(*updates);
    EXPECT_EQ(console.MainTable.state(), platform::db::DataSetState::Edit);
    const auto lastError = [&] { return console.view_Recurso->model()->cellText(4, 7).toStdString(); };
    EXPECT_THAT(lastError(), ::testing::Not(::testing::HasSubstr("durante a edição")));
    console.MainTable.cancel();
    QTest::keyClick(&console, Qt::Key_F5);
    EXPECT_THAT(lastError(), ::testing::EndsWith("ORA-1: durante a edição"));
    EXPECT_EQ(console.MainTable.fieldByName("ID_INTEGRACAO_RECURSO").asInteger(), 6);
}

// Entries written while the viewer shows a search of this month: it says how many match, and F5 lists
// them with the user's marks kept. An entry of another month or another resource is no new entry.
TEST_F(LogViewerTest, TheViewerCountsTheNewEntriesOfItsSearchAndF5ListsThemKeepingMarks) {
    const int r = newResource({.api = 3});
    const int other = newResource({.api = 3, .name = "Outro recurso"});
    const std::string first =
        entry({.resource = r, .created = "current_date::timestamp + interval '1 second'", .key = "A"});
    entry({.resource = r, .created = "current_date::timestamp + interval '2 seconds'", .key = "B"});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);  // this month
        search(w);
        ASSERT_EQ(listedIds(w.Q_Log).size(), 2u);
        w.grid_log->model()->setData(w.grid_log->masterIndex(1, 0), Qt::Checked, Qt::CheckStateRole);
        ASSERT_EQ(markedIds(w.Q_Log), std::vector<std::string>{first});
        const std::shared_ptr<LiveUpdates> updates = LiveUpdates::acquire();
        for (const char* key : {"C", "D", "E"})
            entry({.resource = r, .created = "current_date::timestamp + interval '3 seconds'", .key = key});
        entry({.resource = r, .created = "current_date::timestamp - interval '400 days'", .key = "ANTIGA"});
        entry(
            {.resource = other, .created = "current_date::timestamp + interval '3 seconds'", .key = "OUTRO"});
        nextTurn(*updates);
        EXPECT_EQ(w.newEntryCount(), 3);
        EXPECT_TRUE(w.pnlNovas->isVisibleTo(&w));
        EXPECT_EQ(w.lblNovas->text(), "3 novas entradas: F5 atualiza");
        EXPECT_EQ(listedIds(w.Q_Log).size(), 2u) << "the list waits for the user";
        screenshot(w, "pt-log-viewer-new-entries");

        QTest::keyClick(&w, Qt::Key_F5);
        EXPECT_EQ(listedIds(w.Q_Log).size(), 5u);
        EXPECT_EQ(markedIds(w.Q_Log), std::vector<std::string>{first});
        EXPECT_FALSE(w.pnlNovas->isVisibleTo(&w));
        EXPECT_EQ(w.newEntryCount(), 0);
    });
}

}  // namespace
