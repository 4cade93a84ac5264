/*
 * Drives a browse window over companies through its own widgets and checks which commands are
 * enabled, how windows are sized and placed, where Enter moves, and how clicks on column titles
 * rewrite the query text. The fixture owns the window and shows it modelessly. Restrictions,
 * button states and query texts that the showing has to respect are set before show(); the tests
 * then read buttons, menu items and SQL lines.
 */
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>

#include "tests/framework/WindowTest.h"

using namespace platform::ui;
using ::testing::ElementsAre;

namespace {

class BrowseWindow : public WindowTest {
  protected:
    // Shows the window modelessly, as the console does, and keeps it for the test.
    CompaniesWindow& show() {
        window.showModeless();
        return window;
    }
    // The order is New, Edit, Delete, Print, the same as in menuEnabled, so that the two vectors
    // can be compared directly.
    static std::vector<bool> enabled(CompaniesWindow& w) {
        return {w.B_Novo->isEnabled(), w.B_Altera->isEnabled(), w.B_Exclui->isEnabled(),
                w.B_Print->isEnabled()};
    }
    static std::vector<bool> menuEnabled(CompaniesWindow& w) {
        return {w.Novo1->isEnabled(), w.Altera1->isEnabled(), w.Exclui1->isEnabled(),
                w.Imprime1->isEnabled()};
    }
    // The query must have at least n lines, otherwise the range would begin before the first one.
    std::vector<std::string> lastLines(int n) {
        const auto& lines = window.MainTable.sql().lines();
        return {lines.end() - n, lines.end()};
    }

    // As a member of the fixture, the window is built after the WindowTest base and destroyed
    // before it.
    CompaniesWindow window;
};

}  // namespace

TEST_F(BrowseWindow, RestrictionsAndRowsEnableTheCommands) {
    // The arguments are the restrictions on insert, update and delete, in that order.
    restrict(1, 0, 1);
    show();
    EXPECT_TRUE(window.insertRestricted());
    EXPECT_FALSE(window.updateRestricted());
    EXPECT_TRUE(window.deleteRestricted());
    EXPECT_THAT(enabled(window), ElementsAre(false, true, false, true));
    EXPECT_EQ(menuEnabled(window), enabled(window));
    screenshot(window, "browse-window");
}

TEST_F(BrowseWindow, EachRestrictionDisablesOnlyItsOwnCommand) {
    // The last row expects all four commands enabled: a restriction on updates alone leaves Edit
    // available.
    const struct {
        int noInsert, noUpdate, noDelete;
        std::vector<bool> enabled;  // New, Edit, Delete, Print
    } cases[] = {{0, 0, 0, {true, true, true, true}},
                 {1, 0, 0, {false, true, true, true}},
                 {0, 0, 1, {true, true, false, true}},
                 {0, 1, 0, {true, true, true, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.noInsert << c.noUpdate << c.noDelete);
        // Rows of the previous case would add their restrictions to this one. The same window is
        // shown again each time, so show() has to evaluate the restrictions anew.
        testkit::exec(host.get(), "delete from kravo.usuario_restricao");
        restrict(c.noInsert, c.noUpdate, c.noDelete);
        show();
        EXPECT_EQ(enabled(window), c.enabled);
        EXPECT_EQ(menuEnabled(window), c.enabled);
    }
}

TEST_F(BrowseWindow, HeaderTextsFitTheirColumns) {
    show();
    QHeaderView* header = window.Grid->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        SCOPED_TRACE(column);
        // The size hint is the width the header needs for its text; a narrower section would cut
        // it off.
        EXPECT_LE(header->sectionSizeHint(column), header->sectionSize(column));
    }
}

TEST_F(BrowseWindow, ToolStripDividersDrawALineBetweenTheButtons) {
    show();
    QApplication::processEvents();
    for (const char* name : {"Template_Separator2", "Template_Separator3"}) {
        SCOPED_TRACE(name);
        auto* divider = window.findChild<QWidget*>(name);
        ASSERT_TRUE(divider);
        const QImage shown = divider->grab().toImage();
        // Counts the pixel rows that hold at least one pixel darker than lightness 200 of 255. A
        // vertical line touches nearly every row, a blank gap none, and a short mark too few to
        // pass half the height.
        int darkRows = 0;
        for (int y = 0; y < shown.height(); ++y) {
            bool dark = false;
            for (int x = 0; x < shown.width(); ++x)
                dark = dark || QColor(shown.pixel(x, y)).lightness() < 200;
            darkRows += dark ? 1 : 0;
        }
        EXPECT_GT(darkRows, shown.height() / 2) << "a line down most of the strip, not a blank gap";
    }
}

TEST_F(BrowseWindow, BaseWindowsHaveTheirDesignedClientAreasCentredOnScreen) {
    constexpr int kFrame = 8;  // the window frame is unknown until the window is first shown
    TF_Global_Form5 plain;
    TF_DetailGrid5 editor;
    const std::pair<platform::ui::Form*, QSize> windows[] = {{&plain, {398, 210}}, {&editor, {525, 347}}};
    for (const auto& [form, clientArea] : windows) {
        SCOPED_TRACE(form->windowTitle().toStdString());
        form->showModeless();
        EXPECT_EQ(form->size(), clientArea);
        const QPoint screenCentre = form->screen()->availableGeometry().center();
        // The Manhattan length adds the horizontal and vertical offsets, so 8 pixels are allowed
        // for both together, for example 5 across and 3 down.
        EXPECT_LE((form->frameGeometry().center() - screenCentre).manhattanLength(), kFrame);
        form->hide();
    }
    show();
    EXPECT_LE(
        (window.frameGeometry().center() - window.screen()->availableGeometry().center()).manhattanLength(),
        kFrame)
        << "a derived window's own size is centred too";
}

TEST_F(BrowseWindow, AnEmptyQueryDisablesEditDeleteAndPrint) {
    // The condition 1 = 0 gives a valid result without rows. New needs no current row and stays
    // enabled, while the other three act on existing rows.
    window.MainTable.sql().setText("select codigo_empresa, razao_social from kravo_fis.empresa where 1 = 0");
    show();
    EXPECT_THAT(enabled(window), ElementsAre(true, false, false, false));
    EXPECT_EQ(menuEnabled(window), enabled(window));
}

TEST_F(BrowseWindow, AHiddenButtonKeepsItsState) {
    window.B_Print->setVisible(false);
    // There are rows and no restrictions, so a visible Print button would be enabled by show().
    // Hidden, it keeps its state, and its menu item follows it.
    window.B_Print->setEnabled(false);
    window.B_Filtro->setVisible(false);
    show();
    EXPECT_FALSE(window.B_Print->isEnabled());
    EXPECT_FALSE(window.Imprime1->isEnabled());
    EXPECT_TRUE(window.B_Altera->isEnabled());
}

TEST_F(BrowseWindow, MenuItemsClickTheirButtonsWhateverTheirState) {
    show();
    std::vector<std::string> clicks;
    // Replacing the handlers records the clicks and keeps the real commands from running. Novo1
    // must reach its handler although the button is disabled.
    window.B_Novo->onClick = [&] { clicks.push_back("novo"); };
    window.B_Exclui->onClick = [&] { clicks.push_back("exclui"); };
    window.B_Novo->setEnabled(false);
    window.Novo1->click();
    window.Exclui1->click();
    EXPECT_THAT(clicks, ElementsAre("novo", "exclui"));
    window.Sair1->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(BrowseWindow, EnterMovesTheGridColumnAndWrapsElsewhereTheFocus) {
    show();
    // Keyboard focus takes effect only in the active window.
    window.activateWindow();
    window.Grid->setFocus();
    window.Grid->setSelectedIndex(2);
    auto enter = [](QWidget* target) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        // sendEvent delivers the key synchronously and does not take ownership, so an event on the
        // stack is fine.
        QApplication::sendEvent(target, &key);
    };
    enter(window.Grid);
    EXPECT_EQ(window.Grid->selectedIndex(), 3);
    enter(window.Grid);
    EXPECT_EQ(window.Grid->selectedIndex(), 0);  // from the last back to the first
    EXPECT_EQ(window.activeControl(), window.Grid);

    window.searchEdit->setFocus();
    enter(window.searchEdit);
    // Outside the grid, Enter moves on to the next control instead of to another column.
    EXPECT_EQ(window.activeControl(), window.stateFilterEdit);
}

TEST_F(BrowseWindow, TitleClickRewritesOnlyTheOrderByStretch) {
    show();
    window.Grid->onTitleClick(window.Grid->columns()[1]);
    EXPECT_THAT(lastLines(3),
                ElementsAre("/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"razao_social\""));
    EXPECT_TRUE(window.MainTable.active());
    window.MainTable.first();
    // This name is a prefix of the "Filial" one, so it comes first in ascending order.
    EXPECT_EQ(window.MainTable.fieldByName("razao_social").asString(), "Frigorífico Vale do Boi Ltda");

    // A query without markers gets both once, however often it is sorted.
    window.MainTable.sql().setText(
        "select codigo_empresa, razao_social \"Razão \"\"Social\"\"\" from kravo_fis.empresa");
    window.MainTable.open();
    // The field name contains quotes, which must be doubled inside the quoted identifier of ORDER
    // BY.
    GridColumn quoted{"c", "Razão \"Social\"", "Razão", 100};
    window.CliqueTitulo(*window.Grid, quoted);
    // The second click finds the markers added by the first and replaces only the line after the
    // ORDER BY one.
    window.CliqueTitulo(*window.Grid, window.Grid->columns()[0]);
    EXPECT_THAT(
        window.MainTable.sql().lines(),
        ElementsAre("select codigo_empresa, razao_social \"Razão \"\"Social\"\"\" from kravo_fis.empresa",
                    "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"codigo_empresa\""));
    window.CliqueTitulo(*window.Grid, quoted);
    EXPECT_EQ(window.MainTable.sql().lines().back(), "ORDER BY \"Razão \"\"Social\"\"\"");
    EXPECT_TRUE(window.MainTable.active());
    // A marker on the first line never counts.
    const std::string firstLine = "select codigo_empresa /* Clausula ORDER BY */ from kravo_fis.empresa";
    window.MainTable.sql().setText(firstLine);
    window.CliqueTitulo(*window.Grid, window.Grid->columns()[0]);
    // Since the marker inside the first line is ignored, both markers are appended as if there
    // were none.
    EXPECT_THAT(window.MainTable.sql().lines(),
                ElementsAre(firstLine, "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                            "ORDER BY \"codigo_empresa\""));
    EXPECT_TRUE(window.MainTable.active());
}

TEST_F(BrowseWindow, TableViewHeaderTogglesAscendingAndDescending) {
    show();
    GridTableView& view = *window.cxGridTV;
    // Qt signals are public functions, so calling one stands in for a mouse click on the header.
    view.horizontalHeader()->sectionClicked(1);
    EXPECT_THAT(lastLines(2), ElementsAre("/* Clausula ORDER BY */", "ORDER BY \"razao_social\" ASC"));
    view.horizontalHeader()->sectionClicked(1);
    EXPECT_THAT(lastLines(2), ElementsAre("/* Clausula ORDER BY */", "ORDER BY \"razao_social\" DESC"));
    window.MainTable.first();
    EXPECT_EQ(window.MainTable.fieldByName("razao_social").asString(),
              "Frigorífico Vale do Boi Ltda - Filial Araguaína");
    // The direction depends on the column's stored sortOrder: once reset to None, the next click
    // starts at ASC again instead of following DESC.
    view.columns()[1].sortOrder = SortOrder::None;
    view.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(lastLines(1)[0], "ORDER BY \"razao_social\" ASC");
    EXPECT_TRUE(errors.empty());
}
