// Marking the log viewer's entries and running them again: what the marks cover, the run's progress
// and its cancellation, and the colours of pending and settled entries.
#include <QProgressBar>
#include <QPushButton>

#include "sim/PlantApiSimulator.h"
#include "tests/console/LogViewerTest.h"

using ::testing::ElementsAre;

// Follows marks through their whole life: a run with none, a mark by hand, all cleared, all set,
// and a run that meets a failing and a keyless entry. The log is compared before and after
// marking, since marks must stay in the window's own dataset.
TEST_F(LogViewerTest, MarksRunAgainAndNeverReachTheLog) {
    const int r = newResource({.api = 3});
    // The entries lie one second apart to fix their order. The list shows the newest first, so
    // FALHA is row 0, the keyless entry row 1 and BOA row 2: BOA can only be run if the run
    // carries on past the other two.
    const std::string good = entry({.resource = r,
                                    .created = "current_date::timestamp + interval '1 second'",
                                    .key = "BOA",
                                    .situation = "ERRO"});
    entry({.resource = r,
           .created = "current_date::timestamp + interval '2 seconds'",
           .key = std::nullopt,
           .situation = "ERRO"});
    entry({.resource = r,
           .created = "current_date::timestamp + interval '3 seconds'",
           .key = "FALHA",
           .situation = "ERRO"});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // Period 4 is the current month, which takes in the entries created today.
        choosePeriod(w, 4);
        const std::string before = logContents();
        // Nothing has been marked yet, so the click must end in the message and run nothing.
        codeClick(w.b_Executar);
        EXPECT_THAT(script.shownTexts(),
                    ElementsAre("É necessário selecionar ao menos um registro para execução."));

        search(w);
        // A tick in the grid posts at once.
        w.grid_log->model()->setData(w.grid_log->masterIndex(0, 0), Qt::Checked, Qt::CheckStateRole);
        EXPECT_EQ(w.Q_Log.state(), platform::db::DataSetState::Browse);
        EXPECT_EQ(markedCount(w.Q_Log), 1);
        codeClick(w.b_DesmarcarTodos);
        EXPECT_EQ(markedCount(w.Q_Log), 0) << "the search before marking drops the hand mark";
        codeClick(w.b_SelecionarTodos);
        EXPECT_EQ(markedCount(w.Q_Log), 3);
        EXPECT_EQ(logContents(), before) << "marks stay in memory";

        codeClick(w.b_Executar);
        // Joins the ids of all settled entries, so a single extra one would show up as a second
        // number after a comma.
        EXPECT_EQ(asOwner("SELECT string_agg(id::text, ',') FROM pkg_teste_log.resolvidos"), good)
            << "the failing row is skipped, the next one runs, the keyless one is not run";
        // Only the last text is looked at, because the refusal from the first click is still in
        // the list.
        EXPECT_EQ(script.shownTexts().back(), "Execução das integrações concluida.");
        EXPECT_EQ(markedCount(w.Q_Log), 0) << "the search after the run drops the marks";
    });
}

TEST_F(LogViewerTest, SelectAllMarksOnlyTheRowsTheFilterShows) {
    const int r = newResource({.api = 3});
    const std::string a1 = entry({.resource = r,
                                  .created = "current_date::timestamp + interval '1 second'",
                                  .key = "LOTE-A1",
                                  .situation = "ERRO"});
    entry({.resource = r,
           .created = "current_date::timestamp + interval '2 seconds'",
           .key = "LOTE-B",
           .situation = "ERRO"});
    const std::string a2 = entry({.resource = r,
                                  .created = "current_date::timestamp + interval '3 seconds'",
                                  .key = "lote-a2",
                                  .situation = "ERRO"});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        EXPECT_EQ(w.view_logNavigator->countText(), "3 registros");
        // Typed in mixed case on purpose: "Lote-A" has to match both LOTE-A1 and lote-a2 while
        // leaving out LOTE-B.
        filterBy(w, "view_logCHAVE", "Lote-A");
        EXPECT_EQ(w.view_logNavigator->countText(), "2 de 3 registros");
        EXPECT_FALSE(w.grid_log->filterBox(w.view_log->columnIndex("view_logSELECIONADO")))
            << "the mark column is not filterable";

        codeClick(w.b_SelecionarTodos);
        // Newest first, so a2, created at second 3, comes before a1 at second 1.
        EXPECT_THAT(markedIds(w.Q_Log), ElementsAre(a2, a1)) << "only the rows the filter shows";
        EXPECT_EQ(w.view_logNavigator->countText(), "2 de 3 registros") << "the filter outlives the search";
        w.resize(1200, 500);
        screenshot(w, "log_viewer_filter");

        // Hiding the filter row drops the filter: every row is shown and marked again.
        w.view_logNavigator->filterButton()->click();
        EXPECT_EQ(w.view_logNavigator->countText(), "3 registros");
        codeClick(w.b_SelecionarTodos);
        EXPECT_EQ(markedCount(w.Q_Log), 3);
    });
}

// The progress handler runs inside the click on the run button, once for each entry announced, and
// is the one place where the test can look at the window or press cancel during the run.
TEST_F(LogViewerTest, RunningMarkedEntriesShowsItsProgressAndCancelStopsAfterTheCurrentOne) {
    const int r = newResource({.api = 3});
    for (int i = 1; i <= 4; ++i)
        entry({.resource = r,
               .created = "current_date::timestamp + interval '" + std::to_string(i) + " seconds'",
               .key = "CHAVE" + std::to_string(i)});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        codeClick(w.b_SelecionarTodos);
        std::vector<std::string> shown;
        script.onProgress = [&](platform::ui::WorkProgress& progress) {
            shown.push_back(progress.text().toStdString());
            EXPECT_TRUE(progress.isVisible());
            EXPECT_TRUE(progress.cancelButton()->isVisible());
            EXPECT_FALSE(w.B_Localiza->isEnabled()) << "only Cancelar acts while it runs";
            EXPECT_EQ(progress.bar()->maximum(), 4);
            // The bar counts finished entries, while the text names the one about to run: at
            // "Executando 1 de 4" it stands at 0, at "Executando 2 de 4" at 1.
            EXPECT_EQ(progress.bar()->value(), static_cast<int>(shown.size()) - 1);
            if (shown.size() == 1)
                screenshot(w, "log-viewer-running");
            // Cancels while the second entry is announced but has not run yet.
            if (shown.size() == 2)
                QTest::mouseClick(progress.cancelButton(), Qt::LeftButton);
        };
        codeClick(w.b_Executar);
        EXPECT_THAT(shown, ElementsAre("Executando 1 de 4", "Executando 2 de 4"));
        // Two entries were announced but only one is settled: the first was finished, and the
        // cancellation came before the second was run.
        EXPECT_EQ(asOwner("SELECT count(*) FROM pkg_teste_log.resolvidos"), "1")
            << "the entry that ran ended; none after it ran";
        EXPECT_EQ(script.shownTexts().back(), "Execução das integrações concluida.");
        // A cancelled run has to give the window back just as a completed one does, with the
        // progress panel gone and searching allowed again.
        EXPECT_FALSE(w.pnlProgresso->isVisibleTo(&w));
        EXPECT_TRUE(w.B_Localiza->isEnabled());

        shown.clear();
        // Replaces the handler that cancels, which would otherwise stop this run too at its second
        // entry.
        script.onProgress = [&](platform::ui::WorkProgress& progress) {
            shown.push_back(progress.text().toStdString());
        };
        // The search that follows a run drops the marks, so they are set again. All four entries
        // are run this time, including the one settled before.
        codeClick(w.b_SelecionarTodos);
        codeClick(w.b_Executar);
        EXPECT_EQ(shown.size(), 4u) << "a new run starts without the old cancellation";
    });
}

// Runs a failed entry through to a real HTTP request against a simulator in this process, then
// checks the three traces it leaves: a new OK entry in the log, the old entry's colour and the one
// request received.
TEST_F(LogViewerTest, RunAgainOfAFailedRestEntryResolvesIt) {
    sim::PlantApiSimulator simulator{"api", "senha-do-teste"};
    const int port = simulator.start();
    // The port is known only once the simulator has started, so the API's address is written
    // afterwards and before the viewer opens. The password must equal the one the simulator was
    // built with.
    execAsOwner("UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(port) +
                "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI'");
    // Order 1001 goes through production line 1, which sends online.
    const std::string failure = logEntry({.resource = 1,
                                          .identifier = "enviarRecebimento (Ordem Compra Gado)",
                                          .key = "1001",
                                          .numericKey = 1001,
                                          .pending = 1});
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        // Moves the dataset to the failed entry. If it is not listed the test has to stop, or
        // recNo below would point at another row and that one would be run.
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(failure)}));
        // recNo counts from 1 and grid rows from 0, so record 1 is row 0.
        const int gridRow = w.Q_Log.recNo() - 1;
        w.grid_log->model()->setData(w.grid_log->masterIndex(gridRow, 0), Qt::Checked, Qt::CheckStateRole);
        codeClick(w.b_Executar);
        // Only ids above the failure's are counted, which leaves out whatever the log held before
        // the run.
        EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_log WHERE id_integracao_log > " +
                          failure + " AND id_integracao_recurso = 1 AND situacao = 'OK'"),
                  "1");
        // Lifts the situation filter so that the entry is found even if being resolved takes it
        // out of the default choice.
        w.RbSituacaoTodos->setChecked(true);
        search(w);
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(failure)}));
        // Column 1 is read because column 0 holds the tick. The colour is the one
        // ColoursOfPendingAndResolvedEntries expects for an entry created with settledBy.
        EXPECT_EQ(w.view_log->cellStyle(w.Q_Log.recNo() - 1, 1).background, QColor(255, 255, 147));
    });
    // Counts the whole test: the run sent its entry once, and neither opening the viewer nor
    // searching sent anything.
    EXPECT_EQ(simulator.receivedRequests().size(), 1u);
}

// The rows appear in the reverse of their creation: the OK entry at second 3 is row 0 and white,
// the settled one at second 2 is row 1 and yellow, the pending one at second 1 is row 2 and red.
TEST_F(LogViewerTest, ColoursOfPendingAndResolvedEntries) {
    const int r = newResource({.api = 3});
    // Its id is kept because the next entry refers to it through settledBy, so this one has to be
    // created first.
    const std::string pending =
        entry({.resource = r, .created = "current_date::timestamp + interval '1 second'", .pending = 1});
    entry({.resource = r,
           .created = "current_date::timestamp + interval '2 seconds'",
           .key = "2",
           .settledBy = pending});
    entry({.resource = r, .created = "current_date::timestamp + interval '3 seconds'", .situation = "OK"});
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        // The entries differ in situation, and all three must be listed for the row numbers below
        // to hold.
        w.RbSituacaoTodos->setChecked(true);
        search(w);
        const auto backgroundOf = [&](int row) { return w.view_log->cellStyle(row, 1).background; };
        EXPECT_EQ(backgroundOf(0), QColor(Qt::white));
        EXPECT_EQ(backgroundOf(1), QColor(255, 255, 147));
        EXPECT_EQ(backgroundOf(2), QColor(255, 174, 174));
        w.resize(1200, 500);
        screenshot(w, "log_viewer_colours");
    });
}
