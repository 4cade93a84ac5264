// The outcome of "E&xecutar" in the log viewer, against the simulator: five entries sent again, two
// of which cannot be, show after the specified message 3 accepted, 2 failed with their errors and the
// other pending entries the successes settled, each row its own outcome until the next search. And
// the search inside the documents beside the key search, the text marked in the document window.
#include <QApplication>

#include <set>
#include <string>

#include "console/ResendOutcomeWindow.h"
#include "platform/ui/Screen.h"
#include "sim/PlantApiSimulator.h"
#include "tests/console/LogViewerTest.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The simulator is a member, so each test gets a fresh one that outlives the viewer window opened
// in the test body.
class LogViewerResend : public LogViewerTest {
  protected:
    // The simulator member is already constructed when this body runs, although it is declared
    // further down. The port is known only once start() returns, so the API's row is pointed at it
    // here, before a window can send anything. The password written to the row is the one the
    // simulator is constructed with; change both together.
    LogViewerResend() {
        const int port = simulator.start();
        execAsOwner("UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(port) +
                    "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI'");
    }
    // Reads the outcome cell of one entry, and leaves that entry as the data set's current record.
    // recNo() counts from 1 and the view's rows from 0, hence the subtraction. The check is an
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    static std::string outcomeColumn(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        EXPECT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(id)}));
        return w.view_log->cellText(w.Q_Log.recNo() - 1, w.view_log->columnIndex("view_logRESULTADO_REENVIO"))
            .toStdString();
    }

    sim::PlantApiSimulator simulator{"api", "senha-do-teste"};
};

TEST_F(LogViewerResend, FiveEntriesWithTwoFailuresShowThreeAcceptedTwoFailedWithTheirErrorsAndTheSettled) {
    const std::string sending = "enviarRecebimento (Ordem Compra Gado)";
    // Every entry made here shares resource, identifier and situation, so that only the key tells
    // which order it belongs to.
    const auto pendingEntry = [&](const std::string& key) {
        return logEntry(
            {.resource = 1, .identifier = sending, .key = key, .situation = "ERRO", .pending = 1});
    };
    // An earlier failure of order 1002, not marked: the success of its re-send settles it too.
    const std::string earlier = pendingEntry("1002");
    const std::string accepted[] = {pendingEntry("1001"), pendingEntry("1002"), pendingEntry("1003")};
    // Neither key is a plain run of digits. "1e3" is 1000 in floating-point notation, so its
    // expected failure also guards against a lenient conversion to a number.
    const std::string failed[] = {pendingEntry("OC-1001"), pendingEntry("1e3")};
    // The other pending entries of the three orders, the demo's among them, as the log holds them now.
    const std::string settled = asOwner(
        "SELECT count(*) FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 1 AND "
        "resolve_integracao = 1 "
        "AND identificador = '" +
        sending + "' AND chave_caracter IN ('1001', '1002', '1003') AND id_integracao_log NOT IN (" +
        accepted[0] + ", " + accepted[1] + ", " + accepted[2] + ")");
    // The count is taken before the run, while these entries are still pending. It should be at
    // least 1 because of the earlier entry of order 1002; with 0 the text compared below would
    // prove nothing about settling.
    ASSERT_NE(settled, "0");
    const std::set<std::string> marked{accepted[0], accepted[1], accepted[2], failed[0], failed[1]};
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        // Position 4 is "Mês Atual", and every situation is listed, so that the rows can still be
        // found once their situation has changed.
        w.RbSituacaoTodos->setChecked(true);
        search(w);
        for (const std::string& id : marked) {
            ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(id)}));
            // The mark goes through the grid's model as a check state, the way a tick in the box
            // would, rather than straight into the data set.
            w.grid_log->model()->setData(w.grid_log->masterIndex(w.Q_Log.recNo() - 1, 0), Qt::Checked,
                                         Qt::CheckStateRole);
        }
        codeClick(w.b_Executar);

        EXPECT_THAT(script.shownTexts(), Contains("Execução das integrações concluida."));
        ASSERT_TRUE(w.pnlReenvio->isVisible());
        // The three accepted entries are left out of the settled count by the query's NOT IN, so
        // no entry is counted twice.
        EXPECT_EQ(w.lblReenvio->text().toStdString(),
                  "Reenviados e aceitos: 3  ·  Falharam: 2  ·  "
                  "Outras pendências resolvidas por eles: " +
                      settled);
        for (const std::string& id : accepted)
            EXPECT_EQ(outcomeColumn(w, id), "Aceito") << id;
        // Only the prefix is fixed; the error text after it may vary.
        for (const std::string& id : failed)
            EXPECT_THAT(outcomeColumn(w, id), StartsWith("Falhou: ")) << id;
        // This entry is settled by the success of its order's other entry, but it was not sent
        // itself, so its own outcome stays blank.
        EXPECT_EQ(outcomeColumn(w, earlier), "") << "not sent again";
        codeClick(w.b_CopiarReenvio);
        // The copied text puts each count on a line of its own and then names the failures by id,
        // beginning with the "OC-1001" entry.
        EXPECT_THAT(
            platform::ui::clipboardText(),
            StartsWith("Reenviados e aceitos: 3\nFalharam: 2\nOutras pendências resolvidas por eles: " +
                       settled + "\nId " + failed[0] + ": "));

        w.resize(1366, 768);
        w.grid_log->scrollTo(
            w.grid_log->masterIndex(0, w.view_log->columnIndex("view_logRESULTADO_REENVIO")));
        // English comes last on purpose: the label checked after the loop is read in the language
        // the loop ends with.
        for (const auto& [language, name] : {std::pair(1, "pt"), std::pair(2, "es"), std::pair(3, "en")}) {
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
            QApplication::processEvents();
            screenshot(w, QString("%1-F_ConsoleIntegracaoDetalheLog-resend-outcome").arg(name));
        }
        EXPECT_THAT(w.lblReenvio->text().toStdString(), StartsWith("Sent again and accepted: 3"));
        // The dispatcher belongs to the shared data module, so Portuguese is put back before
        // anything else compares texts.
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);

        // The user's next search leaves the outcome behind.
        search(w);
        EXPECT_FALSE(w.pnlReenvio->isVisible());
        EXPECT_FALSE(w.view_log->columnByName("view_logRESULTADO_REENVIO")->visible);
    });
}

TEST_F(LogViewerResend, FindsATextInsideTheDocumentsAndMarksItInTheDocumentWindow) {
    const std::string found = entry({.resource = 1, .document = R"({"lote":"Lote 4001-B","gta":"GTA-77"})"});
    entry({.resource = 1, .document = R"({"lote":"Lote 4002","gta":"GTA-78"})"});
    // The sent document is empty, so this entry can be found only through its answer, where the
    // lot is written in lower case.
    const std::string inTheAnswer =
        entry({.resource = 1, .document = "{}", .answer = R"({"erro":"lote 4001-b recusado"})"});
    // Starts false and is set only from the document window's callback, so the final check also
    // fails if that window never opens.
    bool marked = false;
    onJson = [&](TF_ConsoleIntegracaoDetalheLogJson& json) {
        marked = !json.Memo1->matches().empty();
        json.resize(900, 500);
        screenshot(json, "pt-F_ConsoleIntegracaoDetalheLogJson-text-found");
    };
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        w.RbSituacaoTodos->setChecked(true);
        w.edtTexto->setText("4001");
        codeClick(w.b_LocalizarTexto);
        // "4001" is in the first entry's document and the third one's answer, newest first; lot
        // 4002 stays out.
        EXPECT_THAT(listedIds(w.Q_Log), ::testing::ElementsAre(inTheAnswer, found));
        EXPECT_THAT(w.lblLimite->text().toStdString(), HasSubstr("Texto \"4001\" nos arquivos do período."));
        // The first entry holds "Lote 4001-B" and the answer "lote 4001-b"; both must match the
        // lower-case text.
        w.edtTexto->setText("lote 4001-b");
        codeClick(w.b_LocalizarTexto);
        EXPECT_THAT(listedIds(w.Q_Log), ::testing::ElementsAre(inTheAnswer, found)) << "in any case";
        w.resize(1366, 768);
        for (const auto& [language, name] : {std::pair(1, "pt"), std::pair(2, "es"), std::pair(3, "en")}) {
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
            screenshot(w, QString("%1-F_ConsoleIntegracaoDetalheLog-text-search").arg(name));
        }
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(found)}));
        // Runs on the record just located while the search text is still in its box, which gives
        // the document window something to mark.
        w.view_logJSON_ENVIOPropertiesInitPopup();

        // Two characters, one short of the minimum the message names.
        w.edtTexto->setText("40");
        codeClick(w.b_LocalizarTexto);
        EXPECT_THAT(script.shownTexts(), Contains("É necessário informar ao menos 3 caracteres do texto."));
    });
    EXPECT_TRUE(marked) << "the text found is marked in the document";
}

}  // namespace
