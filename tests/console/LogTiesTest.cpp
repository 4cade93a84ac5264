// The ties a run again leaves between log entries: the failure settled, the attempts of one failure,
// each shown in the grid and followed both ways.
#include <QApplication>
#include <QScrollBar>
#include <QToolTip>

#include "sim/PlantApiSimulator.h"
#include "tests/console/LogViewerTest.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A failed exchange of the plant API run again through the simulator, and the ties that run leaves
// between the entries.
class LogLinksTest : public LogViewerTest {
  protected:
    LogLinksTest() {
        // The demo's own failures of the same order would be settled by the same runs.
        execAsOwner("DELETE FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 1");
        // The simulator has to start first, because the port it returns goes into the url the API
        // is given.
        port = simulator.start();
        execAsOwner("UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(port) +
                    "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI'");
    }
    // Order 1001 goes through production line 1, which sends online.
    std::string failedReception() {
        // The entry is written straight to the log, so it stands for a first try without any
        // request reaching the simulator. The request counts below rely on that.
        return logEntry({.resource = 1,
                         .identifier = "enviarRecebimento (Ordem Compra Gado)",
                         .key = "1001",
                         .numericKey = 1001,
                         .message = "Ordem recusada",
                         .pending = 1});
    }
    void refuseReceptions() {
        // The HTTP status is still 200; the refusal lies in the body, with result 0. The run
        // therefore has to read the answer to know that it failed.
        simulator.setAnswer("/recebimento", {200, R"({"result":0,"status":"Ordem inexistente"})"});
    }
    // An empty answer replaces the refusal, after which a run is accepted and settles the failure.
    void acceptReceptions() { simulator.setAnswer("/recebimento", {}); }
    // The user marks the entry and runs it again; the viewer searches again afterwards.
    static void runAgain(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(id)}));
        // recNo counts from 1 and the grid's model from 0, hence the subtraction: record 3 is row
        // 2 of the data. shownRow then turns that into the row where the grid displays it.
        const int gridRow = w.grid_log->gridModel().shownRow(w.Q_Log.recNo() - 1);
        // Column 0 holds the mark. Checking it through the model is what tells b_Executar which
        // entry to run.
        w.grid_log->model()->setData(w.grid_log->masterIndex(gridRow, 0), Qt::Checked, Qt::CheckStateRole);
        codeClick(w.b_Executar);
    }
    static void ctrlEnter(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        const int gridRow = gridRowOf(w, id);
        ASSERT_GE(gridRow, 0);
        // Column 1 is used so that the key does not land on the mark in column 0.
        w.grid_log->setCurrentIndex(w.grid_log->masterIndex(gridRow, 1));
        QCoreApplication::processEvents();
        QTest::keyClick(w.grid_log, Qt::Key_Return, Qt::ControlModifier);
    }
    static QString cell(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id, const char* column) {
        // cellText wants the row of the data, while gridRowOf gives the displayed one. masterRow
        // converts between them, the reverse of shownRow in runAgain.
        return w.view_log->cellText(w.grid_log->gridModel().masterRow(gridRowOf(w, id)),
                                    w.view_log->columnIndex(column));
    }
    // The tooltip the user sees resting the mouse over a cell of the entry.
    static QString toolTipOf(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        const QRect cell = w.grid_log->visualRect(
            w.grid_log->masterIndex(gridRowOf(w, id), w.view_log->columnIndex("view_logCHAVE")));
        // visualRect is in viewport coordinates, so the event goes to the viewport, and the same
        // point is mapped to the screen for the tooltip's place.
        QHelpEvent event(QEvent::ToolTip, cell.center(), w.grid_log->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(w.grid_log->viewport(), &event);
        // The visibility check turns "no tooltip" into an empty string instead of a text left from
        // an earlier one.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    std::string createdAt(const std::string& id) {
        // The format has to match the one the tooltip uses, since its text is compared whole.
        return asOwner(
            "SELECT to_char(data_criacao_log, 'DD/MM/YYYY HH24:MI:SS') FROM kravo_mat.integracao_log "
            "WHERE id_integracao_log = " +
            id);
    }
    // The highest id is the entry just written, provided it is read right after the run and before
    // another entry is added.
    std::string lastEntry() { return asOwner("SELECT max(id_integracao_log) FROM kravo_mat.integracao_log"); }

    // The name and password must agree with those the API's row holds. As a member, the simulator
    // exists before the constructor's body starts it.
    sim::PlantApiSimulator simulator{"api", "senha-do-teste"};
    int port = 0;
};

}  // namespace

TEST_F(LogLinksTest, AResolvedFailureLeadsToTheEntryItsRunWroteAndThatEntryBackToIt) {
    const std::string failure = failedReception();
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        ASSERT_TRUE(w.rbSituacaoErro->isChecked());
        runAgain(w, failure);
        const std::string newEntry = lastEntry();
        // The run adds an entry of its own and leaves the failed one in place.
        ASSERT_NE(newEntry, failure);
        // The failure keeps its situation ERRO and gains the id of the entry that settled it. If
        // that id were null, the concatenation would be null as well and the comparison would
        // fail.
        EXPECT_EQ(asOwner("SELECT situacao || ' ' || id_resolve_integracao FROM kravo_mat.integracao_log l "
                          "WHERE id_integracao_log = " +
                          failure),
                  "ERRO " + newEntry);
        // Only errors are listed: the entry the run wrote is not.
        EXPECT_EQ(gridRowOf(w, newEntry), -1);
        ASSERT_GE(gridRowOf(w, failure), 0);
        EXPECT_EQ(cell(w, failure, "view_logID_RESOLVE_INTEGRACAO").toStdString(), newEntry);

        // Scrolled fully to the right, the grid has its first columns out of sight. That gives the
        // check on the mark below something to prove: the follow must scroll back.
        w.grid_log->horizontalScrollBar()->setValue(w.grid_log->horizontalScrollBar()->maximum());
        doubleClick(w, gridRowOf(w, failure), "view_logID_RESOLVE_INTEGRACAO");
        EXPECT_EQ(current(w), newEntry);
        const QModelIndex mark = w.grid_log->masterIndex(w.grid_log->currentIndex().row(),
                                                         w.view_log->columnIndex("view_logSELECIONADO"));
        // A cell scrolled off to the left has a negative left edge.
        EXPECT_GE(w.grid_log->visualRect(mark).left(), 0) << "the entry's mark is in sight";
        EXPECT_TRUE(w.RbSituacaoTodos->isChecked());
        EXPECT_TRUE(w.pnlVinculo->isVisibleTo(&w));
        EXPECT_EQ(w.lblVinculo->text().toStdString(), "Registro " + newEntry +
                                                          ", cuja execução resolveu o registro " + failure +
                                                          ". O filtro foi ampliado para mostrá-lo.");
        EXPECT_TRUE(w.b_RestaurarFiltro->isVisibleTo(&w));
        // The run that settled the failure was its second try.
        EXPECT_EQ(cell(w, newEntry, "view_logVINCULOS").toStdString(), "Resolveu 1; 2 tentativas");
        EXPECT_EQ(toolTipOf(w, newEntry).toStdString(),
                  "2 tentativas; última em " + createdAt(newEntry) + "\nResolveu 1 registro(s) com falha");
        w.resize(1366, 768);  // as maximized on the users' screens
        screenshot(w, "log-viewer-after-following-a-link");

        // Back: the entry the run wrote lists the one failure it settled, which becomes current.
        ctrlEnter(w, newEntry);
        EXPECT_EQ(current(w), failure);
        // The message has no sentence about widening, because the failure was still listed under
        // the widened filter.
        EXPECT_EQ(w.lblVinculo->text().toStdString(),
                  "Registro " + failure + ", com falha, resolvido pelo registro " + newEntry + ".");

        // One click undoes the widening although two ties were followed since.
        codeClick(w.b_RestaurarFiltro);
        EXPECT_TRUE(w.rbSituacaoErro->isChecked());
        EXPECT_EQ(gridRowOf(w, newEntry), -1);
        EXPECT_EQ(current(w), failure);
        EXPECT_FALSE(w.b_RestaurarFiltro->isVisibleTo(&w));
        EXPECT_EQ(w.lblVinculo->text().toStdString(), "Filtro restaurado.");
    });
    EXPECT_THAT(errors, IsEmpty());
    // Just the run reached the plant; following the ties and restoring the filter sent nothing.
    EXPECT_EQ(simulator.receivedRequests().size(), 1u);
}

TEST_F(LogLinksTest, AFailureRunAgainAndFailingAgainListsItsAttemptsInOrder) {
    // Set before the viewer opens, so that both runs below are refused.
    refuseReceptions();
    const std::string failure = failedReception();
    std::vector<std::string> listedEntries;
    std::string picked;
    onLinks = [&](LogLinksWindow& linksWindow) {
        EXPECT_EQ(linksWindow.windowTitle().toStdString(), "Tentativas do registro " + failure);
        // Cleared at each opening, so the list compared below is that of the latest window.
        listedEntries.clear();
        // Column 0 is the entry's id and column 2 its situation.
        for (int i = 0; i < linksWindow.list->topLevelItemCount(); ++i)
            listedEntries.push_back(linksWindow.list->topLevelItem(i)->text(0).toStdString() + " " +
                                    linksWindow.list->topLevelItem(i)->text(2).toStdString());
        screenshot(linksWindow, "log-viewer-attempts-list");
        // Choosing the last attempt moves the current entry from the first to the third, which
        // shows that the choice is obeyed.
        linksWindow.choose(linksWindow.list->topLevelItemCount() - 1);
    };
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        runAgain(w, failure);
        const std::string second = lastEntry();
        // The second attempt is run from the first one's own failed entry: still one list of attempts.
        runAgain(w, second);
        const std::string third = lastEntry();
        ASSERT_NE(second, third);
        // The three entries share one set of attempts, so each shows the same count and the same
        // last date, whichever of them the user looks at.
        for (const std::string& id : {failure, second, third}) {
            SCOPED_TRACE(id);
            EXPECT_EQ(cell(w, id, "view_logVINCULOS").toStdString(), "3 tentativas");
            EXPECT_EQ(toolTipOf(w, id).toStdString(), "3 tentativas; última em " + createdAt(third));
        }
        ctrlEnter(w, failure);
        // The order is that of the runs, with the original failure first.
        EXPECT_THAT(listedEntries, ElementsAre(failure + " ERRO", second + " ERRO", third + " ERRO"));
        EXPECT_EQ(current(w), third);
        EXPECT_EQ(w.lblVinculo->text().toStdString(),
                  "Registro " + third + ": tentativa 3 de 3 do registro " + failure + ".");

        // The plant accepts it now: the fourth attempt settles the failure and both failed attempts.
        acceptReceptions();
        runAgain(w, third);
        const std::string settledEntry = lastEntry();
        // Ordering inside string_agg makes the text predictable. One success marks the three
        // failures, not merely the entry it was run from.
        EXPECT_EQ(asOwner("SELECT string_agg(id_integracao_log::text, ',' ORDER BY id_integracao_log) "
                          "FROM kravo_mat.integracao_log WHERE id_resolve_integracao = " +
                          settledEntry),
                  failure + "," + second + "," + third);
        // The settling entry is no error, so it can't be read from the grid until the other
        // situations are listed too.
        w.RbSituacaoTodos->setChecked(true);
        search(w);
        // Three failures settled, plus the successful run itself, make four attempts.
        EXPECT_EQ(cell(w, settledEntry, "view_logVINCULOS").toStdString(), "Resolveu 3; 4 tentativas");
    });
    EXPECT_THAT(errors, IsEmpty());
    // Attempts two, three and four each sent a request; the first was only written to the log.
    EXPECT_EQ(simulator.receivedRequests().size(), 3u);
}

TEST_F(LogLinksTest, AnEntryWithoutTiesSaysSoAndLeavesTheFilterAlone) {
    const std::string failure = failedReception();
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        ctrlEnter(w, failure);
        EXPECT_EQ(current(w), failure);
        EXPECT_EQ(w.lblVinculo->text().toStdString(),
                  "O registro " + failure +
                      " não foi resolvido nem executado novamente, e não resolveu outros registros.");
        // No tie means no widening, so there is nothing to restore and the button stays hidden.
        EXPECT_FALSE(w.b_RestaurarFiltro->isVisibleTo(&w));
        EXPECT_TRUE(w.rbSituacaoErro->isChecked());
        EXPECT_TRUE(cell(w, failure, "view_logVINCULOS").isEmpty());
    });
    EXPECT_TRUE(simulator.receivedRequests().empty());
}

// Three things hide the settling entry here: the period with its hours, the situation and the
// filter typed in the grid. Each has to give way on the follow and come back on the restore.
TEST_F(LogLinksTest, FollowingWidensPeriodSituationAndTheGridsFilterAndRestoreGivesThemBack) {
    if (nearMidnight())
        GTEST_SKIP() << "the hour window crosses midnight";
    const std::string settling = logEntry({.resource = 1,
                                           .identifier = "enviarRecebimento (Ordem Compra Gado)",
                                           .key = "1001",
                                           .situation = "OK"});
    // Midnight today less 14 hours is 10:00 yesterday, inside the window from 08:00 to 18:00 set
    // below.
    const std::string failure =
        logEntry({.resource = 1,
                  .created = "date_trunc('day', localtimestamp(0)) - interval '14 hours'",
                  .identifier = "enviarRecebimento (Ordem Compra Gado)",
                  .key = "1001",
                  .settledBy = settling});
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 1);  // yesterday, from 08:00 to 18:00
        w.edtHorarioInicial->setText("08:00");
        w.edtHorarioFinal->setText("18:00");
        search(w);
        // This filter works in the grid, on top of the search. Left in place, it would keep out
        // the OK entry even after a wider search.
        filterBy(w, "view_logSITUACAO", "ERRO");
        ASSERT_GE(gridRowOf(w, failure), 0);

        doubleClick(w, gridRowOf(w, failure), "view_logID_RESOLVE_INTEGRACAO");
        EXPECT_EQ(current(w), settling);
        EXPECT_EQ(w.combo_periodos->currentIndex(), 6) << "Personalizado";
        // A custom period is given by dates, so the panel of dates takes the place of the panel of
        // hours.
        EXPECT_TRUE(w.PNLData->isVisibleTo(&w));
        EXPECT_FALSE(w.PNLHorario->isVisibleTo(&w));
        EXPECT_TRUE(w.RbSituacaoTodos->isChecked());
        EXPECT_FALSE(w.grid_log->filterRowVisible());
        EXPECT_GE(gridRowOf(w, failure), 0) << "the widened period still holds the entry followed from";

        codeClick(w.b_RestaurarFiltro);
        EXPECT_EQ(w.combo_periodos->currentIndex(), 1);
        EXPECT_TRUE(w.PNLHorario->isVisibleTo(&w));
        EXPECT_EQ(w.edtHorarioInicial->text().toStdString(), "08:00");
        EXPECT_TRUE(w.rbSituacaoErro->isChecked());
        EXPECT_TRUE(w.grid_log->filterRowVisible());
        // The restore brings back the text in the filter box, not just the row that holds it.
        EXPECT_EQ(w.grid_log->filterBox(w.view_log->columnIndex("view_logSITUACAO"))->text().toStdString(),
                  "ERRO");
        EXPECT_EQ(gridRowOf(w, settling), -1);
        EXPECT_EQ(current(w), failure);
    });
}
