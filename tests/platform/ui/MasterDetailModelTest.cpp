/*
 * Checks the tree model that joins two grid levels, a master query and a detail query linked by a
 * key field, without any view. The fixture opens both queries, describes the columns, and attaches
 * the levels to a listener that passes their changes on to the model, so a test acts on a query or
 * a level and then reads the model. Model positions differ from query positions: column 0 is the
 * indicator, the first child of a master row is a header, and a filter renumbers the shown rows.
 * Rows count from 0 in the model and from 1 in a query's record number.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QColor>

#include <stdexcept>

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/GridLevel.h"
#include "platform/ui/MasterDetailModel.h"
#include "tests/testkit/AttachedDatabaseTest.h"

using namespace platform::ui;
using platform::db::DataSetState;
using platform::db::Query;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Refreshes the model on every change of a level, as the grid does.
class Refresher : public GridLevel::Listener {
  public:
    // Null until the fixture has set up its columns, because the levels need their listener before
    // the model that reads them can exist. Notices that come earlier are dropped.
    MasterDetailModel* model = nullptr;
    void columnsChanged() override {
        if (model)
            model->restart();
    }
    void applyColumns() override {}
    void lookChanged() override {}
    // Refreshes only when rows may have changed, so a notice about the current record alone costs
    // no rebuild.
    void levelChanged(const GridLevel&, bool rowsMayHaveChanged) override {
        if (model && rowsMayHaveChanged)
            model->refresh();
    }
};

// Copies the span into a vector of its own, so a matcher compares values that no longer depend on
// the memory the span points into.
std::vector<int> rowsOf(std::span<const int> rows) {
    return {rows.begin(), rows.end()};
}

// Lots, and under each lot the weighings attached to it by lot_id; no widget anywhere.
class MasterDetailModelTest : public testkit::AttachedDatabaseTest {
  protected:
    MasterDetailModelTest() {
        lots_.sql().add("select 0 marked, id, description from platform_test.lot order by id");
        // The column marked is a constant of the select with no table column behind it, so a tick
        // can live only in the query's cache. The update object is given no statements.
        lots_.setCachedUpdates(true);
        lots_.setUpdateObject(&none_);
        lots_.open();
        weighings_.sql().add("select 0 marked, id, lot_id, weight from platform_test.weighing order by id");
        weighings_.setCachedUpdates(true);
        weighings_.setUpdateObject(&none_);
        weighings_.open();
        GridColumn mark{"colMarked", "marked", "", 20};
        mark.kind = CellKind::CheckBox;
        master_.addColumn(mark);
        master_.addColumn({"colId", "id", "Id", 40});
        master_.addColumn({"colDescription", "description", "Lote", 120});
        detail_.addColumn(mark);
        detail_.addColumn({"colWeighing", "id", "Pesagem", 60});
        model_.setDetailLink("id", "lot_id");
        model_.setDetailVisible(true);
        // Has to come before the data sources are attached: row changes they report must find the
        // model, or it would stay without rows.
        refresher_.model = &model_;
        master_.setDataSource(&lotSource_);
        detail_.setDataSource(&weighingSource_);
    }

    // The added 1 skips the indicator, so master column 2, the description, is model column 3.
    QModelIndex masterCell(int shownRow, int column) { return model_.index(shownRow, column + 1); }
    // Row 0 under a master row is its header, so row 1 is the first detail row. Children hang from
    // column 0 of their master row.
    QModelIndex child(int shownRow, int row) { return model_.index(row, 0, model_.index(shownRow, 0)); }

    // The order of these members matters. The sources point to the queries, the levels to the
    // listener, the model to the levels and the tester to the model; construction follows this
    // order and destruction reverses it, so what is referred to outlives what refers to it.
    platform::db::UpdateSql none_;
    Query lots_, weighings_;
    platform::db::DataSource lotSource_{&lots_}, weighingSource_{&weighings_};
    Refresher refresher_;
    GridLevel master_{&refresher_}, detail_{&refresher_};
    MasterDetailModel model_{master_, detail_};
    // Checks the model's answers are consistent after every change; a failure aborts the test.
    QAbstractItemModelTester tester_{&model_, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

}  // namespace

// Weighings at query rows 0 and 1 belong to lot one and row 2 to lot two, so the child counts are
// 1 + 2 = 3, 1 + 1 = 2, and 0 for the empty lot.
TEST_F(MasterDetailModelTest, EachMasterRowHoldsAHeaderAndThenItsOwnDetailRows) {
    ASSERT_EQ(model_.rowCount(), 3);
    EXPECT_EQ(model_.columnCount(), 4) << "the indicator and the master columns";
    EXPECT_EQ(model_.rowCount(model_.index(0, 0)), 3) << "a header and two weighings";
    EXPECT_EQ(model_.rowCount(model_.index(1, 0)), 2);
    EXPECT_EQ(model_.rowCount(model_.index(2, 0)), 0) << "lot three has none, not even a header";

    EXPECT_TRUE(model_.isDetailHeader(child(0, 0)));
    EXPECT_EQ(model_.parent(child(0, 2)), model_.index(0, 0));
    EXPECT_EQ(model_.detailRow(child(0, 1)), 0);
    EXPECT_EQ(model_.detailRow(child(0, 2)), 1);
    EXPECT_EQ(model_.detailRowAt(1, 0), 2) << "the weighing of lot two is the query's third row";
    // Lot two has a single weighing, so position 1 is refused rather than running on into another
    // lot's rows.
    EXPECT_THROW(model_.detailRowAt(1, 1), std::out_of_range);
    EXPECT_EQ(model_.masterKey(1), "2");

    // Hiding the details empties the child rows and also the list of detail rows, not just what a
    // view would draw.
    model_.setDetailVisible(false);
    EXPECT_EQ(model_.rowCount(model_.index(0, 0)), 0);
    EXPECT_THAT(rowsOf(model_.detailRows(0)), IsEmpty());
}

TEST_F(MasterDetailModelTest, TheFilterKeepsTheMatchingMasterRowsEachWithItsOwnDetailRows) {
    // Column 2 is the description. The text matches \"lote dois\" although it has spaces round it
    // and is in capitals. Master row 1 then becomes shown row 0, while its detail row keeps its
    // query number, 2.
    master_.setFilterText(2, " DOIS ");
    ASSERT_EQ(model_.shownCount(), 1);
    EXPECT_EQ(model_.masterRow(0), 1);
    EXPECT_EQ(model_.shownRow(1), 0);
    EXPECT_EQ(model_.shownRow(0), -1) << "a hidden row is shown nowhere";
    EXPECT_EQ(model_.data(masterCell(0, 2), Qt::DisplayRole).toString(), "lote dois");
    EXPECT_THAT(rowsOf(model_.detailRows(0)), ElementsAre(2));

    // Added to the text still set on column 2: the lot that matches there has id 2, which does not
    // match \"1\", so no row is left.
    master_.setFilterText(1, "1");
    EXPECT_EQ(model_.shownCount(), 0) << "every column's text must match";
    master_.setFilterText(2, "");
    master_.setFilterText(1, "");
    EXPECT_EQ(model_.shownCount(), 3) << "empty texts filter nothing";
    EXPECT_THAT(rowsOf(model_.detailRows(0)), ElementsAre(0, 1));
}

TEST_F(MasterDetailModelTest, ViewsStartAnewOnlyWhenTheShownOrDetailRowsChanged) {
    int resets = 0;
    QObject::connect(&model_, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // With nothing changed since the last notice, refresh returns false and sends no reset, which
    // spares a view its scroll position and expanded rows.
    EXPECT_FALSE(model_.refresh());
    lots_.setRecNo(2);
    EXPECT_EQ(resets, 0) << "moving the current row changes no row";

    // In descending order lot two's weighing comes first, at row 0, and lot one's two follow at
    // rows 1 and 2. An index kept from the first opening would give lot one the wrong rows.
    weighings_.close();
    weighings_.sql().setText(
        "select 0 marked, id, lot_id, weight from platform_test.weighing order by id desc");
    weighings_.open();
    // The number of resets is left open, since closing and opening the query may each cause one.
    EXPECT_GT(resets, 0);
    EXPECT_THAT(rowsOf(model_.detailRows(0)), ElementsAre(1, 2)) << "the index follows the reopened query";
    EXPECT_THAT(rowsOf(model_.detailRows(1)), ElementsAre(0));
}

TEST_F(MasterDetailModelTest, CellsShowTheLevelsTextsLooksAndAlignment) {
    const QColor failed(255, 174, 174);
    // The hook changes one cell only, so the white background expected of row 0 shows that a style
    // set for one cell does not leak into another.
    master_.setCustomDrawCell([&](const GridColumn& column, int row, CellStyle& style) {
        if (column.name == "colDescription" && row == 1)
            style.background = failed;
    });
    EXPECT_EQ(model_.data(masterCell(0, 2), Qt::DisplayRole).toString(), "lote um");
    EXPECT_EQ(model_.data(masterCell(1, 2), Qt::BackgroundRole).value<QColor>(), failed);
    EXPECT_EQ(model_.data(masterCell(0, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(model_.data(masterCell(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter)
        << "numbers to the right";
    EXPECT_EQ(model_.data(masterCell(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(model_.data(masterCell(0, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_FALSE(model_.data(masterCell(0, 1), Qt::CheckStateRole).isValid())
        << "no box outside a check column";
    EXPECT_FALSE(model_.data(child(0, 1), Qt::DisplayRole).isValid()) << "detail rows are the grid's drawing";
    EXPECT_EQ(model_.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Lote");
    EXPECT_EQ(model_.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "");
}

TEST_F(MasterDetailModelTest, TickingABoxWritesItsRowInTheCacheOfItsOwnQuery) {
    EXPECT_TRUE(model_.flags(masterCell(2, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model_.flags(masterCell(2, 1)) & Qt::ItemIsUserCheckable);
    // Ticking first moves the query to the row, model row 2 being record 3, and then puts it in
    // edit state. Nothing is posted here, yet the model already reads the new value back.
    ASSERT_TRUE(model_.setData(masterCell(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(lots_.recNo(), 3);
    EXPECT_EQ(lots_.state(), DataSetState::Edit);
    EXPECT_EQ(lots_.fieldByName("marked").asInteger(), 1);
    EXPECT_EQ(model_.data(masterCell(2, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_FALSE(model_.setData(masterCell(1, 1), "x", Qt::EditRole)) << "nothing else is edited";

    // Position 1 under lot one is query row 1, the weighing with id 11. The write moves the detail
    // query to that record, and the master query takes no part in it.
    model_.setDetailValue(model_.detailRowAt(0, 1), 0, 1);
    EXPECT_EQ(weighings_.fieldByName("id").asInteger(), 11);
    EXPECT_EQ(weighings_.fieldByName("marked").asInteger(), 1);
    EXPECT_TRUE(detail_.checked(1, 0));
}
