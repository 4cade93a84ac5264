/*
 * Drives a MasterDetailGrid in a shown window, over two queries on an attached database, and
 * checks which rows, cells and pixels come out. The fixture opens the queries, adds the columns,
 * attaches the sources, links id to lot_id and lets events run, so a test starts with a laid-out
 * grid whose rows are collapsed. A test then acts on the grid or on a query and reads the outcome
 * back from shownValues, the model's row counts, the cell rectangles or the queries' current rows.
 * The expected ids rest on the stored rows: lot 1 has weighings 10 and 11, lot 2 has 12 and lot 3
 * has none.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/grid/Grids.h"
#include "platform/grid/MasterDetailGrid.h"
#include "platform/ui/Form.h"
#include "tests/testkit/AttachedDatabaseTest.h"

using namespace platform::ui;
using platform::db::Query;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Lots, and nested in each lot the weighings attached to it by lot_id, in a shown window.
class MasterDetailGridTest : public testkit::AttachedDatabaseTest {
  protected:
    MasterDetailGridTest() {
        lots.sql().add("select id, description from platform_test.lot order by id");
        lots.open();
        weighings.sql().add("select 0 marked, id, lot_id, weight from platform_test.weighing order by id");
        weighings.setCachedUpdates(true);
        // The marked column is the constant 0 of the select and not a table column, so a tick can
        // live nowhere but in the query's cached updates.
        weighings.setUpdateObject(&none);
        weighings.open();
        grid = new MasterDetailGrid(&window, "grid");
        grid->masterLevel().addColumn({"colId", "id", "Id", 40});
        grid->masterLevel().addColumn({"colDescription", "description", "Lote", 120});
        GridColumn mark{"colMarked", "marked", "", 20};
        mark.kind = CellKind::CheckBox;
        grid->detailLevel().addColumn(mark);
        grid->detailLevel().addColumn({"colWeighing", "id", "Pesagem", 60});
        grid->detailLevel().addColumn({"colWeight", "weight", "Peso", 60});
        grid->masterLevel().setDataSource(&lotSource);
        grid->detailLevel().setDataSource(&weighingSource);
        grid->setDetailLink("id", "lot_id");
        grid->setDetailLevelVisible(true);
        window.resize(600, 300);
        grid->resize(600, 300);
        // The tests read rectangles, click and grab pixels, which need a window that is shown and
        // laid out, hence the run of events after it.
        window.showModeless();
        QApplication::processEvents();
    }

    // The column is counted within the given level: 1 is the weighing's id on the detail level,
    // while 0 is the lot's id on the master level.
    std::vector<std::string> shown(const GridLevel& view, int column) {
        std::vector<std::string> texts;
        for (const auto& value : grid->shownValues(view, column))
            texts.push_back(value.toString());
        return texts;
    }

    platform::db::UpdateSql none;
    Query lots, weighings;
    platform::db::DataSource lotSource{&lots}, weighingSource{&weighings};
    Form window;
    // Created with the window as its parent, which deletes it. The window is declared after the
    // queries and sources, so it goes first, while they still exist.
    MasterDetailGrid* grid;
};

}  // namespace

TEST_F(MasterDetailGridTest, DetailRowsOpenUnderTheirMasterRowAndStayOpenOverAReopen) {
    const auto detailRows = [&](int row) { return grid->model()->rowCount(grid->model()->index(row, 0)); };
    EXPECT_EQ(detailRows(0), 3) << "a header and two weighings";
    EXPECT_EQ(detailRows(2), 0) << "lot three has none";
    EXPECT_THAT(shown(grid->detailLevel(), 1), IsEmpty()) << "nothing is open yet";

    grid->setRowExpanded(0, true);
    EXPECT_THAT(shown(grid->detailLevel(), 1), ElementsAre("10", "11"));
    lots.close();
    lots.open();
    EXPECT_TRUE(grid->rowExpanded(0)) << "the open row is known by its key";
    grid->expandAllRows();
    EXPECT_THAT(shown(grid->detailLevel(), 1), ElementsAre("10", "11", "12"));

    grid->setDetailLevelVisible(false);
    // The header goes along with the detail rows, so the count falls from 3 to 0 and not to 1.
    EXPECT_EQ(detailRows(0), 0);
}

// For lot 1 the keys that match still read as 1. The text '0' || 1 gives "01" and 1 + 0.5 gives
// 1.5, which equal no lot's id, so those weighings open under no row.
TEST_F(MasterDetailGridTest, DetailRowsFindTheirMasterRowWhenTheKeysTextsMatchWhateverTheirTypes) {
    const struct {
        const char* detailKey;
        std::vector<std::string> expected;
    } cases[] = {
        {"cast(lot_id as bigint)", {"10", "11", "12"}},
        {"cast(lot_id as numeric(12, 2))", {"10", "11", "12"}},
        {"cast(lot_id as varchar(10))", {"10", "11", "12"}},
        {"'0' || lot_id", {}},
        {"lot_id + 0.5", {}},
    };
    for (const auto& c : cases) {
        weighings.close();
        weighings.sql().setText(std::string("select 0 marked, id, ") + c.detailKey +
                                " lot_id, weight from platform_test.weighing order by id");
        weighings.open();
        grid->expandAllRows();
        EXPECT_EQ(shown(grid->detailLevel(), 1), c.expected) << c.detailKey;
    }
}

// The filter leaves lot 2 as shown row 0, although it is row 1 of its query. Looking up details by
// the shown position would bring lot 1's weighings 10 and 11 instead of 12.
TEST_F(MasterDetailGridTest, AFilteredGridKeepsEachShownRowsOwnDetailRows) {
    grid->setFilterRowVisible(true);
    QTest::keyClicks(grid->filterBox(0), "2");
    grid->expandAllRows();
    EXPECT_THAT(shown(grid->detailLevel(), 1), ElementsAre("12"));
    EXPECT_EQ(grid->model()->rowCount(grid->model()->index(0, 0)), 2) << "a header and one weighing";
}

TEST_F(MasterDetailGridTest, FilterRowShowsTheRowsThatContainItsTextsWhateverTheCase) {
    grid->setFilterRowVisible(true);
    EXPECT_EQ(grid->filterBox(1)->isVisibleTo(&window), true);
    QTest::keyClicks(grid->filterBox(1), "LOTE D");
    EXPECT_THAT(shown(grid->masterLevel(), 0), ElementsAre("2"));
    // The texts of both boxes apply together: "LOTE D" still keeps lot 2, whose id does not
    // contain 3, so nothing is left.
    QTest::keyClicks(grid->filterBox(0), "3");
    EXPECT_THAT(shown(grid->masterLevel(), 0), IsEmpty()) << "every column's text must match";
    grid->setFilterRowVisible(false);
    EXPECT_THAT(shown(grid->masterLevel(), 0), ElementsAre("1", "2", "3"))
        << "a hidden filter filters nothing";
}

TEST_F(MasterDetailGridTest, ClickOnADetailRowMovesBothQueriesAndTicksItsBox) {
    grid->setRowExpanded(0, true);
    // Leaves lot 3 current, so the click on a weighing of lot 1 has to move the master query too.
    lots.last();
    // Master row 0, its detail row 1 and column 0: the check box of weighing 11.
    const QRect box = grid->detailCellRect(0, 1, 0);
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(lots.fieldByName("id").asInteger(), 1) << "the weighing's lot becomes current";
    EXPECT_EQ(weighings.fieldByName("id").asInteger(), 11);
    EXPECT_EQ(weighings.fieldByName("marked").asInteger(), 1);
    // Row 1 here is the weighing's row in its query, not a row of the grid.
    EXPECT_TRUE(grid->detailLevel().checked(1, 0));

    lots.first();
    lots.next();
    EXPECT_EQ(grid->currentIndex(), grid->masterIndex(1, 0)) << "the grid follows the master query";
}

// A reopened grid takes the query's row after the reopen has run its course, and neither a focus nor
// a key that comes first starts from its first row instead.
TEST_F(MasterDetailGridTest, AReopenedGridTakesTheQuerysRowBeforeAnythingElseUsesIt) {
    struct Case {
        const char* what;
        std::function<void()> then;
        int lot;  // the lot current afterwards, and the grid's row with it
    };
    const std::vector<Case> cases{
        {"a key moves up", [&] { QTest::keyClick(grid, Qt::Key_Up); }, 2},
        {"messages run", [] { QApplication::processEvents(); }, 3},
        {"the grid is focused",
         [&] {
             // sendEvent delivers at once, so the focus reaches the grid before any messages still
             // waiting from the reopen.
             QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
             QApplication::sendEvent(grid, &focusIn);
         },
         3},
    };
    for (const Case& c : cases) {
        // No events run between the reopen and the case's action. The query stands on lot 3 by
        // then, so a key up must lead to lot 2; starting from the grid's first row it would end on
        // lot 1.
        lots.close();
        lots.open();
        lots.last();
        c.then();
        EXPECT_EQ(lots.fieldByName("id").asInteger(), c.lot) << c.what;
        // The lots are ordered by id from 1, so lot 3 is master row 2.
        EXPECT_EQ(grid->currentIndex(), grid->masterIndex(c.lot - 1, 0)) << c.what;
    }
}

TEST_F(MasterDetailGridTest, WithoutADetailLevelTheRowsStartRightAfterTheIndicator) {
    const QColor failed(255, 174, 174);
    grid->masterLevel().setContentStyle({Qt::black, failed, grid->font()});
    grid->setRowIndicatorWidth(10);
    grid->setDetailLevelVisible(false);
    QApplication::processEvents();
    EXPECT_EQ(grid->visualRect(grid->masterIndex(0, 0)).left(), 10) << "no empty expander column";
    const QImage shown = grid->viewport()->grab().toImage();
    // The first column starts at x 10, so the pixel at x 12 lies just inside it; a gap left for
    // the expander would show another colour there.
    const int middle = grid->visualRect(grid->masterIndex(1, 0)).center().y();
    EXPECT_EQ(QColor(shown.pixel(12, middle)), failed) << "the row's colour reaches the indicator";

    grid->setDetailLevelVisible(true);
    QApplication::processEvents();
    // The indicator's 10 pixels and 16 more for the boxes.
    EXPECT_EQ(grid->visualRect(grid->masterIndex(0, 0)).left(), 26) << "room for the +/- boxes";
}

TEST_F(MasterDetailGridTest, RowsAreAsHighAsAClassicGridsForTheSameFont) {
    const QFont font("DejaVu Sans", 8);
    // Both grids get the same font explicitly, so a difference in height cannot come from
    // differing default fonts.
    grid->masterLevel().setContentStyle({Qt::black, Qt::white, font});
    auto* table = new DataGrid(&window, "DBGrid1");
    table->addColumn({"colId", "id", "Id", 40});
    table->setContentStyle({Qt::black, Qt::white, font});
    table->setDataSource(&lotSource);
    QApplication::processEvents();
    const int height = grid->visualRect(grid->masterIndex(0, 0)).height();
    EXPECT_EQ(height, table->rowHeight(0));
    EXPECT_GT(height, QFontMetrics(font).height()) << "room around the text";
}
