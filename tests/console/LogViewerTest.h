#pragma once

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "console/LogLinksWindow.h"
#include "console/ResendPreviewWindow.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "console/U_ConsoleIntegracaoDetalheLogJson.h"
#include "tests/console/ConsoleWindowTest.h"

// Entries of a resource made for the test; the resolution procedure of the resource records each
// id it settles and refuses entries keyed 'FALHA'.
class LogViewerTest : public ConsoleWindowTest {
  protected:
    LogViewerTest() {
        execAsOwner(
            "CREATE SCHEMA pkg_teste_log;"
            "CREATE TABLE pkg_teste_log.resolvidos (id numeric);"
            "CREATE PROCEDURE pkg_teste_log.reenviar_resolve(p_id numeric) LANGUAGE plpgsql AS $$ BEGIN"
            "  IF EXISTS (SELECT 1 FROM kravo_mat.integracao_log WHERE id_integracao_log = p_id"
            "             AND chave_caracter = 'FALHA') THEN RAISE EXCEPTION 'recusado'; END IF;"
            "  INSERT INTO pkg_teste_log.resolvidos VALUES (p_id); END $$;"
            "GRANT USAGE ON SCHEMA pkg_teste_log TO PUBLIC;"
            "GRANT INSERT, SELECT ON pkg_teste_log.resolvidos TO PUBLIC;");
    }

    // An entry of the test's resource; the grid shows a short document unless the test gives one.
    std::string entry(rows::LogEntry e) {
        if (!e.document)
            e.document = "xxxxxxxxxx";
        return logEntry(e);
    }

    // Opens the viewer of the resource through "&Detalhes" and runs the user's steps in it; a JSON
    // window opened meanwhile goes to onJson, a resend preview to onPreview, a list of ties to onLinks.
    void withViewer(int resource, const std::function<void(TF_ConsoleIntegracaoDetalheLog&)>& user) {
        openConsole();
        F_ConsoleIntegracao->MainTable.close();
        F_ConsoleIntegracao->MainTable.open();
        selectResource(resource);
        bool viewerOpened = false;
        script.onModal = [&](platform::ui::Form& window) {
            if (auto* json = dynamic_cast<TF_ConsoleIntegracaoDetalheLogJson*>(&window)) {
                onJson(*json);
            } else if (auto* preview = dynamic_cast<ResendPreviewWindow*>(&window)) {
                onPreview(*preview);
            } else if (auto* linksWindow = dynamic_cast<LogLinksWindow*>(&window)) {
                onLinks(*linksWindow);
            } else {
                viewerOpened = true;
                user(dynamic_cast<TF_ConsoleIntegracaoDetalheLog&>(window));
            }
            if (window.isShowingModal())
                window.closeForm();
        };
        codeClick(F_ConsoleIntegracao->B_Detalhe);
        EXPECT_TRUE(viewerOpened);
        EXPECT_THAT(errors, ::testing::IsEmpty());
    }

    // The user picks the period's item at that position of its list.
    static void choosePeriod(TF_ConsoleIntegracaoDetalheLog& w, int position) {
        w.combo_periodos->setCurrentIndex(position);
        platform::ui::Application::instance().dispatch([&] { w.combo_periodosCloseUp(); });
    }
    static void search(TF_ConsoleIntegracaoDetalheLog& w) { codeClick(w.B_Localiza); }
    // The ids listed, newest first.
    static std::vector<std::string> listedIds(const platform::db::Query& q,
                                              const std::string& field = "ID_INTEGRACAO_LOG") {
        return columnValues(q, field);
    }
    static std::vector<std::string> markedIds(const platform::db::Query& q,
                                              const char* field = "ID_INTEGRACAO_LOG") {
        std::vector<std::string> ids;
        const int f = q.fieldByName("SELECIONADO").index();
        for (int row = 0; row < q.recordCount(); ++row)
            if (q.rowValue(row, f).toDouble() == 1)
                ids.push_back(q.rowValue(row, q.fieldByName(field).index()).toString());
        return ids;
    }
    static int markedCount(const platform::db::Query& q) {
        const int f = q.fieldByName("SELECIONADO").index();
        int n = 0;
        for (int row = 0; row < q.recordCount(); ++row)
            n += q.rowValue(row, f).toDouble() == 1 ? 1 : 0;
        return n;
    }
    // The user's double click on a cell of an entry row.
    static void doubleClick(TF_ConsoleIntegracaoDetalheLog& w, int gridRow, const char* column) {
        const QModelIndex index = w.grid_log->masterIndex(gridRow, w.view_log->columnIndex(column));
        w.grid_log->scrollTo(index);
        QTest::mouseDClick(w.grid_log->viewport(), Qt::LeftButton, {},
                           w.grid_log->visualRect(index).center());
    }
    // The user's click on a cell of the item-th sub-item under a listed entry.
    static void clickSubItem(TF_ConsoleIntegracaoDetalheLog& w, int gridRow, int item, const char* column) {
        const QRect cell = w.grid_log->detailCellRect(gridRow, item, w.view_log_item->columnIndex(column));
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseClick(w.grid_log->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The user shows the grid's filter row and types a text into a column's box.
    static void filterBy(TF_ConsoleIntegracaoDetalheLog& w, const char* column, const std::string& typed) {
        if (!w.view_logNavigator->filterButton()->isChecked())
            w.view_logNavigator->filterButton()->click();
        QLineEdit* box = w.grid_log->filterBox(w.view_log->columnIndex(column));
        ASSERT_TRUE(box && box->isVisibleTo(&w));
        box->clear();
        QTest::keyClicks(box, QString::fromStdString(typed));
    }
    // Everything the log tables hold, as one text.
    std::string logContents() {
        return asOwner(
            "SELECT md5(coalesce(string_agg(l::text, ',' ORDER BY id_integracao_log), '')) || "
            "(SELECT md5(coalesce(string_agg(t::text, ',' ORDER BY id_integracao_log_item), '')) "
            "   FROM kravo_mat.integracao_log_item t) FROM kravo_mat.integracao_log l");
    }
    // Skips a test whose hour window would cross midnight.
    bool nearMidnight() { return asOwner("SELECT extract(hour FROM localtimestamp) IN (0, 23)") == "t"; }

    std::function<void(TF_ConsoleIntegracaoDetalheLogJson&)> onJson = [](auto&) {};
    std::function<void(ResendPreviewWindow&)> onPreview = [](auto&) {};
    std::function<void(LogLinksWindow&)> onLinks = [](auto&) {};
};
