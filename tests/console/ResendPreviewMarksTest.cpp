/*
 * Checks that the resend preview marks each difference on the line that holds it. The test logs an
 * exchange for lot 4000, lets the API client build its document and stores that as the one sent,
 * then changes the weighings in the database and opens the preview directly on a client, without
 * the log viewer. The order is essential: the stored document has to be built before the data
 * change, or there would be nothing to compare.
 */
#include <Qsci/qsciscintilla.h>

#include "apiclient/U_QuilloryAPI.h"
#include "console/ResendPreviewWindow.h"
#include "tests/console/ConsoleWindowTest.h"

using platform::ui::Application;
using platform::ui::ReleaseOnExit;
using ::testing::IsEmpty;

namespace {

using ResendPreviewMarks = ConsoleWindowTest;

}  // namespace

// Most differences are one value on one line: each is painted on both sides where it exists.
TEST_F(ResendPreviewMarks, EveryDifferenceIsPaintedOnItsLineOnTheSidesThatHoldIt) {
    openConsole();
    tQuilloryApi api(DataModule_Library->Database1);
    const std::string id = asOwner(
        "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave_caracter, "
        "situacao, "
        "resolve_integracao, data_criacao_log) VALUES (3, 'enviarPesagensAbate (id_lote_abate)', '4000', "
        "'ERRO', 1, "
        "localtimestamp) RETURNING id_integracao_log");
    // The document as it was sent, then the weighings change: one value changed, one added, one removed.
    const ResendPreview sent = api.previewResend(std::stod(id));
    ASSERT_TRUE(sent.runs);
    // The new entry has no document yet. The one just built is stored in it, so that the
    // differences found later come from the update below alone.
    execAsOwner("UPDATE kravo_mat.integracao_log SET json_envio = '" + sent.jsonEnvio +
                "' WHERE id_integracao_log = " + id);
    // Weighing 6103 gets another weight and an occurrence, and 6105 loses its terminal. The CASE
    // without ELSE empties the occurrence of the lot's other weighings.
    execAsOwner(
        "UPDATE kravo_pec.carcaca_pesagem SET "
        "peso1 = CASE id_carcaca_pesagem WHEN 6103 THEN 131.75 ELSE peso1 END, "
        "id_ocorrencia_abate = CASE id_carcaca_pesagem WHEN 6103 THEN 4 END, "
        "nome_terminal = CASE id_carcaca_pesagem WHEN 6105 THEN NULL ELSE nome_terminal END "
        "WHERE id_lote_abate = 4000");

    auto& window = Application::instance().createForm<ResendPreviewWindow>();
    ReleaseOnExit release(window);
    window.preview(api, std::stod(id));
    ASSERT_EQ(window.changes().size(), 3u);
    // A path the document does not hold gives a negative node and counts as not painted. The
    // editor returns the markers of a line as a bit mask, so any value but 0 means painted.
    const auto painted = [](const platform::jsonview::JsonDocumentView& view, const std::string& path) {
        const int node = view.outline()->findPath(path);
        return node >= 0 && view.editor()->markersAtLine(view.lineOfNode(node)) != 0;
    };
    for (const platform::json::JsonChange& change : window.changes()) {
        SCOPED_TRACE(change.path);
        // An added value has no line in the sent document and a removed one has none in the
        // current document; a changed value is in both.
        EXPECT_EQ(painted(*window.sentView, change.path), change.kind != platform::json::ChangeKind::Added);
        EXPECT_EQ(painted(*window.currentView, change.path),
                  change.kind != platform::json::ChangeKind::Removed);
    }
    // What did not change is not painted.
    EXPECT_FALSE(painted(*window.sentView, "cnpj"));
    EXPECT_FALSE(painted(*window.currentView, "carcaca_pesagem[0]"));
    EXPECT_THAT(errors, IsEmpty());
}
