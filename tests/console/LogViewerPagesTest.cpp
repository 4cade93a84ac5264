// A period with more entries than the log viewer lists at once: its pages and its bound.
#include "tests/console/LogViewerTest.h"

namespace {

// A resource with more entries in a period than the window lists.
class LogViewerWindowBoundTest : public LogViewerTest {
  protected:
    // count entries of the resource created today, one a second from 00:00:01 and round again after
    // 23:53:20, keyed by their number; every third an error.
    void manyEntries(int resource, int count) {
        execAsOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, data_criacao_log, identificador, "
            "chave_caracter, situacao, json_envio) "
            "SELECT " +
            std::to_string(resource) +
            ", current_date + (1 + g % 86000) * interval '1 second', 'teste', 'N' || g,"
            "       CASE WHEN g % 3 = 0 THEN 'ERRO' ELSE 'OK' END, 'x'"
            "  FROM generate_series(1, " +
            std::to_string(count) + ") g ORDER BY g");
    }
    static void searchAllOfThisMonth(TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        w.RbSituacaoTodos->setChecked(true);
        search(w);
    }
};

}  // namespace

TEST_F(LogViewerWindowBoundTest, APeriodWithMoreEntriesListsTheNewestSaysHowManyAndLoadsMoreKeepingMarks) {
    const int r = newResource({.api = 3});
    manyEntries(r, 2500);
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        searchAllOfThisMonth(w);
        ASSERT_EQ(w.Q_Log.recordCount(), 2000) << "a page";
        EXPECT_EQ(w.Q_Log.fieldByName("CHAVE").asString(), "N2500") << "the newest first";
        EXPECT_EQ(w.foundCount(), 2500);
        ASSERT_TRUE(w.pnlLimite->isVisibleTo(&w));
        EXPECT_EQ(w.lblLimite->text().toStdString(),
                  "Mostrando os 2.000 registros mais recentes de 2.500. Restrinja a busca ou carregue mais.");
        EXPECT_TRUE(w.b_CarregarMais->isEnabled());
        screenshot(w, "log-viewer-page-limit");

        w.grid_log->model()->setData(w.grid_log->masterIndex(1, 0), Qt::Checked, Qt::CheckStateRole);
        const std::vector<std::string> marked = markedIds(w.Q_Log);
        ASSERT_EQ(marked.size(), 1u);
        codeClick(w.b_CarregarMais);
        EXPECT_EQ(w.Q_Log.recordCount(), 2500);
        EXPECT_EQ(markedIds(w.Q_Log), marked) << "loading more keeps the rows the user marked";
        EXPECT_FALSE(w.pnlLimite->isVisibleTo(&w)) << "everything is listed";

        // Marking repeats the search as it was listed: the whole list, not the first page again.
        codeClick(w.b_SelecionarTodos);
        EXPECT_EQ(markedCount(w.Q_Log), 2500);

        // Another search starts again from the first page, with the filter it is given.
        w.rbSituacaoErro->setChecked(true);
        search(w);
        EXPECT_EQ(w.Q_Log.recordCount(), 833) << "every third an error";
        EXPECT_FALSE(w.pnlLimite->isVisibleTo(&w));
    });
}

TEST_F(LogViewerWindowBoundTest, TheWindowNeverListsMoreThanItsBound) {
    const int r = newResource({.api = 3});
    manyEntries(r, 10'010);
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        searchAllOfThisMonth(w);
        while (w.b_CarregarMais->isEnabled() && w.Q_Log.recordCount() < 10'000)
            codeClick(w.b_CarregarMais);
        EXPECT_EQ(w.Q_Log.recordCount(), 10'000);
        EXPECT_FALSE(w.b_CarregarMais->isEnabled());
        EXPECT_EQ(
            w.lblLimite->text().toStdString(),
            "Mostrando os 10.000 registros mais recentes de 10.010, o máximo da tela. Restrinja a busca "
            "para ver os demais.");
        // Another language words the bar at once, its numbers written as that language writes them.
        const struct {
            int language;
            const char* text;
            const char* hint;
        } languages[] = {
            {2,
             "Mostrando los 10.000 registros más recientes de 10.010, el máximo de la pantalla. Restrinja la "
             "búsqueda para ver los demás.",
             "Lista los 2.000 registros siguientes, más antiguos"},
            {3,
             "Showing the newest 10,000 of 10,010 entries, as many as the window lists. Narrow the search to "
             "see the others.",
             "Lists the next 2,000 entries, older ones"},
        };
        for (const auto& l : languages) {
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(l.language);
            EXPECT_EQ(w.lblLimite->text().toStdString(), l.text);
            EXPECT_EQ(w.b_CarregarMais->toolTip().toStdString(), l.hint);
            screenshot(w, QString("log-viewer-page-limit-%1").arg(l.language));
        }
        codeClick(w.B_Localiza);
        EXPECT_EQ(w.lblLimite->text().toStdString(),
                  "Showing the newest 2,000 of 10,010 entries. Narrow the search or load more.");
        EXPECT_EQ(w.b_CarregarMais->text().toStdString(), "Load &more");
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);
    });
}

TEST_F(LogViewerWindowBoundTest, BeyondItsExactCountTheWindowSaysMoreThan) {
    const int r = newResource({.api = 3});
    manyEntries(r, 100'001);
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        searchAllOfThisMonth(w);
        EXPECT_EQ(w.Q_Log.recordCount(), 2000);
        EXPECT_EQ(
            w.lblLimite->text().toStdString(),
            "Mostrando os 2.000 registros mais recentes de mais de 100.000. Restrinja a busca ou carregue "
            "mais.");
    });
}
