// The resource list's parts of the failures: each resource's pending failures in a column after the
// specified ones and in its row's tooltip, "Falhas" beside "&Detalhes", and the job's state with
// "Reativar" in its history.
#include <QApplication>
#include <QHelpEvent>

#include <string>

#include "console/FailuresWindow.h"
#include "tests/console/ConsoleWindowTest.h"

using ::testing::HasSubstr;

namespace {

// These tests open the console, make one resource current and compare its grid, record set and
// opened windows with what the database's owner reads. Each modal window is handled by a callback
// set before the click that opens it, because the click returns only once the window has closed.
// Tests that switch the language for screenshots go back to language 1 before they carry on.
class ConsoleFailures : public ConsoleWindowTest {};

// The position is looked up by field name, so the tests don't depend on the column order; -1 means
// no column has that field.
int columnOf(TF_ConsoleIntegracao& console, const char* field) {
    const auto& columns = console.view_Recurso->columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].fieldName == field)
            return static_cast<int>(i);
    return -1;
}

TEST_F(ConsoleFailures, EachResourceShowsItsPendingFailuresAndFailuresOpenBesideDetails) {
    TF_ConsoleIntegracao& console = openConsole();
    console.resize(1366, 768);
    selectResource(1);
    // Record numbers start at 1 and grid rows at 0, so record 1 is row 0.
    const int row = console.MainTable.recNo() - 1;
    const std::string pending = asOwner(
        "SELECT count(*) FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 1 AND "
        "resolve_integracao = 1");
    // A zero would let the cell and tooltip checks pass without showing that failures are counted.
    ASSERT_NE(pending, "0");
    const int column = columnOf(console, "PENDENCIAS");
    // Also catches a missing column: columnOf would give -1, which is greater than no position.
    ASSERT_GT(column, columnOf(console, "STORED_PROCEDURE")) << "after the specified columns";
    EXPECT_EQ(console.view_Recurso->model()->cellText(row, column).toStdString(), pending);
    platform::ui::QueryModel& grid = *console.view_Recurso->model();
    EXPECT_THAT(grid.data(grid.index(row, 1), Qt::ToolTipRole).toString().toStdString(),
                HasSubstr("Pendências de integração: " + pending));
    console.view_Recurso->scrollTo(grid.index(row, column));
    for (const auto& [language, name] : {std::pair(1, "pt"), std::pair(2, "es"), std::pair(3, "en")}) {
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
        QApplication::processEvents();
        screenshot(console, QString("%1-F_ConsoleIntegracao-pending-failures").arg(name));
    }
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);

    bool opened = false;
    // Records only whether the window was the expected one and closes it in either case, so a
    // wrong window fails the test instead of holding it up.
    script.onModal = [&](platform::ui::Form& window) {
        opened = dynamic_cast<FailuresWindow*>(&window) != nullptr;
        window.closeForm();
    };
    userClick(console.B_Falhas);
    EXPECT_TRUE(opened);
    EXPECT_THAT(errors, ::testing::IsEmpty());
}

// Job 2, of resource 6, is broken after 16 failures.
TEST_F(ConsoleFailures, TheHistoryShowsTheJobsStateAndReactivatesIt) {
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(6);
    script.onModal = [&](platform::ui::Form& window) {
        auto* history = dynamic_cast<JobHistoryWindow*>(&window);
        ASSERT_NE(history, nullptr);
        EXPECT_THAT(history->jobControl->lblEstadoJob->text().toStdString(),
                    HasSubstr("Job 2 parado: 16 falhas seguidas"));
        history->resize(1366, 768);
        for (const auto& [language, name] : {std::pair(1, "pt"), std::pair(2, "es"), std::pair(3, "en")}) {
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
            screenshot(*history, QString("%1-F_JobHistory-broken-job").arg(name));
        }
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);
        // The confirmation appears during the click on the next line, so its answer has to be
        // ready.
        script.answer(platform::ui::ModalResult::Yes);
        userClick(history->jobControl->B_Reativar);
        window.closeForm();
    };
    userClick(console.B_Historico);
    // The two columns joined: N for not broken, then 0 failures, so the count of 16 was reset as
    // well.
    EXPECT_EQ(asOwner("SELECT broken || failures FROM dbms_job.job WHERE job = 2"), "N0");
    // The resource is located again and the field read from the console's own record set, not the
    // database, because a stale list would still show the job as broken.
    selectResource(6);
    EXPECT_EQ(console.MainTable.fieldByName("BROKEN").asString(), "N") << "the list was read again";
    EXPECT_THAT(errors, ::testing::IsEmpty());
}

}  // namespace
