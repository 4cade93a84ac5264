#include "framework/C_PesquisaGlobal5.h"
#include "tests/framework/SearchDialogTest.h"

using namespace platform::ui;
using ::testing::ElementsAre;

namespace {

class PesquisaGlobal5 : public SearchDialogTest {
  protected:
    TF_PesquisaGlobal5& dlg = *F_PesquisaGlobal5;
    // The companies with a ROWID column in front, as the module's queries over tables carry it.
    static constexpr const char* kWithRowid =
        "select cast(e.ctid as varchar(20)) rowid, e.codigo_empresa \"Código\", e.nome_fantasia nome from "
        "kravo_fis.empresa e";
};

}  // namespace

TEST_F(PesquisaGlobal5, RowidIsNeitherOfferedNorShownAndOneRowConfirmsAtOnce) {
    script.onModal = [&](Form&) {
        EXPECT_THAT(comboItems(*dlg.ComboBox1), ElementsAre("Código", "NOME"));
        EXPECT_EQ(dlg.ComboBox1->currentText(), "NOME");  // position 3 of the full list
        EXPECT_EQ(dlg.ComboBox2->currentText(), "Contendo");
        EXPECT_TRUE(dlg.DBGrid1->isColumnHidden(0));
        EXPECT_FALSE(dlg.DBGrid1->isColumnHidden(1));
        EXPECT_THAT(columnValues(dlg.Query, 2), ElementsAre("Vale do Boi", "Vale do Boi TO"));
        EXPECT_FALSE(dlg.B_Localiza->isEnabled());

        dlg.RadioMaiuscula->setChecked(true);
        dlg.Word_Search->setText("vale");
        EXPECT_TRUE(dlg.B_Localiza->isEnabled());
        click(dlg.B_Localiza);  // two rows: the dialog stays open on the first
        EXPECT_TRUE(dlg.isShowingModal());
        EXPECT_EQ(dlg.Query.recNo(), 1);
        EXPECT_TRUE(dlg.DBGrid1->isColumnHidden(0));

        dlg.Word_Search->setText("to");
        press(dlg.Word_Search, Qt::Key_Return);  // one row: confirmed
        EXPECT_FALSE(dlg.isShowingModal());
    };
    EXPECT_EQ(dlg.Open(kWithRowid, 2, 3, 3, pgWordSearch, " NOME ").toString(), "2");
    EXPECT_TRUE(errors.empty());
}
