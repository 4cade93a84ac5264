/*
 * Plays one user session in a search dialog, from typing a word to returning the chosen row. The
 * query and options are set first; Open then shows the dialog, and the lambda in script.onModal
 * acts while it is open. Its steps build on each other: the last word searched stays in force for
 * the sorts, and the last sort decides which name is confirmed.
 */
#include <QHeaderView>

#include "framework/C_PesquisaGlobal.h"
#include "platform/ui/Application.h"
#include "tests/framework/SearchDialogTest.h"

using namespace platform::ui;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

class PesquisaGlobal : public SearchDialogTest {
  protected:
    TF_PesquisaGlobal& dlg = *F_PesquisaGlobal;
};

}  // namespace

TEST_F(PesquisaGlobal, SearchModesAndASortThatTogglesKeepingTheConditionAndTheWord) {
    dlg.Query.sql().setText(
        "select id_integracao_api \"Código\", nome from kravo_mat.integracao_api\n"
        "where upper(nome) like :WordSearch");
    dlg.ResultField = 2;
    dlg.WordSearch = true;
    script.onModal = [&](Form&) {
        EXPECT_TRUE(dlg.Panel1->isVisible());
        EXPECT_TRUE(dlg.Pesquisar1->isEnabled());
        EXPECT_EQ(dlg.Word_Search->text(), "");

        // The word is trimmed and put in capitals before the wildcards go on. "-api" as an ending
        // finds QUILLORY-API but not QUILLORYAPI, which has no hyphen.
        const struct {
            QRadioButton* mode;
            const char* word;
            const char* parameter;
            size_t rows;
        } modes[] = {
            {dlg.RadioButton1, " soap ", "%SOAP%", 1},
            {dlg.RadioButton3, "-api", "%-API", 1},
            {dlg.RadioButton2, "quillory", "QUILLORY%", 2},
        };
        for (const auto& m : modes) {
            m.mode->setChecked(true);
            dlg.Word_Search->setText(m.word);
            click(dlg.B_Pesquisa);
            EXPECT_EQ(dlg.Query.paramByName("WordSearch").value().toString(), m.parameter);
            EXPECT_EQ(columnValues(dlg.Query, 1).size(), m.rows) << m.word;
        }

        // The third entry repeats the first to show that the direction flips back. Each clause
        // must replace the one before, since the condition has to stand directly in front of a
        // single order by.
        const std::pair<const char*, std::vector<std::string>> sorts[] = {
            {" order by \"NOME\" ASC /* ORDER ASC */", {"QUILLORY-API", "QUILLORYAPI"}},
            {" order by \"NOME\" DESC /* ORDER DESC */", {"QUILLORYAPI", "QUILLORY-API"}},
            {" order by \"NOME\" ASC /* ORDER ASC */", {"QUILLORY-API", "QUILLORYAPI"}},
        };
        for (const auto& [orderBy, names] : sorts) {
            dlg.DBGrid1->horizontalHeader()->sectionClicked(1);
            EXPECT_THAT(dlg.Query.sql().text(),
                        EndsWith(std::string(" where upper(nome) like :WordSearch") + orderBy + "\n"));
            EXPECT_EQ(columnValues(dlg.Query, 1), names);
        }
        EXPECT_EQ(dlg.Query.paramByName("WordSearch").value().toString(), "QUILLORY%");

        const std::string sorted = dlg.Query.sql().text();
        // A sort on an unknown column must put back the working statement and its two rows.
        GridColumn missing{"x", "NAO_EXISTE", "x"};
        EXPECT_THROW(OrdenaColunaGrid(*dlg.DBGrid1, missing), SilentAbort);
        EXPECT_EQ(script.shownTexts().back(), "Erro no filtro!");
        EXPECT_EQ(dlg.Query.sql().text(), sorted);
        EXPECT_EQ(dlg.Query.recordCount(), 2);

        // The last sort was ascending, so row 2 is QUILLORYAPI, the value Open returns for
        // ResultField 2.
        dlg.Query.setRecNo(2);
        press(dlg.DBGrid1, Qt::Key_Return);
    };
    EXPECT_EQ(dlg.Open().toString(), "QUILLORYAPI");
    // Results count columns from 1 and can still be read although the query is closed by now.
    EXPECT_EQ(dlg.GetResults(1).toString(), "1");
    EXPECT_EQ(dlg.GetResults(2).toString(), "QUILLORYAPI");
    EXPECT_FALSE(dlg.Query.active());
    EXPECT_TRUE(errors.empty());
}
