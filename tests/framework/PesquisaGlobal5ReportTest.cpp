/*
 * Covers a search dialog that takes its input from parametrosPesquisa and hands back an optional
 * list of strings. A test fills those settings, sets script.onModal if a window is expected, and
 * calls Open; the handler ends by confirming or cancelling. With multiple selection on, the first
 * query field holds each row's mark, and OK returns one value for each ticked row. Open resets the
 * query text and the selection mode, so they must be filled in again before the next call.
 */
#include "framework/C_PesquisaGlobal5Report.h"
#include "tests/framework/SearchDialogTest.h"

#include <map>

using namespace platform::ui;
using ::testing::ElementsAre;
using ::testing::Optional;

namespace {

class PesquisaGlobal5Report : public SearchDialogTest {
  protected:
    TF_PesquisaGlobal5Report& dlg = *F_PesquisaGlobal5Report;
    // Rows count from 0 here, but record numbers from 1. The call leaves the dataset on the row it
    // changed, so a test that cares about the current record must set it again.
    void setMark(int row, int value) {
        dlg.Query.setRecNo(row + 1);
        dlg.Query.edit();
        dlg.Query.fieldByName("SEL").setValue(value);
        dlg.Query.post();
    }
    std::vector<std::string> marks() { return columnValues(dlg.Query, 0); }
};

}  // namespace

TEST_F(PesquisaGlobal5Report, TickedRowsReturnTheirResultFieldInRowOrder) {
    dlg.parametrosPesquisa.Sql =
        "select 0 sel, id_integracao_api, nome from kravo_mat.integracao_api where id_integracao_api <= 3 "
        "order by 2";
    dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
    script.onModal = [&](Form&) {
        EXPECT_TRUE(dlg.pnlMultiplasSelecao->isVisible());
        EXPECT_FALSE(dlg.pnlAtivo->isVisible());
        EXPECT_FALSE(dlg.cxGrid1DBTableView1->isColumnHidden(0));
        EXPECT_FALSE(dlg.cxGrid1DBTableView1->isColumnHidden(2));
        EXPECT_TRUE(dlg.cxGrid1DBTableView1->isColumnHidden(3));
        EXPECT_THAT(comboItems(*dlg.ComboBox1), ElementsAre("ID_INTEGRACAO_API", "NOME"));
        EXPECT_EQ(dlg.ComboBox1->currentText(), "NOME");
        EXPECT_EQ(dlg.ComboBox2->currentText(), "Contendo");
        // Starting on record 2 lets the check below show that marking all rows comes back to the
        // row that was current.
        dlg.Query.setRecNo(2);
        click(dlg.b_SelecionarTodos);
        EXPECT_THAT(marks(), ElementsAre("1", "1", "1"));
        EXPECT_EQ(dlg.Query.recNo(), 2);
        click(dlg.b_InverterSelecao);
        EXPECT_THAT(marks(), ElementsAre("0", "0", "0"));
        setMark(0, 1);
        click(dlg.b_DesmarcarTodos);
        EXPECT_THAT(marks(), ElementsAre("0", "0", "0"));
        setMark(0, 1);
        // The ticked rows 0 and 2 have the ids 1 and 3; the result holds that id field, not the
        // mark.
        setMark(2, 1);
        screenshot(dlg, "search-dialog-report");
        click(dlg.B_OK);
    };
    EXPECT_THAT(dlg.Open(), Optional(ElementsAre("1", "3")));
    EXPECT_EQ(dlg.parametrosPesquisa.Sql, "");
    EXPECT_FALSE(dlg.parametrosPesquisa.utilizaMultiplasSelecao);
    EXPECT_EQ(testkit::scalar(host.get(), "select count(*) from kravo_mat.integracao_api"), "4");
}

TEST_F(PesquisaGlobal5Report, TheCurrentRowsCheckBoxCellIsClassicBlueWithAVisibleTick) {
    dlg.parametrosPesquisa.Sql =
        "select 0 sel, id_integracao_api, nome from kravo_mat.integracao_api where id_integracao_api <= 3 "
        "order by 2";
    dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
    // Counts nearly black pixels. The row's blue, 10, 36, 106, has lightness (106 + 10) / 2 = 58,
    // above the limit of 30, so the background isn't counted. The bottom and right of a QRect lie
    // inside it, hence <=.
    const auto darkPixels = [](const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += QColor(image.pixel(x, y)).lightness() < 30 ? 1 : 0;  // darker than the blue
        return count;
    };
    script.onModal = [&](Form&) {
        auto& grid = *dlg.cxGrid1DBTableView1;
        setMark(1, 1);
        std::map<bool, int> tickPixels;
        // Each row is made current in turn, row 1 ticked and row 0 not, so a tick and an empty box
        // are compared on the same blue.
        for (int row : {1, 0}) {
            SCOPED_TRACE(row);
            dlg.Query.setRecNo(row + 1);
            grid.setCurrentIndex(grid.model()->index(row, 0));
            QApplication::processEvents();
            const QImage shown = grid.viewport()->grab().toImage();
            const QRect cell = grid.visualRect(grid.model()->index(row, 0));
            EXPECT_EQ(QColor(shown.pixel(cell.left() + 2, cell.top() + 2)), QColor(10, 36, 106));
            tickPixels[row == 1] = darkPixels(shown, cell);
        }
        screenshot(grid, "search-dialog-report-current-check");
        EXPECT_GT(tickPixels[true], tickPixels[false] + 8) << "a tick stands out from an empty box";
        click(dlg.B_Cancela);
    };
    EXPECT_EQ(dlg.Open(), std::nullopt);
}

// The single row comes back whole, mark field included, so the result has another shape than the
// one value per row of a ticked selection.
TEST_F(PesquisaGlobal5Report, AOneRowResultReturnsEveryFieldWithoutAWindow) {
    dlg.parametrosPesquisa.Sql =
        "select 0 sel, id_integracao_api, nome from kravo_mat.integracao_api where id_integracao_api = 1";
    dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
    EXPECT_THAT(dlg.Open(), Optional(ElementsAre("0", "1", "QUILLORYAPI")));
    EXPECT_TRUE(script.modalWindows.empty());
}

TEST_F(PesquisaGlobal5Report, AQueryWiderThanTheViewReturnsNothingAndShowsNoWindow) {
    const struct {
        bool multiple;
        int fields;
    } cases[] = {{false, 11}, {true, 12}};
    for (const auto& c : cases) {
        std::string sql = "select 0 sel";
        // Numbers the columns from 2 because sel is the first: 11 fields are sel and c2 to c11.
        // The case with a mark column is one field wider.
        for (int i = 2; i <= c.fields; ++i)
            sql += ", " + std::to_string(i) + " c" + std::to_string(i);
        dlg.parametrosPesquisa.Sql = sql + " from dual";
        dlg.parametrosPesquisa.utilizaMultiplasSelecao = c.multiple;
        EXPECT_EQ(dlg.Open(), std::nullopt);
        EXPECT_FALSE(dlg.parametrosPesquisa.utilizaMultiplasSelecao);
    }
    EXPECT_TRUE(script.modalWindows.empty());
}

TEST_F(PesquisaGlobal5Report, TheActiveFlagPanelFiltersAndPaintsInactiveRows) {
    dlg.parametrosPesquisa.Sql =
        "select id_integracao_api, nome, case when id_integracao_api = 2 then 0 else 1 end ativo "
        "from kravo_mat.integracao_api order by 1";
    dlg.parametrosPesquisa.DefaultField = 1;
    script.onModal = [&](Form&) {
        EXPECT_TRUE(dlg.pnlAtivo->isVisible());
        EXPECT_THAT(comboItems(*dlg.ComboBox1), ElementsAre("ID_INTEGRACAO_API", "NOME"));
        // The query makes interface 2 inactive, and only active rows are listed at first, so 2 is
        // missing until chkInativos is ticked.
        EXPECT_THAT(columnValues(dlg.Query, 0), ElementsAre("1", "3", "4"));
        click(dlg.chkInativos);
        EXPECT_THAT(columnValues(dlg.Query, 0), ElementsAre("1", "2", "3", "4"));
        const QueryModel& model = *dlg.cxGrid1DBTableView1->model();
        EXPECT_EQ(model.cellStyle(0, 1).background, QColor(10, 36, 106));
        EXPECT_EQ(model.cellStyle(1, 1).text, QColor(Qt::red));
        EXPECT_EQ(model.cellStyle(2, 1).text, QColor(Qt::black));
        click(dlg.chkInativos);
        // Only chkAtivos is still ticked at this point. Clearing it would leave no situation
        // chosen, so the dialog shows a message, keeps its rows and stays open.
        click(dlg.chkAtivos);
        EXPECT_EQ(script.shownTexts().back(), "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
        EXPECT_THAT(columnValues(dlg.Query, 0), ElementsAre("1", "3", "4"));
        EXPECT_TRUE(dlg.isShowingModal());
        click(dlg.B_Cancela);
    };
    EXPECT_EQ(dlg.Open(), std::nullopt);
    EXPECT_EQ(dlg.parametrosPesquisa.nomeCampoAtivo, "");
    EXPECT_TRUE(errors.empty());
}
