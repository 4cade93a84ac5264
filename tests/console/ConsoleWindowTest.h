#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <string>
#include <vector>

#include "console/JobHistoryWindow.h"
#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalhe.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "frame/U_Datamodule_Library.h"
#include "module/Exports.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "tests/console/TestRows.h"
#include "tests/testkit/ModuleTest.h"

// The console of the module synchronised with a fresh copy of the demo plant's database, as one of
// its users.
class ConsoleWindowTest : public testkit::ModuleTest {
  protected:
    explicit ConsoleWindowTest(const std::string& user = testkit::kApiAdministrator) : ModuleTest(user) {}

    void selectResource(int id) {
        ASSERT_TRUE(F_ConsoleIntegracao->MainTable.locate("ID_INTEGRACAO_RECURSO", {id}));
    }
    // The resources listed, as "id" in list order.
    static std::vector<std::string> listedResources() {
        return columnValues(F_ConsoleIntegracao->MainTable, "ID_INTEGRACAO_RECURSO");
    }

    static void type(platform::ui::DBEdit* edit, const std::string& text) {
        edit->setFocus();
        edit->setText(QString::fromStdString(text));
        emit edit->textEdited(edit->text());
    }
    // Runs the editor that the command opens through the script, then the command's own steps.
    void withEditor(const std::function<void(TF_ConsoleIntegracaoDetalhe&)>& user) {
        script.onModal = [user](platform::ui::Form& window) {
            ASSERT_EQ(&window, F_ConsoleIntegracaoDetalhe);
            user(*F_ConsoleIntegracaoDetalhe);
            if (window.isShowingModal())
                window.closeForm();
        };
    }

    // Opens "&Histórico" for the current resource and hands its window to the check.
    void withHistory(TF_ConsoleIntegracao& console, const std::function<void(JobHistoryWindow&)>& check) {
        bool opened = false;
        script.onModal = [&](platform::ui::Form& window) {
            auto* history = dynamic_cast<JobHistoryWindow*>(&window);
            ASSERT_NE(history, nullptr);
            opened = true;
            check(*history);
            window.closeForm();
        };
        userClick(console.B_Historico);
        EXPECT_TRUE(opened);
    }

    // The log viewer's current entry, as its id.
    static std::string current(TF_ConsoleIntegracaoDetalheLog& w) {
        return w.Q_Log.fieldByName("ID_INTEGRACAO_LOG").asString();
    }
    // The shown row of a listed entry; -1 when the filter hides it or the search did not read it.
    static int gridRowOf(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        const int f = w.Q_Log.fieldByName("ID_INTEGRACAO_LOG").index();
        for (int row = 0; row < w.Q_Log.recordCount(); ++row)
            if (w.Q_Log.rowValue(row, f).toString() == id)
                return w.grid_log->gridModel().shownRow(row);
        return -1;
    }

    // Rows the test arranges, as the database's owner; a resource, an entry or a sub-item returns its id.
    int newResource(const rows::Resource& r) { return std::stoi(asOwner(insertStatement(r))); }
    std::string logEntry(const rows::LogEntry& e) { return asOwner(insertStatement(e)); }
    std::string logItem(const rows::LogItem& i) { return asOwner(insertStatement(i)); }
    void jobRun(const rows::JobRun& r) { execAsOwner(insertStatement(r)); }

    std::string resource(int id, const std::string& columns) {
        return asOwner(
            "select " + columns +
            " from kravo_mat.integracao_recurso where id_integracao_recurso = " + std::to_string(id));
    }
    std::string job(int number, const std::string& columns) {
        return asOwner("select " + columns + " from dba_jobs where job = " + std::to_string(number));
    }
};
