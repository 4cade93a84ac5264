// Following the ties between log entries across the user's filter: to another company's entry,
// through two widenings and back, and in each of the module's languages.
#include <QTest>

#include "console/LogLinksWindow.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "tests/console/ConsoleWindowTest.h"

using platform::ui::Application;
using platform::ui::Form;
using ::testing::IsEmpty;

namespace {

// An index in combo_periodos, not a month number. withViewer starts from it, and a restore has to
// come back to it after a follow has switched the box to index 6.
constexpr int kCurrentMonth = 4;

// A resource of QUILLORY-API, whose entries belong to companies; its entries are the test's.
class LogTiesFollow : public ConsoleWindowTest {
  protected:
    LogTiesFollow()
        : resource_(newResource({.api = 2,
                                 .name = "Teste dos vínculos",
                                 .procedure = "/vinculos",
                                 .consumption = "R",
                                 .autoResolve = 0})) {}

    // An entry of the resource; returns its id.
    std::string entry(rows::LogEntry e) {
        // Overwrites whatever resource the caller filled in, so an entry meant for another
        // resource has to go through logEntry directly, as the language test does.
        e.resource = resource_;
        return logEntry(e);
    }

    // Opens the viewer through "&Detalhes", lists the current month's errors of company 1, and runs
    // the user's steps; a list of tied entries opened meanwhile goes to onLinks.
    void withViewer(const std::function<void(TF_ConsoleIntegracaoDetalheLog&)>& user) {
        // The viewer is modal, so the user's steps run inside script.onModal, during the click on
        // B_Detalhe at the end. The handler must therefore be in place before that click.
        openConsole();
        F_ConsoleIntegracao->MainTable.close();
        F_ConsoleIntegracao->MainTable.open();
        selectResource(resource_);
        bool opened = false;
        // One handler serves both windows and is entered again while the viewer is still open:
        // following a tie inside user(w) can bring up a LogLinksWindow on top of it.
        script.onModal = [&](Form& window) {
            if (auto* links = dynamic_cast<LogLinksWindow*>(&window)) {
                // onLinks is looked up at each call, so a test may replace it from within its own
                // steps.
                onLinks(*links);
            } else {
                opened = true;
                // A reference cast throws std::bad_cast for a window of another type, so an
                // unexpected dialog can't pass for the viewer.
                auto& w = dynamic_cast<TF_ConsoleIntegracaoDetalheLog&>(window);
                w.combo_periodos->setCurrentIndex(kCurrentMonth);
                // Setting the index from code is not the user closing the drop-down, so the
                // close-up handler is called by hand for the new period to take effect before the
                // search.
                Application::instance().dispatch([&] { w.combo_periodosCloseUp(); });
                w.ComboEmpresa->setEditValue(1);
                // The tests build on this starting state: with errors alone listed, an entry with
                // situation OK is out of the list until a follow or the user widens the filter.
                ASSERT_TRUE(w.rbSituacaoErro->isChecked());
                codeClick(w.B_Localiza);
                user(w);
            }
            // A step may already have closed the window, as a choice in the list of ties can;
            // closeForm is for one still showing.
            if (window.isShowingModal())
                window.closeForm();
        };
        codeClick(F_ConsoleIntegracao->B_Detalhe);
        // Without this check a viewer that never opened would let the test pass with none of its
        // steps run.
        EXPECT_TRUE(opened);
        EXPECT_THAT(errors, IsEmpty());
    }

    // The user follows the entry's tie with Ctrl+Enter.
    static void follow(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        // gridRowOf gives the row as the grid shows it, or -1 when the entry is not listed.
        const int gridRow = gridRowOf(w, id);
        ASSERT_GE(gridRow, 0) << id << " is not listed";
        w.grid_log->setCurrentIndex(w.grid_log->masterIndex(gridRow, 1));
        // Lets the events of the row change be handled first, so that the key press finds the
        // entry as the current one.
        QCoreApplication::processEvents();
        QTest::keyClick(w.grid_log, Qt::Key_Return, Qt::ControlModifier);
    }
    static std::string tieMessage(TF_ConsoleIntegracaoDetalheLog& w) {
        return w.lblVinculo->text().toStdString();
    }
    static std::string company(TF_ConsoleIntegracaoDetalheLog& w) {
        return w.ComboEmpresa->editValue().toString();
    }

    // The default answer takes the first tied entry. A test replaces it to read the window or to
    // choose another row.
    std::function<void(LogLinksWindow&)> onLinks = [](LogLinksWindow& links) { links.choose(0); };

  private:
    int resource_;
};

}  // namespace

// Two conditions hide the settling entry at first, its situation OK and its company 2, so one
// follow has to lift both.
TEST_F(LogTiesFollow, TheEntryThatSettledAFailureOfAnotherCompanyIsShownByWideningTheCompany) {
    // The settling entry is written first because the failure stores its id.
    const std::string settling = entry({.situation = "OK", .company = 2});
    const std::string failure = entry({.situation = "ERRO", .company = 1, .settledBy = settling});
    withViewer([&](TF_ConsoleIntegracaoDetalheLog& w) {
        // If the entry were already listed, the follow would need no widening and the checks below
        // would prove nothing.
        ASSERT_EQ(gridRowOf(w, settling), -1);
        follow(w, failure);
        EXPECT_EQ(current(w), settling);
        EXPECT_EQ(tieMessage(w), "Registro " + settling + ", cuja execução resolveu o registro " + failure +
                                     ". O filtro foi ampliado para mostrá-lo.");
        EXPECT_TRUE(w.RbSituacaoTodos->isChecked());
        EXPECT_EQ(company(w), "0") << "every company";

        codeClick(w.b_RestaurarFiltro);
        EXPECT_EQ(company(w), "1");
        EXPECT_TRUE(w.rbSituacaoErro->isChecked());
        // The restore brings back the current entry along with the filter: the failure the user
        // started from.
        EXPECT_EQ(current(w), failure);
    });
}

// Two follows in a row, each widening the filter further: the restore gives back the user's own
// filter, not the one the first follow made.
TEST_F(LogTiesFollow, RestoringAfterTwoFollowsGivesBackTheUsersFilter) {
    const std::string settling = entry({.situation = "OK", .company = 2});
    const std::string failure = entry({.situation = "ERRO", .company = 1, .settledBy = settling});
    // Forty days is longer than any month, so this entry is outside the current month on whatever
    // day the test runs. After the first follow the period is the one condition still hiding it.
    const std::string oldSettling =
        entry({.created = "localtimestamp(0) - interval '40 days'", .situation = "OK", .company = 1});
    const std::string laterFailure = entry({.situation = "ERRO", .company = 1, .settledBy = oldSettling});
    withViewer([&](TF_ConsoleIntegracaoDetalheLog& w) {
        follow(w, failure);
        ASSERT_EQ(current(w), settling);
        ASSERT_TRUE(w.RbSituacaoTodos->isChecked());

        follow(w, laterFailure);
        EXPECT_EQ(current(w), oldSettling);
        // The listed periods give way to a custom one, which reaches back to the older entry.
        EXPECT_EQ(w.combo_periodos->currentIndex(), 6) << "Personalizado";
        EXPECT_TRUE(w.b_RestaurarFiltro->isVisibleTo(&w));

        codeClick(w.b_RestaurarFiltro);
        EXPECT_EQ(w.combo_periodos->currentIndex(), kCurrentMonth);
        EXPECT_TRUE(w.rbSituacaoErro->isChecked());
        EXPECT_EQ(company(w), "1");
        // Had the restore gone back just one step, to the filter of the first follow, this entry
        // of company 2 would still be listed.
        EXPECT_EQ(gridRowOf(w, settling), -1);
        EXPECT_EQ(gridRowOf(w, oldSettling), -1);
        EXPECT_GE(gridRowOf(w, failure), 0);
        EXPECT_EQ(current(w), failure) << "the entry followed from first";
        // The button goes away once the user's own filter is back, as there is nothing left to
        // restore.
        EXPECT_FALSE(w.b_RestaurarFiltro->isVisibleTo(&w));
    });
}

// Each message about ties, in each of the module's languages.
TEST_F(LogTiesFollow, EveryTieMessageIsInTheModulesLanguage) {
    const std::string settling = entry({.situation = "OK", .company = 2});
    const std::string failure = entry({.situation = "ERRO", .company = 1, .settledBy = settling});
    const std::string lone = entry({.situation = "ERRO", .company = 1});
    // Written under resource 4 with logEntry, since entry() would move it to the test's resource.
    // No widening within this resource's log can then reach it, which brings out the message about
    // a missing settler.
    const std::string elsewhere =
        logEntry({.resource = 4, .identifier = std::nullopt, .key = std::nullopt, .situation = "OK"});
    const std::string orphan = entry({.situation = "ERRO", .company = 1, .settledBy = elsewhere});
    const std::string bothSettled = entry({.situation = "ERRO", .company = 1});
    const std::string secondSettled = entry({.situation = "ERRO", .company = 1});
    const std::string settlingTwo = entry({.situation = "OK", .company = 1});
    // Two failures settled by one entry make the follow from settlingTwo open a list to choose
    // from.
    execAsOwner("UPDATE kravo_mat.integracao_log SET id_resolve_integracao = " + settlingTwo +
                " WHERE id_integracao_log IN (" + bothSettled + ", " + secondSettled + ")");
    const std::string attempt = entry({.situation = "ERRO", .company = 1});
    // The first id is the original failure and the second the attempt. With the two rows added
    // here, lone counts as attempt 1 and lastAttempt becomes attempt 3 of 3.
    execAsOwner("INSERT INTO kravo_mat.integracao_log_tentativa VALUES (" + lone + ", " + attempt + ")");
    const std::string lastAttempt = entry({.situation = "ERRO", .company = 1});
    execAsOwner("INSERT INTO kravo_mat.integracao_log_tentativa VALUES (" + lone + ", " + lastAttempt + ")");
    const std::string untied = entry({.situation = "ERRO", .company = 1});

    // Language 1 comes last, so the shared dispatcher is left in it when the test ends.
    const struct {
        int language;
        std::string noTies, settledBy, widened, settledByCurrent, restored, missingSettler, settledTitle,
            chooseLabel, attemptsTitle, attemptOf;
    } cases[] = {
        {2,
         "El registro " + untied + " no fue resuelto ni ejecutado de nuevo, y no resolvió otros registros.",
         "Registro " + settling + ", cuya ejecución resolvió el registro " + failure + ".",
         " El filtro fue ampliado para mostrarlo.",
         "Registro " + failure + ", con error, resuelto por el registro " + settling + ".",
         "Filtro restaurado.",
         "El registro " + elsewhere + ", que resolvió el registro " + orphan +
             ", no está en el log de este recurso.",
         "Registros resueltos por el registro " + settlingTwo, "Elija el registro que pasa a ser el actual.",
         "Intentos del registro " + lone,
         "Registro " + lastAttempt + ": intento 3 de 3 del registro " + lone + "."},
        {3, "Entry " + untied + " was neither settled nor run again, and settled no other entry.",
         "Entry " + settling + ", whose run settled entry " + failure + ".",
         " The filter was widened to show it.",
         "Entry " + failure + ", a failure settled by entry " + settling + ".", "Filter restored.",
         "Entry " + elsewhere + ", which settled entry " + orphan + ", is not in this resource's log.",
         "Entries settled by entry " + settlingTwo, "Choose the entry to make current.",
         "Attempts of entry " + lone, "Entry " + lastAttempt + ": attempt 3 of 3 of entry " + lone + "."},
        {1,
         "O registro " + untied +
             " não foi resolvido nem executado novamente, e não resolveu outros registros.",
         "Registro " + settling + ", cuja execução resolveu o registro " + failure + ".",
         " O filtro foi ampliado para mostrá-lo.",
         "Registro " + failure + ", com falha, resolvido pelo registro " + settling + ".",
         "Filtro restaurado.",
         "O registro " + elsewhere + ", que resolveu o registro " + orphan +
             ", não está no log deste recurso.",
         "Registros resolvidos pelo registro " + settlingTwo, "Escolha o registro que passa a ser o atual.",
         "Tentativas do registro " + lone,
         "Registro " + lastAttempt + ": tentativa 3 de 3 do registro " + lone + "."},
    };
    withViewer([&](TF_ConsoleIntegracaoDetalheLog& w) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.language);
            // The language changes while the viewer stays open, so each follow has to build its
            // message in the language active at that moment.
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            follow(w, untied);
            EXPECT_EQ(tieMessage(w), c.noTies);
            follow(w, failure);
            EXPECT_EQ(tieMessage(w), c.settledBy + c.widened);
            // This step depends on the one before: settling is listed only because following the
            // failure widened the filter.
            follow(w, settling);
            // No sentence about widening here, since the failure is already within the widened
            // filter.
            EXPECT_EQ(tieMessage(w), c.settledByCurrent);
            codeClick(w.b_RestaurarFiltro);
            EXPECT_EQ(tieMessage(w), c.restored);
            follow(w, orphan);
            EXPECT_EQ(tieMessage(w), c.missingSettler);

            std::vector<std::string> windows;
            // The handler refers to this round's windows, so it is set anew for each language.
            onLinks = [&](LogLinksWindow& links) {
                windows.push_back(links.windowTitle().toStdString());
                // Joins the window's non-empty labels to its title. The exact comparison below
                // thus also fails when a label too many appears.
                for (QLabel* label : links.findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        windows.back() += " | " + label->text().toStdString();
                // The last row of the attempts list is lastAttempt, which gives the message "3 of
                // 3".
                links.choose(links.list->topLevelItemCount() - 1);
            };
            // settlingTwo has situation OK and must be listed before it can be followed. The user
            // widens the situation here, not a follow.
            w.RbSituacaoTodos->setChecked(true);
            codeClick(w.B_Localiza);
            follow(w, settlingTwo);
            follow(w, lone);
            EXPECT_EQ(tieMessage(w), c.attemptOf);
            // Checked before the elements are read: one window for settlingTwo and one for lone.
            ASSERT_EQ(windows.size(), 2u);
            EXPECT_EQ(windows[0], c.settledTitle + " | " + c.chooseLabel);
            EXPECT_EQ(windows[1], c.attemptsTitle + " | " + c.chooseLabel);
            // Back to errors only, or the next language would find settling already listed and its
            // message would lack the sentence about widening.
            w.rbSituacaoErro->setChecked(true);
            codeClick(w.B_Localiza);
        }
    });
}
