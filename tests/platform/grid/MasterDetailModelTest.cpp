/*
 * Checks MasterDetailModel without a view, over two queries and two grid levels. A change in a
 * query travels through its DataSource to its GridLevel, from there to the Refresher and on to the
 * model, and the tests read the result through indexes, row numbers and roles. Two row numberings
 * run side by side: the shown master rows and the rows of the query, which part as soon as a
 * filter hides a row or the order changes. A model tester listens during each fixture test and
 * aborts the run when the model contradicts itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QColor>

#include <stdexcept>

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/MasterDetailModel.h"
#include "tests/testkit/AttachedDatabaseTest.h"
#include "tests/testkit/ModelRoles.h"

using namespace platform::ui;
using platform::db::DataSetState;
using platform::db::Query;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Refreshes the model on every change of a level, as the grid does.
class Refresher : public GridLevel::Listener {
  public:
    // Null until the fixture has added the columns and set the link, so the changes made before
    // that reach no model.
    MasterDetailModel* model = nullptr;
    // Other columns change the shape of the whole model, so it starts over here instead of
    // comparing rows as refresh does.
    void columnsChanged() override {
        if (model)
            model->restart();
    }
    void applyColumns() override {}
    void lookChanged(const GridLevel&) override {}
    // A change that leaves the rows alone, such as a move of the current row, is not passed on.
    void levelChanged(const GridLevel& level, bool rowsMayHaveChanged) override {
        if (model && rowsMayHaveChanged)
            model->refresh(level);
    }
};

// Copies the span, so the result can be matched as a container and still be compared after the
// model has changed its rows.
std::vector<int> rowsOf(std::span<const int> rows) {
    return {rows.begin(), rows.end()};
}

// Lots, and under each lot the weighings attached to it by lot_id; no widget anywhere.
class MasterDetailModelTest : public testkit::AttachedDatabaseTest {
  protected:
    MasterDetailModelTest() {
        lots.sql().add("select 0 marked, id, description from platform_test.lot order by id");
        lots.setCachedUpdates(true);
        lots.setUpdateObject(&none);
        lots.open();
        weighings.sql().add("select 0 marked, id, lot_id, weight from platform_test.weighing order by id");
        weighings.setCachedUpdates(true);
        weighings.setUpdateObject(&none);
        weighings.open();
        GridColumn mark{"colMarked", "marked", "", 20};
        mark.kind = CellKind::CheckBox;
        master.addColumn(mark);
        master.addColumn({"colId", "id", "Id", 40});
        master.addColumn({"colDescription", "description", "Lote", 120});
        detail.addColumn(mark);
        detail.addColumn({"colWeighing", "id", "Pesagem", 60});
        model.setDetailLink("id", "lot_id");
        model.setDetailVisible(true);
        // Set before the sources are attached, since attaching them is what brings the first rows
        // to the model through the refresher.
        refresher.model = &model;
        master.setDataSource(&lotSource);
        detail.setDataSource(&weighingSource);
    }

    // Section 0 of the model is the indicator, so column 2 of the level, the description, is
    // section 3.
    QModelIndex masterCell(int shownRow, int column) { return model.index(shownRow, column + 1); }
    // Detail rows hang from section 0 of their master row. Child row 0 is the header, so the first
    // weighing is child row 1.
    QModelIndex child(int shownRow, int row) { return model.index(row, 0, model.index(shownRow, 0)); }

    platform::db::UpdateSql none;
    Query lots, weighings;
    platform::db::DataSource lotSource{&lots}, weighingSource{&weighings};
    Refresher refresher;
    // The order of declaration matters from here on: the levels take the refresher's address, the
    // model takes the levels and the tester takes the model, so each must exist before the next
    // one.
    GridLevel master{&refresher}, detail{&refresher};
    MasterDetailModel model{master, detail};
    // Checks the model's answers are consistent after every change; a failure aborts the test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

}  // namespace

TEST_F(MasterDetailModelTest, EachMasterRowHoldsAHeaderAndThenItsOwnDetailRows) {
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 4) << "the indicator and the master columns";
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 3) << "a header and two weighings";
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 2);
    EXPECT_EQ(model.rowCount(model.index(2, 0)), 0) << "lot three has none, not even a header";

    EXPECT_TRUE(model.isDetailHeader(child(0, 0)));
    EXPECT_EQ(model.parent(child(0, 2)), model.index(0, 0));
    EXPECT_EQ(model.detailRow(child(0, 1)), 0);
    EXPECT_EQ(model.detailRow(child(0, 2)), 1);
    // Rows 0 and 1 of the weighings belong to lot one, so lot two's first weighing is row 2. The
    // result is a row of the query, not a position under the lot.
    EXPECT_EQ(model.detailRowAt(1, 0), 2) << "the weighing of lot two is the query's third row";
    // Lot two has one weighing, so position 1 is past its end and throws instead of giving some
    // other lot's row.
    EXPECT_THROW(model.detailRowAt(1, 1), std::out_of_range);
    EXPECT_EQ(model.masterKey(1), "2");

    model.setDetailVisible(false);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_THAT(rowsOf(model.detailRows(0)), IsEmpty());
}

TEST_F(MasterDetailModelTest, TheFilterKeepsTheMatchingMasterRowsEachWithItsOwnDetailRows) {
    // The spaces around the text and its case do not count: " DOIS " finds "lote dois".
    master.setFilterText(2, " DOIS ");
    ASSERT_EQ(model.shownCount(), 1);
    EXPECT_EQ(model.masterRow(0), 1);
    // The reverse of masterRow: query row 1 is shown as row 0.
    EXPECT_EQ(model.shownRow(1), 0);
    EXPECT_EQ(model.shownRow(0), -1) << "a hidden row is shown nowhere";
    EXPECT_EQ(model.data(masterCell(0, 2), Qt::DisplayRole).toString(), "lote dois");
    EXPECT_THAT(rowsOf(model.detailRows(0)), ElementsAre(2));

    // The description filter still holds, and lot two's id does not contain 1, so the two texts
    // together match no row.
    master.setFilterText(1, "1");
    EXPECT_EQ(model.shownCount(), 0) << "every column's text must match";
    master.setFilterText(2, "");
    master.setFilterText(1, "");
    EXPECT_EQ(model.shownCount(), 3) << "empty texts filter nothing";
    EXPECT_THAT(rowsOf(model.detailRows(0)), ElementsAre(0, 1));
}

// A search reopens the master while the detail rows are still open, then the detail: each reopened
// level's keys are read anew and meet the other level's kept ones.
TEST_F(MasterDetailModelTest, ALevelReopenedAloneMeetsTheOtherLevelsRows) {
    EXPECT_THAT(rowsOf(model.detailRows(0)), ElementsAre(0, 1));
    lots.close();
    // The descending order swaps lots one and three, so lot one moves from row 0 to row 2. An
    // index kept from before the reopen would give its weighings to lot three.
    lots.sql().setText("select 0 marked, id, description from platform_test.lot order by id desc");
    lots.open();
    EXPECT_THAT(rowsOf(model.detailRows(0)), IsEmpty()) << "lot three";
    EXPECT_THAT(rowsOf(model.detailRows(2)), ElementsAre(0, 1)) << "lot one";

    weighings.close();
    // Leaves weighing 12 alone, now row 0 of its query. The lots stay in descending order, which
    // keeps lot two at row 1 and lot one at row 2.
    weighings.sql().setText(
        "select 0 marked, id, lot_id, weight from platform_test.weighing where lot_id = 2 order by id");
    weighings.open();
    EXPECT_THAT(rowsOf(model.detailRows(1)), ElementsAre(0)) << "lot two";
    EXPECT_THAT(rowsOf(model.detailRows(2)), IsEmpty()) << "lot one";
}

// Keys read as the server's text in place and keys of rows changed in the cache must meet the same
// detail rows: 7 as a text meets the number 7, "007" does not, nor does a text that is no number.
TEST_F(MasterDetailModelTest, TextAndNumberKeysMeetAlikeWhetherReadInPlaceOrChanged) {
    lots.close();
    lots.sql().setText(
        "select 0 marked, k id, 'lote' description from (select '7' k from dual union all select '007' "
        "from dual union all select '1000000000000001' from dual union all select 'x7' from dual "
        "union all select '-7' from dual union all select '-07' from dual)");
    lots.open();
    weighings.close();
    // The numeric keys by row are 7, 1000000000000001, 7 and -7, so the text '7' must find rows 0
    // and 2 and the text '-7' row 3.
    weighings.sql().setText(
        "select 0 marked, n id, n lot_id, 0 weight from (select 7 n from dual union all "
        "select 1000000000000001 from dual union all select 7 from dual union all select -7 from dual)");
    weighings.open();
    std::vector<std::vector<int>> inPlace;
    for (int row = 0; row < model.shownCount(); ++row)
        inPlace.push_back(rowsOf(model.detailRows(row)));
    EXPECT_THAT(inPlace[0], ElementsAre(0, 2)) << "7";
    EXPECT_THAT(inPlace[1], IsEmpty()) << "007";
    EXPECT_THAT(inPlace[2], ElementsAre(1)) << "past the digits read in place";
    EXPECT_THAT(inPlace[3], IsEmpty()) << "x7";
    EXPECT_THAT(inPlace[4], ElementsAre(3)) << "-7";
    EXPECT_THAT(inPlace[5], IsEmpty()) << "-07";

    // Writes each key back with the same text. The value stays equal, but the row is now a changed
    // one in the cache, so its key is read by the other path.
    for (lots.first(); !lots.eof(); lots.next()) {
        lots.edit();
        lots.fieldByName("id").setValue(lots.fieldByName("id").asString());
        lots.post();
    }
    weighings.close();  // the index is built again when the detail rows change
    weighings.open();
    // Both paths must agree row by row, also for the keys that match nothing.
    for (int row = 0; row < model.shownCount(); ++row)
        EXPECT_EQ(rowsOf(model.detailRows(row)), inPlace[row]) << lots.rowValue(row, 1).toString();
}

TEST_F(MasterDetailModelTest, ViewsStartAnewOnlyWhenTheShownOrDetailRowsChanged) {
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Nothing has changed since the fixture's last refresh, so the model reports no change and
    // sends no reset.
    EXPECT_FALSE(model.refresh(master));
    lots.setRecNo(2);
    EXPECT_EQ(resets, 0) << "moving the current row changes no row";

    weighings.close();
    weighings.sql().setText(
        "select 0 marked, id, lot_id, weight from platform_test.weighing order by id desc");
    weighings.open();
    // How many resets the close and the reopen cause together is left open; at least one must
    // come.
    EXPECT_GT(resets, 0);
    // In descending order the weighings are 12, 11 and 10, so lot one's are rows 1 and 2 and lot
    // two's is row 0.
    EXPECT_THAT(rowsOf(model.detailRows(0)), ElementsAre(1, 2)) << "the index follows the reopened query";
    EXPECT_THAT(rowsOf(model.detailRows(1)), ElementsAre(0));
}

TEST_F(MasterDetailModelTest, CellsShowTheLevelsTextsLooksAndAlignment) {
    const QColor failed(255, 174, 174);
    master.setCustomDrawCell([&](const GridColumn& column, int row, CellStyle& style) {
        if (column.name == "colDescription" && row == 1)
            style.background = failed;
    });
    EXPECT_EQ(model.data(masterCell(0, 2), Qt::DisplayRole).toString(), "lote um");
    EXPECT_EQ(model.data(masterCell(1, 2), Qt::BackgroundRole).value<QColor>(), failed);
    // The same column one row up keeps the level's own white: a custom style holds for the cell it
    // was asked for and does not carry over to others.
    EXPECT_EQ(model.data(masterCell(0, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(model.data(masterCell(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter)
        << "numbers to the right";
    EXPECT_EQ(model.data(masterCell(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(model.data(masterCell(0, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_FALSE(model.data(masterCell(0, 1), Qt::CheckStateRole).isValid())
        << "no box outside a check column";
    EXPECT_FALSE(model.data(child(0, 1), Qt::DisplayRole).isValid()) << "detail rows are the grid's drawing";
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Lote");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "");
}

// A view asks a cell's roles in one call when it draws it: the answers are data()'s, and the cell's
// custom drawing, which may read the row, runs once for all of them.
TEST_F(MasterDetailModelTest, ACellsRolesAskedTogetherAnswerAsEachAloneWithOneCustomDrawing) {
    const QColor failed(255, 174, 174);
    int drawings = 0;
    master.setCustomDrawCell([&](const GridColumn&, int row, CellStyle& style) {
        ++drawings;
        if (row == 1)
            style.background = failed;
    });
    const std::vector<int> roles{Qt::DisplayRole,    Qt::FontRole,       Qt::ForegroundRole,
                                 Qt::BackgroundRole, Qt::CheckStateRole, Qt::TextAlignmentRole,
                                 Qt::DecorationRole};
    // The indicator column and the detail rows are the grid's own drawing.
    const struct {
        // The expected number of custom drawings is one for a master cell, whatever the number of
        // roles, and none for a detail row or the indicator.
        QModelIndex cell;
        int drawings;
    } cases[] = {{masterCell(1, 2), 1}, {masterCell(0, 0), 1}, {child(0, 1), 0}, {model.index(0, 0), 0}};
    for (const auto& [cell, expectedDrawings] : cases) {
        // Counted afresh for each cell and checked right after the joint question, because asking
        // the roles one by one afterwards can run the drawing again.
        drawings = 0;
        const std::vector<QModelRoleData> asked = testkit::askTogether(model, cell, roles);
        EXPECT_EQ(drawings, expectedDrawings) << "row " << cell.row() << ", section " << cell.column();
        testkit::expectEachAsAlone(model, cell, asked);
    }
    // A single role must run the custom drawing as well: asked alone, the background still has to
    // be the callback's colour.
    std::vector<QModelRoleData> background{QModelRoleData(Qt::BackgroundRole)};
    model.multiData(masterCell(1, 2), background);
    EXPECT_EQ(background.front().data().value<QColor>(), failed);
}

TEST_F(MasterDetailModelTest, TickingABoxWritesItsRowInTheCacheOfItsOwnQuery) {
    EXPECT_TRUE(model.flags(masterCell(2, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(masterCell(2, 1)) & Qt::ItemIsUserCheckable);
    // Ticking moves the query to the cell's row and leaves it in edit state. The value is written
    // but not posted, and the box already shows it.
    ASSERT_TRUE(model.setData(masterCell(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(lots.recNo(), 3);
    EXPECT_EQ(lots.state(), DataSetState::Edit);
    EXPECT_EQ(lots.fieldByName("marked").asInteger(), 1);
    EXPECT_EQ(model.data(masterCell(2, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_FALSE(model.setData(masterCell(1, 1), "x", Qt::EditRole)) << "nothing else is edited";

    // setDetailValue takes a row of the detail query, so the position under the lot is translated
    // first: lot one's second weighing is row 1, id 11.
    model.setDetailValue(model.detailRowAt(0, 1), 0, 1);
    EXPECT_EQ(weighings.fieldByName("id").asInteger(), 11);
    EXPECT_EQ(weighings.fieldByName("marked").asInteger(), 1);
    EXPECT_TRUE(detail.checked(1, 0));
}
