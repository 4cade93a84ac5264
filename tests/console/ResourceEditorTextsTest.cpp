/*
 * Opens the modal editor on four existing resources in turn and compares its text boxes with the
 * stored values. Two rows are rewritten beforehand, so that one holds a fractional frequency and a
 * pointer full of points, and another a target with points.
 */
#include "tests/console/ConsoleWindowTest.h"

using ::testing::IsEmpty;

namespace {

using ResourceEditorTexts = ConsoleWindowTest;

}  // namespace

// Only numbers take the decimal comma: a target, a suffix or a pointer keeps its points.
TEST_F(ResourceEditorTexts, EachBoxShowsItsFieldAsStoredAndOnlyNumbersWithTheDecimalComma) {
    execAsOwner(
        "UPDATE kravo_mat.integracao_recurso SET frequencia = 2.5, ponteiro_integracao = '1.234.567' "
        "WHERE id_integracao_recurso = 7");
    execAsOwner(
        "UPDATE kravo_mat.integracao_recurso SET stored_procedure = '/v1.2/abates' "
        "WHERE id_integracao_recurso = 2");
    // Guards the premise: had storage changed the points, the comparison in the editor would prove
    // nothing.
    ASSERT_EQ(resource(7, "ponteiro_integracao"), "1.234.567");
    // 2.5 is the one fractional frequency, so it alone shows a comma, while 15 and 0 stay bare.
    const struct {
        int resource;
        const char* target;
        const char* frequency;
        const char* api;
    } cases[] = {
        {5, "KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES", "15", "3"},
        {7, "KRAVO_MAT.PKG_INTEG_SIF.ENVIAR_ABATES", "2,5", "3"},
        {9, "NotaFiscalService.Enviar", "0", "4"},
        {2, "/v1.2/abates", "0", "1"},
    };
    TF_ConsoleIntegracao& console = openConsole();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resource);
        selectResource(c.resource);
        // The expectations sit in the callback, so without this flag a click that opened no editor
        // would check nothing and still pass.
        bool opened = false;
        withEditor([&](TF_ConsoleIntegracaoDetalhe& editor) {
            opened = true;
            EXPECT_EQ(editor.DBE_StoredProcedure->text().toStdString(), c.target);
            EXPECT_EQ(editor.DBE_Frequencia->text().toStdString(), c.frequency);
            // Resource 5's job moves its pointer on as it runs, during the test too.
            EXPECT_EQ(editor.DBE_Ponteiro->text().toStdString(),
                      resource(c.resource, "coalesce(ponteiro_integracao, '')"));
            EXPECT_EQ(editor.DBE_API->text().toStdString(), c.api);
        });
        userClick(console.B_Altera);
        EXPECT_TRUE(opened);
    }
    EXPECT_THAT(errors, IsEmpty());
}
