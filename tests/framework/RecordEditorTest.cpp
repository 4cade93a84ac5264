/*
 * Exercises the record editor against a real database, with a browse window supplying the table it
 * edits. Each test stores the user's actions in script.onModal and then calls an entry method of
 * the editor, which runs them while the window is shown, so the checks after the call see the
 * finished outcome. What was stored is read back with companies(), and the commit hook fills a
 * list that shows how often and in what state a save or deletion was committed. Answers to prompts
 * have to be given to the script before the click that raises them.
 */
#include "tests/framework/WindowTest.h"

using namespace platform::ui;
using platform::db::DataSetState;
using ::testing::ElementsAre;

namespace {

class RecordEditor : public WindowTest {
  protected:
    RecordEditor() {
        browse.showModeless();
        // Notes for each commit whether it was a deletion and whether the transaction was still
        // open when the hook ran.
        editor.OnCommit = [this](bool deletion) {
            commits.push_back({deletion, DataModule_Library->Database1.inTransaction()});
        };
    }
    // This body runs before the members are destroyed, so the editor goes while the data source it
    // is bound to, inside browse, still exists.
    ~RecordEditor() override { Application::instance().destroyForm(&editor); }

    // A click of the user, through the dispatcher (code that clicks a button runs its handler directly).
    static void userClick(SpeedButton* button) { button->QToolButton::click(); }
    // In Qt, setText does not emit textEdited, the signal of a user's typing, so it is emitted by
    // hand after the text is in place.
    void type(DBEdit* edit, const char* text) {
        edit->setFocus();
        edit->setText(text);
        emit edit->textEdited(text);
    }
    // Companies no other table refers to, so that they can be deleted.
    void addCompanies() {
        testkit::exec(host.get(),
                      "insert into kravo_fis.empresa (codigo_empresa, razao_social, uf) values "
                      "(8, 'Oitava', 'MT'), (9, 'Nona', 'MS')");
        // The rows went in through another path than the open table, which has to be read again to
        // hold them.
        browse.MainTable.close();
        browse.MainTable.open();
    }
    // Reads the stored rows instead of the window's table, so unsaved edits do not show. Rows come
    // in code order as code:name:state, with "-" for a null state, as in "5:Quinta:-".
    std::string companies() {
        return asOwner(
            "select string_agg(codigo_empresa || ':' || razao_social || ':' || coalesce(uf, '-'), ' '"
            " order by codigo_empresa) from kravo_fis.empresa");
    }

    // Must stay declared before editor, whose initialiser uses its data source; members are
    // initialised in the order of declaration.
    CompaniesWindow browse;
    CompanyEditor& editor = Application::instance().createForm<CompanyEditor>(browse.DS_MainTable);
    std::vector<std::pair<bool, bool>> commits;  // (delete, inside a transaction)
    static constexpr const char* kBefore =
        "1:Frigorífico Vale do Boi Ltda:SP 2:Frigorífico Vale do Boi Ltda - Filial Araguaína:TO";
};

}  // namespace

TEST_F(RecordEditor, NewRowIsSavedInOneTransactionAndCommitted) {
    script.onModal = [this](Form&) {
        EXPECT_EQ(editor.activeControl(), editor.codeEdit);
        type(editor.codeEdit, "3");
        type(editor.nameEdit, "Frigorífico Serra Azul");
        type(editor.stateEdit, "GO");
        screenshot(editor, "record-editor");
        userClick(editor.B_Grava);
    };
    editor.NovoRegistro(browse.MainTable);
    // Exactly one commit, not a deletion, with the hook called before the transaction ended.
    EXPECT_THAT(commits, ElementsAre(std::pair{false, true}));
    EXPECT_EQ(companies(), std::string(kBefore) + " 3:Frigorífico Serra Azul:GO");
    EXPECT_FALSE(DataModule_Library->Database1.inTransaction());
    EXPECT_FALSE(browse.MainTable.updatesPending());
    EXPECT_TRUE(errors.empty());
}

TEST_F(RecordEditor, ChangeAndViewTheCurrentRow) {
    // The editor works on the current row, so the cursor is moved to company 2 first.
    ASSERT_TRUE(browse.MainTable.locate("codigo_empresa", {2}));
    script.onModal = [this](Form&) {
        type(editor.stateEdit, "PA");
        editor.Grava1->click();
    };
    editor.AlteraRegistro(browse.MainTable);
    EXPECT_EQ(companies(),
              "1:Frigorífico Vale do Boi Ltda:SP 2:Frigorífico Vale do Boi Ltda - Filial Araguaína:PA");

    script.onModal = [this](Form&) {
        EXPECT_FALSE(editor.B_Grava->isEnabled());
        EXPECT_FALSE(editor.Novo1->isEnabled());
        // Viewing must not put the table into an edit state.
        EXPECT_EQ(browse.MainTable.state(), DataSetState::Browse);
        userClick(editor.B_Sair);
    };
    editor.ConsultaRegistro(browse.MainTable);
    // The save controls were off only for the viewing and are given back when it ends.
    EXPECT_TRUE(editor.B_Grava->isEnabled());
    EXPECT_TRUE(editor.Grava1->isEnabled());
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(RecordEditor, ViewingGivesSaveAndNewBackAlsoWhenTheWindowFails) {
    // The exception passes through the editor's own call, which has to restore the controls on
    // that way out too.
    script.onModal = [](Form&) { throw std::runtime_error("the window failed while shown"); };
    EXPECT_THROW(editor.ConsultaRegistro(browse.MainTable), std::runtime_error);
    EXPECT_TRUE(editor.B_Grava->isEnabled());
    EXPECT_TRUE(editor.Grava1->isEnabled());
    EXPECT_TRUE(editor.B_Novo->isEnabled());
    EXPECT_TRUE(editor.Novo1->isEnabled());
}

TEST_F(RecordEditor, DeleteAsksUnlessToldTheAnswer) {
    addCompanies();
    const std::string all = std::string(kBefore) + " 8:Oitava:MT 9:Nona:MS";
    ASSERT_TRUE(browse.MainTable.locate("codigo_empresa", {8}));
    script.answer(ModalResult::No);
    editor.ExcluiRegistro(browse.MainTable, true, 0);
    EXPECT_EQ(companies(), all);
    EXPECT_FALSE(browse.MainTable.updatesPending());
    // With false no prompt appears and the last argument is the answer: 7 keeps the row, 6 below
    // deletes it.
    editor.ExcluiRegistro(browse.MainTable, false, 7);
    EXPECT_EQ(companies(), all);

    script.answer(ModalResult::Yes);
    editor.ExcluiRegistro(browse.MainTable, true, 0);
    EXPECT_EQ(companies(), std::string(kBefore) + " 9:Nona:MS");
    // After company 8 is gone the cursor must stand on 9, because the next call deletes the
    // current row without asking.
    ASSERT_EQ(browse.MainTable.fieldByName("codigo_empresa").asInteger(), 9);
    editor.ExcluiRegistro(browse.MainTable, false, 6);
    EXPECT_EQ(companies(), kBefore);
    // Only the two deletions carried out reached the hook, and only the two calls with true asked.
    EXPECT_THAT(commits, ElementsAre(std::pair{true, true}, std::pair{true, true}));
    EXPECT_THAT(script.shownTexts(), ElementsAre("Deseja excluir registro?", "Deseja excluir registro?"));
}

TEST_F(RecordEditor, ARefusedSaveRollsBackAndKeepsTheRowInEdit) {
    script.onModal = [this](Form&) {
        type(editor.codeEdit, "1");  // the key exists already
        type(editor.nameEdit, "Duplicada");
        userClick(editor.B_Grava);
        // The refusal is reported once, and the window stays open with the typed row still in the
        // table, so that the user can correct it.
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_TRUE(editor.isShowingModal());
        EXPECT_EQ(browse.MainTable.state(), DataSetState::Edit);
        EXPECT_FALSE(DataModule_Library->Database1.inTransaction());
        // The refused row still counts as changed, so leaving raises the prompt; No drops the row.
        script.answer(ModalResult::No);
        userClick(editor.B_Sair);
    };
    editor.NovoRegistro(browse.MainTable);
    EXPECT_EQ(companies(), kBefore);
    EXPECT_FALSE(browse.MainTable.updatesPending());
    EXPECT_TRUE(commits.empty());
}

TEST_F(RecordEditor, TheClosePromptSavesDiscardsOrStays) {
    // Cancel stays, then Yes saves.
    script.onModal = [this](Form&) {
        type(editor.nameEdit, "Vale do Boi Matriz");
        script.answer(ModalResult::Cancel);
        userClick(editor.B_Sair);
        EXPECT_TRUE(editor.isShowingModal());
        EXPECT_EQ(editor.nameEdit->text().toStdString(), "Vale do Boi Matriz");
        script.answer(ModalResult::Yes);
        // Leaves by the other exit control, so both raise the same prompt.
        editor.Sair1->click();
    };
    editor.AlteraRegistro(browse.MainTable);
    EXPECT_EQ(companies(), "1:Vale do Boi Matriz:SP 2:Frigorífico Vale do Boi Ltda - Filial Araguaína:TO");

    // No discards.
    script.onModal = [this](Form&) {
        type(editor.nameEdit, "Descartada");
        script.answer(ModalResult::No);
        userClick(editor.B_Sair);
    };
    editor.AlteraRegistro(browse.MainTable);
    EXPECT_EQ(browse.MainTable.fieldByName("razao_social").asString(), "Vale do Boi Matriz");
    // The script keeps counting over both sessions: Cancel and Yes in the first, No in the second.
    EXPECT_EQ(script.shown().size(), 2u + 1u);
}

TEST_F(RecordEditor, ClosingWithNothingChangedAsksNothing) {
    script.onModal = [this](Form&) { userClick(editor.B_Sair); };
    // A new row left untouched is dropped without a prompt, so the table still holds two rows
    // afterwards.
    editor.NovoRegistro(browse.MainTable);
    editor.AlteraRegistro(browse.MainTable);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(browse.MainTable.recordCount(), 2);
    EXPECT_EQ(browse.MainTable.state(), DataSetState::Browse);
}

TEST_F(RecordEditor, WithoutUpdateRightTheEditorIsReadOnlyUntilTheNextNew) {
    // Only updating is forbidden, yet the controls for new rows are off as well while a row is
    // opened for change.
    restrict(0, 1, 0);
    script.onModal = [this](Form&) {
        EXPECT_FALSE(editor.B_Novo->isEnabled());
        EXPECT_FALSE(editor.B_Grava->isEnabled());
        EXPECT_FALSE(editor.Novo1->isEnabled());
        EXPECT_FALSE(editor.Grava1->isEnabled());
        EXPECT_FALSE(editor.Adiciona1->isEnabled());
        EXPECT_TRUE(editor.B_Sair->isEnabled());
        EXPECT_TRUE(editor.Sair1->isEnabled());
        EXPECT_TRUE(editor.grid->readOnly());
        type(editor.nameEdit, "não será gravado");
        editor.Sair1->click();  // never asks: the user may not update
    };
    editor.AlteraRegistro(browse.MainTable);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(companies(), kBefore);
    EXPECT_EQ(browse.MainTable.state(), DataSetState::Browse);

    // The same editor object is used again, so lifting the restriction must also undo the
    // read-only state left by the first session.
    testkit::exec(host.get(), "delete from kravo.usuario_restricao");
    script.onModal = [this](Form&) {
        EXPECT_TRUE(editor.B_Grava->isEnabled());
        EXPECT_TRUE(editor.Grava1->isEnabled());
        EXPECT_FALSE(editor.grid->readOnly());
        EXPECT_EQ(editor.activeControl(), editor.codeEdit);  // the show handler is back
        userClick(editor.B_Sair);
    };
    editor.NovoRegistro(browse.MainTable);
}

TEST_F(RecordEditor, SaveAndInsertStartsTheNextRowAtTheFirstField) {
    script.onModal = [this](Form&) {
        type(editor.codeEdit, "5");
        type(editor.nameEdit, "Quinta");
        // Saves row 5 and opens an empty one in the same session. Nothing is typed into the
        // second, so leaving it asks nothing.
        userClick(editor.B_Novo);
        EXPECT_EQ(browse.MainTable.state(), DataSetState::Insert);
        EXPECT_EQ(editor.activeControl(), editor.codeEdit);
        userClick(editor.B_Sair);
    };
    editor.NovoRegistro(browse.MainTable);
    EXPECT_EQ(companies(), std::string(kBefore) + " 5:Quinta:-");

    // Now only inserting is forbidden: the row may be opened for change, but no new one started
    // from it.
    restrict(1, 0, 0);
    script.onModal = [this](Form&) {
        EXPECT_FALSE(editor.B_Novo->isEnabled());
        EXPECT_FALSE(editor.Novo1->isEnabled());
        userClick(editor.B_Sair);
    };
    editor.AlteraRegistro(browse.MainTable);
}
