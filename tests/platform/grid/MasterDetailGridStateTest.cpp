// What the user of a master-detail grid sees after a change that the grid's kept state must follow:
// rows read again, a key edited in the cache, a sub-item row made current.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>

#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/grid/MasterDetailGrid.h"
#include "platform/grid/MasterDetailModel.h"
#include "platform/ui/Form.h"
#include "tests/testkit/AttachedDatabaseTest.h"

using namespace platform::ui;
using platform::db::Query;
using ::testing::ElementsAre;

namespace {

constexpr int kIndicatorWidth = 12;

// Lots 1 to 3 and their weighings (10 and 11 of lot 1, 12 of lot 2), nested by lot_id, both kept in
// the cache as the log viewer keeps its queries.
class MasterDetailGridState : public testkit::AttachedDatabaseTest {
  protected:
    MasterDetailGridState() {
        lots.sql().add("select id, description from platform_test.lot order by id");
        lots.setCachedUpdates(true);
        lots.setUpdateObject(&none);
        lots.open();
        weighings.sql().add("select id, lot_id, weight from platform_test.weighing order by id");
        weighings.setCachedUpdates(true);
        weighings.setUpdateObject(&none);
        weighings.open();
        grid = new MasterDetailGrid(&window, "grid");
        grid->masterLevel().addColumn({"colId", "id", "Id", 40});
        grid->masterLevel().addColumn({"colDescription", "description", "Lote", 120});
        grid->detailLevel().addColumn({"colWeighing", "id", "Pesagem", 60});
        grid->detailLevel().addColumn({"colWeight", "weight", "Peso", 60});
        grid->masterLevel().setDataSource(&lotSource);
        grid->detailLevel().setDataSource(&weighingSource);
        grid->setDetailLink("id", "lot_id");
        grid->setDetailLevelVisible(true);
        grid->setRowIndicatorWidth(kIndicatorWidth);
        window.resize(600, 300);
        grid->resize(600, 300);
        window.showModeless();
        QApplication::processEvents();
    }

    // The weighings shown under each lot, all rows open.
    std::vector<std::string> weighingsPerLot() {
        grid->expandAllRows();
        MasterDetailModel& shown = grid->gridModel();
        std::vector<std::string> lines;
        for (int row = 0; row < shown.rowCount(); ++row) {
            std::string line =
                grid->masterLevel()
                    .cellText(shown.masterRow(row), grid->masterLevel().columnIndex("colDescription"))
                    .toStdString() +
                ":";
            for (const int detailRow : shown.detailRows(row))
                line += " " + grid->detailLevel()
                                  .cellText(detailRow, grid->detailLevel().columnIndex("colWeighing"))
                                  .toStdString();
            lines.push_back(line);
        }
        return lines;
    }
    // Whether the row indicator beside the rectangle's rows shows the current-row triangle.
    bool markedBeside(const QRect& row) {
        const QImage shown = grid->viewport()->grab().toImage();
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = 0; x < kIndicatorWidth; ++x)
                if (QColor(shown.pixel(x, y)).lightness() < 60)
                    return true;
        return false;
    }
    QRect masterRowRect(int row) { return grid->visualRect(grid->masterIndex(row, 1)); }

    platform::db::UpdateSql none;
    Query lots, weighings;
    platform::db::DataSource lotSource{&lots}, weighingSource{&weighings};
    Form window;
    MasterDetailGrid* grid;
};

}  // namespace

TEST_F(MasterDetailGridState, AKeyEditedInTheCacheMovesItsRowWhenTheRowsAreShownAgain) {
    EXPECT_THAT(weighingsPerLot(), ElementsAre("lote um: 10 11", "lote dois: 12", "lote três:"));
    grid->setFilterRowVisible(true);

    // Weighing 12 moves to lot 3 in the cache while the user filters the lots shown.
    ASSERT_TRUE(weighings.locate("id", {12}));
    weighings.edit();
    QTest::keyClicks(grid->filterBox(0), "2");
    EXPECT_THAT(weighingsPerLot(), ElementsAre("lote dois: 12"));
    weighings.fieldByName("lot_id").setValue(3);
    grid->filterBox(0)->clear();
    EXPECT_THAT(weighingsPerLot(), ElementsAre("lote um: 10 11", "lote dois:", "lote três: 12"));
    weighings.post();
    EXPECT_THAT(weighingsPerLot(), ElementsAre("lote um: 10 11", "lote dois:", "lote três: 12"));

    // A lot's own key edited in the cache takes the weighings of its new key.
    ASSERT_TRUE(lots.locate("id", {1}));
    lots.edit();
    QTest::keyClicks(grid->filterBox(0), "1");
    EXPECT_THAT(weighingsPerLot(), ElementsAre("lote um: 10 11"));
    lots.fieldByName("id").setValue(3);
    grid->filterBox(0)->clear();
    EXPECT_THAT(weighingsPerLot(), ElementsAre("lote um: 12", "lote dois:", "lote três: 12"));
}

// A search reads the master's rows and then the detail's: the current row changes once, to the
// master query's row, also when the query moves before the grid takes its row.
TEST_F(MasterDetailGridState, ASearchChangesTheCurrentRowOnceToTheQuerysRow) {
    std::vector<QModelIndex> currents;
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged,
                     [&](const QModelIndex& current) { currents.push_back(current); });
    const struct {
        const char* what;
        int lot;
    } cases[] = {{"on the first row", 1}, {"moved to the last row while reading", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        currents.clear();
        lots.close();
        lots.open();
        weighings.close();
        weighings.open();
        if (c.lot == 3)
            lots.last();
        QApplication::processEvents();
        ASSERT_EQ(currents.size(), 1u);
        EXPECT_EQ(currents[0].row(), c.lot - 1);
        EXPECT_FALSE(currents[0].parent().isValid());
        EXPECT_EQ(lots.fieldByName("id").asInteger(), c.lot);
    }
}

TEST_F(MasterDetailGridState, TheIndicatorMarksOnlyTheCurrentRowAtEitherLevel) {
    grid->setRowExpanded(0, true);
    grid->setCurrentIndex(grid->masterIndex(2, 1));
    QApplication::processEvents();
    EXPECT_FALSE(markedBeside(masterRowRect(0)));
    EXPECT_FALSE(markedBeside(masterRowRect(1)));
    EXPECT_TRUE(markedBeside(masterRowRect(2)));

    // The second weighing of lot 1 becomes current: it is marked, and no lot is.
    const QRect weighing = grid->detailCellRect(0, 1, 0);
    ASSERT_FALSE(weighing.isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, weighing.center());
    QApplication::processEvents();
    ASSERT_EQ(weighings.fieldByName("id").asInteger(), 11);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(markedBeside(masterRowRect(row))) << "lot row " << row;
    EXPECT_TRUE(markedBeside(QRect(0, weighing.top(), kIndicatorWidth, weighing.height())));
    EXPECT_FALSE(markedBeside(grid->detailCellRect(0, 0, 0))) << "the first weighing";
}
