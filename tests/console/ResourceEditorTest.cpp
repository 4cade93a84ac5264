/*
 * Drives the resource editor from the console window the way a user would, by typing, clicking and
 * pressing keys, and checks widgets, dataset fields and stored rows. The editor opens as a modal
 * window, so each test first registers a callback through withEditor or script.onModal and only
 * then clicks B_Novo or B_Altera. The callback does its work while the editor is open. What
 * follows the click looks at what is left afterwards, such as collected errors or rows read
 * through asOwner.
 */
#include <QTest>

#include "framework/C_PesquisaGlobal2.h"
#include "tests/console/ConsoleWindowTest.h"

using namespace platform::ui;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// kravo_operador administers QUILLORYAPI (1) and only sees QUILLORY-API (2).
class ResourceEditor : public ConsoleWindowTest {
  protected:
    ResourceEditor() : ConsoleWindowTest("kravo_operador") {}
};

}  // namespace

TEST_F(ResourceEditor, TheApiKeyCountsOnlyWhenItNamesAnApiTheUserAdministers) {
    struct Case {
        const char* typed;
        const char* name;
        const char* key;
    };
    // The cases share one editor, so order matters: "2" comes right after the accepted "1" and
    // shows that the earlier key and name are cleared. The last case leaves the API empty, which
    // the refused save below depends on.
    const Case cases[] = {
        {"1", "QUILLORYAPI", "1"},
        {"2", "", ""},   // seen, not administered
        {"3", "", ""},   // another user's API
        {"99", "", ""},  // no such API
        {"", "", ""},
    };
    TF_ConsoleIntegracao& console = openConsole();
    withEditor([&](TF_ConsoleIntegracaoDetalhe& editor) {
        for (const Case& c : cases) {
            type(editor.DBE_API, c.typed);
            // Moves focus out of DBE_API, so the checks read the state after the field has been
            // left.
            editor.DBE_Recurso->setFocus();
            EXPECT_EQ(editor.DBT_API->text().toStdString(), c.name) << c.typed;
            EXPECT_EQ(editor.DBE_API->text().toStdString(), c.key) << c.typed;
            EXPECT_EQ(console.MainTable.fieldByName("ID_INTEGRACAO_API").asString(), c.key) << c.typed;
        }
        type(editor.DBE_Recurso, "Abate");
        type(editor.DBE_StoredProcedure, "/abate");
        userClick(editor.B_Grava);
        EXPECT_EQ(script.shownTexts().back(), "A API de integração deve ser informada!");
        script.answer(ModalResult::No);
    });
    userClick(console.B_Novo);
    EXPECT_THAT(errors, IsEmpty());
    // Read after the refused save: a stored "Abate" row would raise this count.
    EXPECT_EQ(asOwner("select count(*) from kravo_mat.integracao_recurso"), "9");
}

TEST_F(ResourceEditor, FieldsFollowTheTabOrderAndEnterMovesOn) {
    TF_ConsoleIntegracao& console = openConsole();
    withEditor([](TF_ConsoleIntegracaoDetalhe& editor) {
        EXPECT_EQ(editor.activeControl(), editor.DBE_API);
        std::vector<std::string> order;
        // The focus chain is a ring that also holds widgets Tab skips, hence the policy test. With
        // fewer than 13 tab stops the walk would wrap round and repeat names, failing the
        // comparison. The 13 must change together with the list below.
        for (QWidget* w = editor.DBE_API; order.size() < 13; w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus)
                order.push_back(w->objectName().toStdString());
        }
        EXPECT_THAT(order,
                    ElementsAre("DBE_API", "DBE_Recurso", "DBC_Consumo", "DBC_Metodo", "DBE_StoredProcedure",
                                "DBE_Frequencia", "DBE_Ponteiro", "B_Novo", "B_Grava", "B_Sair", "cb_resolve",
                                "cbCargaInicial", "cxGravarLogSubItem"));
    });
    userClick(console.B_Novo);
}

TEST_F(ResourceEditor, TheWindowIs680By326WithTheToolStripAndEveryControlInside) {
    TF_ConsoleIntegracao& console = openConsole();
    withEditor([](TF_ConsoleIntegracaoDetalhe& editor) {
        // Handles pending show and layout events first, so the sizes and positions read below are
        // settled.
        QApplication::processEvents();
        EXPECT_EQ(editor.size(), QSize(680, 326));
        EXPECT_LE(editor.minimumSizeHint().height(), 326);
        QWidget* area = editor.findChild<QWidget*>("ClientArea");
        // A failed ASSERT leaves only this lambda, before the null pointer is used; the test body
        // carries on.
        ASSERT_TRUE(area);
        for (QWidget* control : area->findChildren<QWidget*>()) {
            // findChildren also returns nested widgets, so only visible direct children of the
            // area are measured.
            if (!control->isVisible() || control->parentWidget() != area)
                continue;
            // Positions are relative to the parent, so they are mapped to the editor: a control at
            // (10, 20) in an area placed at (0, 40) is checked at (10, 60).
            const QRect inWindow(control->mapTo(&editor, QPoint(0, 0)), control->size());
            EXPECT_TRUE(editor.rect().contains(inWindow)) << control->objectName().toStdString();
        }
        screenshot(editor, "resource-editor");
    });
    userClick(console.B_Novo);
}

TEST_F(ResourceEditor, ANewResourceOfTheAdministeredApiIsSavedAsRest) {
    TF_ConsoleIntegracao& console = openConsole();
    withEditor([](TF_ConsoleIntegracaoDetalhe& editor) {
        type(editor.DBE_API, "1");
        type(editor.DBE_Recurso, "Romaneio");
        // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is
        // raised by hand with the chosen index.
        emit editor.DBC_Consumo->activated(1);  // REST
        emit editor.DBC_Metodo->activated(1);   // Sob Demanda
        type(editor.DBE_StoredProcedure, "/romaneio");
        userClick(editor.B_Grava);
    });
    userClick(console.B_Novo);
    EXPECT_THAT(errors, IsEmpty());
    // Joining with NULL gives NULL in SQL, so a missing id_job is turned into "-". "RD|-"
    // therefore reads as R from forma_consumo, D from metodo and no job.
    EXPECT_EQ(asOwner("select forma_consumo || metodo || '|' || coalesce(id_job::text, '-') from "
                      "kravo_mat.integracao_recurso where nome_recurso = 'Romaneio'"),
              "RD|-");
    EXPECT_EQ(asOwner("select count(*) from dba_jobs"), "2");
}

TEST_F(ResourceEditor, TheFrequencyIsTypedAndShownWithTheDecimalComma) {
    TF_ConsoleIntegracao& console = openConsole();
    withEditor([](TF_ConsoleIntegracaoDetalhe& editor) {
        type(editor.DBE_API, "1");
        type(editor.DBE_Recurso, "Romaneio");
        emit editor.DBC_Consumo->activated(1);  // REST
        emit editor.DBC_Metodo->activated(1);   // Sob Demanda
        type(editor.DBE_StoredProcedure, "/romaneio");
        type(editor.DBE_Frequencia, "2,5");
        userClick(editor.B_Grava);
    });
    userClick(console.B_Novo);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(asOwner("select frequencia from kravo_mat.integracao_recurso where nome_recurso = 'Romaneio'"),
              "2.5");

    // Puts the dataset on the saved row so that B_Altera opens that one; if it is not found, the
    // test stops here.
    ASSERT_TRUE(console.MainTable.locate("NOME_RECURSO", {std::string("Romaneio")}));
    withEditor([](TF_ConsoleIntegracaoDetalhe& editor) {
        EXPECT_EQ(editor.DBE_Frequencia->text(), "2,5");
        type(editor.DBE_Frequencia, "3.25");  // a point is still taken
        userClick(editor.B_Grava);
    });
    userClick(console.B_Altera);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(asOwner("select frequencia from kravo_mat.integracao_recurso where nome_recurso = 'Romaneio'"),
              "3.25");
}

TEST_F(ResourceEditor, F3AndTheButtonSearchTheAdministeredApisAndFillKeyAndName) {
    TF_ConsoleIntegracao& console = openConsole();
    std::vector<std::string> searched;
    // Runs for the editor and again, nested inside that first call, for each search window the
    // editor opens.
    script.onModal = [&](Form& window) {
        if (&window == F_PesquisaGlobal2) {
            TF_PesquisaGlobal2& search = *F_PesquisaGlobal2;
            // Compared character for character after the literals are joined, so every run of
            // blanks counts.
            EXPECT_EQ(
                search.Query.sql()[1],
                " SELECT a.id_integracao_api \"Código\", a.nome \"API\"    FROM kravo_mat.integracao_api a, "
                "                       kravo_mat.Integracao_Usuario u               where "
                "a.Id_Integracao_Api = "
                "u.Id_Integracao_api      and u.admin = 1    and u.Username = user");
            std::vector<std::string> apis;
            for (int row = 0; row < search.Query.recordCount(); ++row)
                apis.push_back(
                    search.Query.rowValue(row, search.Query.fieldByName("API").index()).toString());
            searched.push_back(search.ComboBox1->currentText().toStdString() + " " +
                               search.ComboBox2->currentText().toStdString() + ": " + apis.at(0) + " of " +
                               std::to_string(apis.size()));
            // The entry is already added, so the size is 1 in the first search, which is accepted,
            // and 2 in the second, which is cancelled.
            userClick(searched.size() == 1 ? search.B_OK : search.B_Cancela);
            return;
        }
        TF_ConsoleIntegracaoDetalhe& editor = *F_ConsoleIntegracaoDetalhe;
        editor.DBE_API->setFocus();
        // The search opens and closes within this key press, so the next lines already see the
        // chosen API.
        QTest::keyClick(editor.DBE_API, Qt::Key_F3);
        EXPECT_EQ(editor.DBE_API->text(), "1");
        EXPECT_EQ(editor.DBT_API->text(), "QUILLORYAPI");
        EXPECT_EQ(editor.activeControl(), editor.DBE_API);

        userClick(editor.b_api);  // cancelled: nothing changes
        EXPECT_EQ(editor.DBE_API->text(), "1");
        EXPECT_EQ(editor.DBT_API->text(), "QUILLORYAPI");
        // Set before closeForm, so a question raised while closing finds its answer ready.
        script.answer(ModalResult::No);
        editor.closeForm();
    };
    userClick(console.B_Novo);
    EXPECT_THAT(script.modalWindows,
                ElementsAre("F_ConsoleIntegracaoDetalhe", "F_PesquisaGlobal2", "F_PesquisaGlobal2"));
    EXPECT_THAT(searched, ElementsAre("API Iniciado: QUILLORYAPI of 1", "API Iniciado: QUILLORYAPI of 1"));
    EXPECT_THAT(errors, IsEmpty());
}
