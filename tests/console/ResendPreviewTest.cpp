// The resend preview of a logged exchange: the differences from the sent document, folded to them and
// painted on their lines, what it says when it cannot build the document, and that it sends nothing.
#include <Qsci/qsciscintilla.h>

#include "apiclient/U_QuilloryAPI.h"
#include "sim/PlantApiSimulator.h"
#include "tests/console/LogViewerTest.h"

using platform::ui::Application;
using platform::ui::ReleaseOnExit;
using ::testing::IsEmpty;

namespace {

// A logged weighing document of lot 4000 whose weighings changed after it was sent.
class ResendPreviewTest : public LogViewerTest {
  protected:
    // The simulator stands in for the real service and records what it receives, which is how the
    // tests show that a preview sends nothing.
    ResendPreviewTest() {
        port = simulator.start();
        execAsOwner("UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(port) +
                    "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI'");
    }
    // The entry has no document of its own. Tests that compare documents store one in it later;
    // the failing preview needs only the key.
    std::string weighingsEntry(const std::string& key) {
        return logEntry({.resource = 3,
                         .created = "localtimestamp",
                         .identifier = "enviarPesagensAbate (id_lote_abate)",
                         .key = key,
                         .pending = 1});
    }
    // Gives one difference of each kind: 6103 has its weight changed and an occurrence added, and
    // 6105 loses its terminal. The occurrence of the lot's other weighings is set to null, so the
    // count of three holds only while they had none before.
    void changeWeighings() {
        execAsOwner(
            "UPDATE kravo_pec.carcaca_pesagem SET "
            "peso1 = CASE id_carcaca_pesagem WHEN 6103 THEN 131.75 ELSE peso1 END, "
            "id_ocorrencia_abate = CASE id_carcaca_pesagem WHEN 6103 THEN 4 END, "
            "nome_terminal = CASE id_carcaca_pesagem WHEN 6105 THEN NULL ELSE nome_terminal END "
            "WHERE id_lote_abate = 4000");
    }
    // Where the sent document holds a weighing: the server returns the lot's weighings in no set order.
    static std::string weighingPath(const ResendPreviewWindow& preview, int weighingId) {
        // The index is looked up in the sent document, and the tests use the resulting path on
        // both sides. If the weighing were the third in the list, the path would be
        // carcaca_pesagem[2]. An id that is not found gives a path that no document holds.
        const auto& weighings = preview.sentView->value()->at("carcaca_pesagem");
        for (std::size_t i = 0; i < weighings.size(); ++i)
            if (weighings[i].at("id_carcaca_pesagem") == weighingId)
                return "carcaca_pesagem[" + std::to_string(i) + "]";
        return "(none)";
    }
    // Searches the whole first period and makes the entry with this id the current record, the one
    // the preview button works on. A failed ASSERT here leaves only this function, not the test
    // that called it.
    static void pick(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        choosePeriod(w, 0);
        w.edtHorarioInicial->setText("00:00");
        w.edtHorarioFinal->setText("23:59");
        search(w);
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(id)}));
    }

    sim::PlantApiSimulator simulator{"api", "senha-do-teste"};
    int port = 0;
};

}  // namespace

TEST_F(ResendPreviewTest, ShowsTheDifferencesFromTheSentDocumentFoldedToThem) {
    const std::string id = weighingsEntry("4000");
    std::string logBefore;
    bool displayed = false;
    onPreview = [&](ResendPreviewWindow& preview) {
        displayed = true;
        EXPECT_TRUE(preview.statementLabel->text().contains("o que seria enviado neste momento"));
        EXPECT_TRUE(
            preview.statementLabel->text().contains("os dados podem mudar antes de um reenvio efetivo"));
        // isVisibleTo tells whether the label would be seen once the window is, so the answer does
        // not depend on the window being on screen yet.
        EXPECT_FALSE(preview.failureLabel->isVisibleTo(&preview));
        EXPECT_EQ(preview.summaryLabel->text(), "1 alterado, 1 incluído, 1 removido");
        ASSERT_EQ(preview.differenceList->topLevelItemCount(), 3);
        std::vector<std::string> differenceLines;
        // Column 0 holds the kind of difference and column 1 its path; joined, they make one text
        // to compare. The order of the list is left open.
        for (int i = 0; i < 3; ++i)
            differenceLines.push_back(preview.differenceList->topLevelItem(i)->text(0).toStdString() + " " +
                                      preview.differenceList->topLevelItem(i)->text(1).toStdString());
        const auto& sent = *preview.sentView->outline();
        const auto& current = *preview.currentView->outline();
        const std::string third = weighingPath(preview, 6103);
        const std::string fifth = weighingPath(preview, 6105);
        EXPECT_THAT(differenceLines,
                    testing::UnorderedElementsAre("Alterado " + third + ".peso1",
                                                  "Incluído " + third + ".id_ocorrencia_abate",
                                                  "Removido " + fifth + ".nome_terminal"));
        // Folded to the differences: what holds none is shut, the way to them open.
        for (const auto* view : {preview.sentView, preview.currentView}) {
            // Folding is asked for by line, so each path is first turned into its node and the
            // node into its line, separately for each side.
            const auto& outline = *view->outline();
            EXPECT_TRUE(view->lineFolded(view->lineOfNode(outline.findPath("cnpj"))));
            EXPECT_TRUE(view->lineFolded(view->lineOfNode(outline.findPath("lote_abate"))));
            EXPECT_TRUE(view->lineFolded(view->lineOfNode(outline.findPath("carcaca_pesagem[0]"))));
            EXPECT_FALSE(view->lineFolded(view->lineOfNode(outline.findPath("carcaca_pesagem"))));
            // The weighing that holds a changed and an added value must stay open, and so must the
            // array around it, or the painted lines would be hidden.
            EXPECT_FALSE(view->lineFolded(view->lineOfNode(outline.findPath(third))));
        }
        EXPECT_GE(current.findPath(third + ".id_ocorrencia_abate"), 0);
        // The same path gives a node on the current side and -1 on the sent side, as it should for
        // an added value.
        EXPECT_EQ(sent.findPath(third + ".id_ocorrencia_abate"), -1);
        preview.differenceList->setCurrentItem(preview.differenceList->topLevelItem(0));
        preview.resize(1280, 720);
        screenshot(preview, "resend_preview");
    };
    withViewer(3, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_TRUE(w.b_PreVisualizar->isEnabled()) << "a REST resource";
        // The document as it was sent: built by the same client before the weighings changed.
        const ResendPreview original = w.quilloryAPI->previewResend(std::stod(id));
        // The sent document is stored before the weighings change; stored afterwards it would
        // equal the current one and the list would be empty.
        execAsOwner("UPDATE kravo_mat.integracao_log SET json_envio = '" + original.jsonEnvio +
                    "' WHERE id_integracao_log = " + id);
        changeWeighings();
        // The log is copied after the test's own update and just before the preview, so a
        // difference at the end could only come from the preview.
        logBefore = logContents();
        pick(w, id);
        codeClick(w.b_PreVisualizar);
    });
    EXPECT_TRUE(displayed);
    EXPECT_EQ(logContents(), logBefore) << "nothing logged";
    EXPECT_TRUE(simulator.receivedRequests().empty()) << "nothing sent";
}

TEST_F(ResendPreviewTest, AnUnchangedDocumentIsShownWholeInTheModulesLanguage) {
    const std::string id = weighingsEntry("4000");
    // Portuguese comes last so that the data module is left in language 1 when the loop ends.
    const struct {
        int language;
        const char* exchange;
        const char* summary;
        const char* difference;
    } cases[] = {
        {2, "Registro ",
         "0 modificado(s), 0 añadido(s), 0 eliminado(s): el reenvío enviaría el mismo documento.",
         "Diferencia"},
        {3, "Entry ", "0 changed, 0 added, 0 removed: the resend would send the same document.",
         "Difference"},
        {1, "Registro ", "0 alterados, 0 incluídos, 0 removidos: o reenvio enviaria o mesmo documento.",
         "Diferença"},
    };
    int displayed = 0;
    withViewer(3, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        const ResendPreview original = w.quilloryAPI->previewResend(std::stod(id));
        // Nothing changes after this, so the document built for each preview equals the stored one
        // and the counts are all 0.
        execAsOwner("UPDATE kravo_mat.integracao_log SET json_envio = '" + original.jsonEnvio +
                    "' WHERE id_integracao_log = " + id);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.language);
            // The language is set before the button is clicked, so the preview opens in it and
            // must not take its texts from the one before.
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            // The handler is set anew in each turn because it compares with the texts of that
            // turn's case.
            onPreview = [&](ResendPreviewWindow& preview) {
                ++displayed;
                EXPECT_EQ(preview.summaryLabel->text().toStdString(), c.summary);
                EXPECT_TRUE(preview.exchangeLabel->text().startsWith(c.exchange))
                    << preview.exchangeLabel->text().toStdString();
                EXPECT_EQ(preview.differenceList->headerItem()->text(0).toStdString(), c.difference);
                // Nothing to fold to: both documents stay open, line by line.
                for (const auto* view : {preview.sentView, preview.currentView}) {
                    // These paths are the ones the test with differences expects shut, or open
                    // only because a difference lies below them.
                    const auto& outline = *view->outline();
                    for (const char* path : {"lote_abate", "carcaca_pesagem", "carcaca_pesagem[0]"})
                        EXPECT_FALSE(view->lineFolded(view->lineOfNode(outline.findPath(path)))) << path;
                }
                preview.resize(1280, 720);
                screenshot(preview, QString("resend_preview_unchanged_%1").arg(c.language));
            };
            pick(w, id);
            codeClick(w.b_PreVisualizar);
        }
    });
    // One preview for each language; a click that opened nothing would leave the expectations in
    // the handler unrun.
    EXPECT_EQ(displayed, 3);
}

TEST_F(ResendPreviewTest, AFailingPreviewSaysWhyAndSendsNothing) {
    // The key cannot be read as a lot's number, so building the document fails before there is
    // anything to compare.
    const std::string id = weighingsEntry("lote-4000");
    const std::string logBefore = logContents();
    bool displayed = false;
    onPreview = [&](ResendPreviewWindow& preview) {
        displayed = true;
        EXPECT_TRUE(preview.failureLabel->isVisibleTo(&preview));
        // The reason is in English because it is the conversion's own message, set inside the
        // translated sentence.
        EXPECT_EQ(preview.failureLabel->text().toStdString(),
                  "Não foi possível montar o documento do reenvio: 'lote-4000' is not a valid number\n"
                  "Nada foi enviado.");
        EXPECT_EQ(preview.differenceList->topLevelItemCount(), 0);
        // The notice about what a preview shows stays in place when building fails, while the list
        // of differences is empty.
        EXPECT_TRUE(preview.statementLabel->isVisibleTo(&preview));
        preview.resize(1100, 500);
        screenshot(preview, "resend_preview_failure");
    };
    withViewer(3, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        pick(w, id);
        codeClick(w.b_PreVisualizar);
    });
    EXPECT_TRUE(displayed);
    EXPECT_EQ(logContents(), logBefore);
    // Together with the unchanged log, this shows that the failure neither wrote nor sent
    // anything.
    EXPECT_TRUE(simulator.receivedRequests().empty());
}

TEST_F(LogViewerTest, PreviewIsForRestResourcesOnly) {
    const int r = newResource({.api = 3});  // consumed through a database procedure
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_FALSE(w.b_PreVisualizar->isEnabled());
        // In Qt the ampersand marks the next letter as the button's shortcut and is part of the
        // text read back, so the expected text has it too.
        EXPECT_EQ(w.b_PreVisualizar->text(), "Pré-&visualizar");
    });
}

using ResendPreviewMarks = ResendPreviewTest;

// Most differences are one value on one line: each is painted on both sides where it exists.
TEST_F(ResendPreviewMarks, EveryDifferenceIsPaintedOnItsLineOnTheSidesThatHoldIt) {
    // The window is created directly here, without the log viewer, so the client is the test's
    // own.
    openConsole();
    tQuilloryApi api(DataModule_Library->Database1);
    const std::string id = weighingsEntry("4000");
    // The document as it was sent, then the weighings change: one value changed, one added, one removed.
    const ResendPreview sent = api.previewResend(std::stod(id));
    // The document is used only if the exchange can be built; otherwise an empty or partial text
    // would be stored as sent.
    ASSERT_TRUE(sent.runs);
    execAsOwner("UPDATE kravo_mat.integracao_log SET json_envio = '" + sent.jsonEnvio +
                "' WHERE id_integracao_log = " + id);
    changeWeighings();

    auto& window = Application::instance().createForm<ResendPreviewWindow>();
    ReleaseOnExit release(window);
    window.preview(api, std::stod(id));
    ASSERT_EQ(window.changes().size(), 3u);
    // False both when the path is not in the document and when its line has no marker, so one
    // check covers a value that is absent and one that is unmarked.
    const auto painted = [](const platform::jsonview::JsonDocumentView& view, const std::string& path) {
        const int node = view.outline()->findPath(path);
        return node >= 0 && view.editor()->markersAtLine(view.lineOfNode(node)) != 0;
    };
    // The expected sides are written out for each path and not derived from the kinds the window
    // reports, so a difference given the wrong kind is noticed as well.
    const struct {
        std::string path;
        bool onSent, onCurrent;
    } differences[] = {{weighingPath(window, 6103) + ".peso1", true, true},
                       {weighingPath(window, 6103) + ".id_ocorrencia_abate", false, true},
                       {weighingPath(window, 6105) + ".nome_terminal", true, false}};
    for (const auto& d : differences) {
        SCOPED_TRACE(d.path);
        EXPECT_EQ(painted(*window.sentView, d.path), d.onSent);
        EXPECT_EQ(painted(*window.currentView, d.path), d.onCurrent);
    }
    // What did not change is not painted.
    EXPECT_FALSE(painted(*window.sentView, "cnpj"));
    EXPECT_FALSE(painted(*window.currentView, "carcaca_pesagem[0]"));
    EXPECT_THAT(errors, IsEmpty());
}
