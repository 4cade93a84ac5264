// "Alertas": an administrator keeps an API's alert rules, a user of the API sees them without being
// able to change them, the webhook's secret is written and never shown back, and the deliveries list
// their state and reason, in the console's three languages.
#include <QHeaderView>

#include "console/AlertsWindow.h"
#include "platform/ui/Application.h"
#include "tests/console/ConsoleWindowTest.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// These tests drive the real AlertsWindow through its public controls and click handlers, then
// compare three things: what the window lists, what its fields show and what the database holds.
// Rows a test needs are inserted as the database's owner before openAlerts, whose refresh comes
// after them. Reading back as the owner also shows rows that the window hides from its user.
// Questions the window asks are answered through the script, so an answer must be set before the
// click that raises the question.
class AlertsWindowTest : public ConsoleWindowTest {
  protected:
    // The user goes on to the base fixture, so a derived fixture can run the same helpers under
    // another account.
    explicit AlertsWindowTest(const std::string& user = testkit::kApiAdministrator)
        : ConsoleWindowTest(user) {}

    AlertsWindow& openAlerts() {
        auto& window = platform::ui::Application::instance().createForm<AlertsWindow>();
        window.show();
        window.refresh();
        return window;
    }
    // Gives one text per column, so a test can index by column number. The item at the index is
    // used unchecked, so each caller first asserts how many items the list has.
    static QStringList row(const QTreeWidget& list, int index) {
        QStringList texts;
        for (int column = 0; column < list.columnCount(); ++column)
            texts << list.topLevelItem(index)->text(column);
        return texts;
    }
    // A storm on the plant API with a rule of each recipient kind, and the notifier's marks.
    void arrangeDeliveries() {
        // The rule names an API but no resource, and has both an e-mail and a webhook, so that one
        // alert yields a delivery on each channel. Its limit is 3 failures in 10 minutes.
        execAsOwner(
            "INSERT INTO kravo_mat.integracao_alerta (id_integracao_api, nome, tipo, quantidade, minutos, "
            "emails, webhook_url, webhook_segredo) VALUES (1, 'Falhas do recebimento', 'FALHAS', 3, 10, "
            "'ops@valedoboi.com.br', 'https://hooks.valedoboi.com.br/alertas?token=t0k3n', "
            "'segredo-do-hook')");
        // Four failures, with keys 1000 to 1003, go one past the limit of 3. The test still
        // expects only two deliveries, one per channel, so the fourth failure must not raise a
        // second alert.
        for (int i = 0; i < 4; ++i)
            execAsOwner(
                "CALL pkg_integracao_log.inserir_log(1, 'enviarRecebimento (Ordem Compra Gado)', '100" +
                std::to_string(i) + "', 'Falha na Execução', '{}', '{}', 'Lote inexistente', 0, NULL)");
        // No statement here inserts a delivery: the rows updated must already have come from the
        // log calls above, so the rule has to exist before the loop and the loop has to run before
        // these updates.
        execAsOwner(
            "UPDATE kravo_mat.integracao_alerta_entrega SET situacao = 'ENTREGUE', tentativas = 1, "
            "entregue_em = localtimestamp WHERE canal = 'EMAIL'");
        execAsOwner(
            "UPDATE kravo_mat.integracao_alerta_entrega SET situacao = 'FALHOU', tentativas = 10, "
            "motivo = 'HTTP 500' WHERE canal = 'WEBHOOK'");
    }
};

TEST_F(AlertsWindowTest, AnAdministratorKeepsARuleWhoseSecretIsNeverShownBack) {
    AlertsWindow& window = openAlerts();
    EXPECT_EQ(window.ruleList->topLevelItemCount(), 0);
    window.B_NovoClick();
    window.cbApi->setCurrentIndex(window.cbApi->findText("SIF-PGA"));
    window.cbRecurso->setCurrentIndex(window.cbRecurso->findText("GTAs SIF"));
    window.edNome->setText("GTA parado");
    // Chosen by the stored code, not by the text shown: the same value reads "Job parado" in the
    // list and QUEBRA in the table.
    window.cbTipo->setCurrentIndex(window.cbTipo->findData("QUEBRA"));
    window.edEmails->setText("ops@valedoboi.com.br; fiscal@valedoboi.com.br");
    window.edWebhook->setText("https://hooks.valedoboi.com.br/sif");
    window.edSegredo->setText("s3gr3d0-do-webhook");
    window.edSilencio->setValue(30);
    window.B_SalvarClick();
    ASSERT_EQ(window.ruleList->topLevelItemCount(), 1);
    EXPECT_EQ(row(*window.ruleList, 0).mid(0, 4),
              (QStringList{"SIF-PGA", "GTAs SIF", "GTA parado", "Job parado"}));
    // Column 9 tells only that a secret exists, never its text.
    EXPECT_EQ(row(*window.ruleList, 0)[9], "definido");
    EXPECT_TRUE(window.edSegredo->text().isEmpty());
    EXPECT_EQ(window.edSegredo->placeholderText(), "(definido: em branco o mantém)");
    // concat_ws skips nulls, so without the coalesce a missing quantity would simply vanish from
    // the text. Here 6 is the resource's id and 30 the silence in minutes.
    EXPECT_EQ(
        asOwner("SELECT concat_ws(' ', nome, tipo, id_integracao_recurso, silencio_minutos, webhook_segredo, "
                "coalesce(quantidade::text, 'sem limite')) FROM kravo_mat.integracao_alerta"),
        "GTA parado QUEBRA 6 30 s3gr3d0-do-webhook sem limite");

    // Changed without typing the secret again: it stays.
    window.edNome->setText("GTA parado no SIF");
    // Saved without selecting the rule again: the window must still hold the rule just created and
    // update it, not add a second one.
    window.B_SalvarClick();
    EXPECT_EQ(asOwner("SELECT nome || ' ' || webhook_segredo FROM kravo_mat.integracao_alerta"),
              "GTA parado no SIF s3gr3d0-do-webhook");
    // The deletion asks for confirmation while the click is still running, so the answer is queued
    // first.
    script.answer(platform::ui::ModalResult::Yes);
    window.B_ExcluirClick();
    EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_alerta"), "0");
    EXPECT_THAT(errors, IsEmpty());
    window.closeForm();
}

// The window is opened once and neither refreshed nor reopened between languages, so the title,
// the state and the header must all change in place. Portuguese comes last, which leaves language
// 1 active at the end.
TEST_F(AlertsWindowTest, DeliveriesShowTheirStateAndReasonInEachLanguage) {
    arrangeDeliveries();
    AlertsWindow& window = openAlerts();
    window.resize(1366, 768);
    const struct {
        int language;
        const char* name;
        const char* title;
        const char* failed;
        const char* reasonHeader;
    } cases[] = {
        {2, "es", "Consola de Integración - Alertas", "Falló", "Motivo"},
        {3, "en", "Integration Console - Alerts", "Failed", "Reason"},
        {1, "pt", "Console de Integração - Alertas", "Falhou", "Motivo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
        EXPECT_EQ(window.windowTitle().toStdString(), c.title);
        // Must stop the test on failure, since the rows read below would not exist.
        ASSERT_EQ(window.deliveryList->topLevelItemCount(), 2);
        const QStringList webhook = row(*window.deliveryList, 1);
        EXPECT_EQ(webhook[3], "WEBHOOK");
        // The stored address ends in a query with a token; the list must cut it at the question
        // mark.
        EXPECT_EQ(webhook[4], "https://hooks.valedoboi.com.br/alertas")
            << "the URL's query stays out of the list";
        EXPECT_EQ(webhook[5].toStdString(), c.failed);
        EXPECT_EQ(webhook[8], "HTTP 500");
        EXPECT_EQ(window.deliveryList->headerItem()->text(8).toStdString(), c.reasonHeader);
        // The count is the 3 failures that reached the limit, not the 4 that were logged.
        EXPECT_EQ(row(*window.deliveryList, 0)[2], "3");
        window.ruleList->setCurrentItem(window.ruleList->topLevelItem(0));
        screenshot(window, QString("%1-alerts").arg(c.name));
    }
    EXPECT_THAT(errors, IsEmpty());
    window.closeForm();
}

class AlertsWindowAsOperator : public AlertsWindowTest {
  protected:
    AlertsWindowAsOperator() : AlertsWindowTest("kravo_operador") {}
};

// The operator uses the API QUILLORY-API without administering it: he sees its rules, his change reaches
// none of them, and the window says so.
TEST_F(AlertsWindowAsOperator, AUserWhoDoesNotAdministerTheApiIsRefused) {
    // One rule on API 2, which the operator uses, and one on API 3, which he does not, so the list
    // must show exactly one of the two.
    execAsOwner(
        "INSERT INTO kravo_mat.integracao_alerta (id_integracao_api, nome, tipo, emails) VALUES "
        "(2, 'Produção parada', 'QUEBRA', 'ops@valedoboi.com.br'), (3, 'SIF', 'QUEBRA', 'a@b.com')");
    AlertsWindow& window = openAlerts();
    ASSERT_EQ(window.ruleList->topLevelItemCount(), 1) << "the SIF API is not his";
    window.ruleList->setCurrentItem(window.ruleList->topLevelItem(0));
    window.edNome->setText("Tomada");
    // The inner catch checks the message and then throws again: without that, EXPECT_THROW would
    // see no exception and fail.
    EXPECT_THROW(
        {
            try {
                window.B_SalvarClick();
            } catch (const std::exception& e) {
                EXPECT_THAT(e.what(), HasSubstr("A regra de alerta não foi gravada: ela não existe mais, ou "
                                                "você não administra a sua API."));
                throw;
            }
        },
        std::exception);
    // Read as the owner, both names come back in one string, sorted so that the comparison does
    // not depend on row order. "Tomada" must not appear in it.
    EXPECT_EQ(asOwner("SELECT string_agg(nome, ',' ORDER BY nome) FROM kravo_mat.integracao_alerta"),
              "Produção parada,SIF");
    window.closeForm();
}

}  // namespace
