// The outcome of a bulk re-send through the real window: five entries sent again against the
// simulator, two of them refused, shows 3 accepted, 2 failed with their errors and the other pending
// entries the successes settled, and the summary can be copied.
#include <QTreeWidget>

#include <string>
#include <vector>

#include "apiclient/U_QuilloryAPI.h"
#include "console/ResendOutcomeWindow.h"
#include "platform/ui/Screen.h"
#include "sim/PlantApiSimulator.h"
#include "tests/console/ConsoleWindowTest.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

class ResendOutcome : public ConsoleWindowTest {
  protected:
    // The simulator is a member with an initialiser, so it exists before this body starts it. The
    // API's row is then pointed at the port it was given, with the password the simulator was
    // built with.
    ResendOutcome() {
        port = simulator.start();
        execAsOwner("UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(port) +
                    "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI'");
    }
    // Writes an unresolved entry, with resolve_integracao at 1, and returns its id. Entries with
    // the same resource, identifier and key stand for the same exchange.
    std::int64_t pendingEntry(int resource, const std::string& identifier, const std::string& key) {
        return std::stoll(
            asOwner("INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, "
                    "chave_caracter, situacao, resolve_integracao) VALUES (" +
                    std::to_string(resource) + ", '" + identifier + "', '" + key +
                    "', 'OFFLINE', 1) RETURNING id_integracao_log"));
    }

    sim::PlantApiSimulator simulator{"api", "senha-do-teste"};
    int port = 0;
};

TEST_F(ResendOutcome, FiveEntriesWithTwoRefusedShowThreeAcceptedTwoFailedAndWhatTheySettled) {
    // The refusal is in the body, result 0 with a reason, while the HTTP status is 200. A success
    // judged by the status alone would count five accepted.
    simulator.setAnswer("/pesagemabate", {200, R"({"result":0,"status":"Lote inexistente"})"});
    // Earlier failures of two of the same exchanges, not sent again: a success settles them too.
    pendingEntry(1, "enviarRecebimento (Ordem Compra Gado)", "1002");
    pendingEntry(2, "excluirEscalaAbate (Data Abate)", "25/03/2024");
    // The order matters: the entries at 0 to 2 are accepted, and those at 3 and 4, both for
    // weighings, get the refusal set above. The first and third repeat the exchanges of the two
    // older entries, which makes the two settled ones.
    const struct {
        int resource;
        const char* identifier;
        const char* key;
    } sent[] = {
        {1, "enviarRecebimento (Ordem Compra Gado)", "1002"},
        {1, "excluirRecebimento (Ordem Compra Gado)", "1004"},
        {2, "excluirEscalaAbate (Data Abate)", "25/03/2024"},
        {3, "enviarPesagensAbate (id_lote_abate)", "4001"},
        {3, "excluirPesagensAbate (id_lote_abate)", "4001"},
    };
    tQuilloryApi client(DataModule_Library->Database1);
    BulkResend resend(client, "Recebimento", false);
    std::vector<std::int64_t> ids;
    for (const auto& s : sent) {
        ids.push_back(pendingEntry(s.resource, s.identifier, s.key));
        resend.run({ids.back(), ids.back(), "/recebimento_RESOLVE", true});
    }
    // Called once after the last run and before the window takes its figures from resend.
    resend.readBack();

    auto& window = platform::ui::Application::instance().createForm<ResendOutcomeWindow>();
    platform::ui::ReleaseOnExit release(window);
    window.showModeless();
    window.showOutcome(resend);
    EXPECT_EQ(window.lblAceitos->text().toStdString(), "Reenviados e aceitos: 3");
    EXPECT_EQ(window.lblFalhas->text().toStdString(), "Falharam: 2");
    EXPECT_EQ(window.lblResolvidos->text().toStdString(), "Outras pendências resolvidas por eles: 2");
    ASSERT_EQ(window.failedList->topLevelItemCount(), 2);
    // Failures are listed in the order they were sent, so row 0 belongs to ids[3] and row 1 to
    // ids[4].
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(window.failedList->topLevelItem(row)->text(0).toStdString(), std::to_string(ids[3 + row]));
        EXPECT_THAT(window.failedList->topLevelItem(row)->text(1).toStdString(),
                    HasSubstr("Lote inexistente"));
    }
    userClick(window.B_Copiar);
    // The copied text has the three totals and then a line for each failure. The comparison stops
    // after the first failed id, since the wording of the error was checked in the list.
    EXPECT_THAT(
        platform::ui::clipboardText(),
        StartsWith("Reenviados e aceitos: 3\nFalharam: 2\nOutras pendências resolvidas por eles: 2\nId " +
                   std::to_string(ids[3]) + ": "));
    // The same open window is switched through the languages, so its labels must follow the
    // change. The loop ends in English, and the expectations after it rely on that.
    for (const auto& [language, name] : {std::pair(1, "pt"), std::pair(2, "es"), std::pair(3, "en")}) {
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
        screenshot(window, QString("%1-F_ResultadoReenvio-two-failed").arg(name));
    }
    EXPECT_EQ(window.lblAceitos->text().toStdString(), "Sent again and accepted: 3");
    // Each row's own outcome, as the viewer's column shows it.
    EXPECT_EQ(resend.outcomeText(window.siLang_ResendOutcome, ids[0]), "Accepted");
    EXPECT_EQ(resend.outcomeText(window.siLang_ResendOutcome, ids[3]), "Failed: Lote inexistente");
    // The language belongs to the shared data module and not to this window, so it is put back to
    // Portuguese.
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);
    EXPECT_THAT(errors, ::testing::IsEmpty());
}

}  // namespace
