/*
 * Drives data-bound edits, combo boxes and grids in a window over a database query and checks that
 * values travel both ways. A data source passes the query's current record to the controls bound
 * to it, and a change made in a control goes back through the same source into the cached record,
 * where the other controls pick it up. Moving, posting and cancelling happen on the query, and the
 * controls are expected to follow. The grid tests read the model's texts, colours and roles, and
 * the last one compares pixels of the drawn widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/grid/Grids.h"
#include "platform/grid/RowIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "tests/testkit/AttachedDatabaseTest.h"
#include "tests/testkit/ModelRoles.h"

using namespace platform::ui;
using platform::db::DataSetState;
using platform::db::Query;
using platform::db::Variant;

namespace {

// Weighings with their lot, edited in the cache through controls of one window.
class DataControls : public testkit::AttachedDatabaseTest {
  protected:
    // Cached updates and the update object are in place before the query opens. The tests post and
    // cancel but never apply, so their edits stay in the cache.
    DataControls() {
        // The join brings the lot's description into each weighing, and ordering by id fixes which
        // record is number 1, 2 or 3, as the tests assume.
        weighings.sql().add("select w.id, w.lot_id, w.weight, l.description from platform_test.weighing w,");
        weighings.sql().add(" platform_test.lot l where l.id = w.lot_id order by w.id");
        weighings.setCachedUpdates(true);
        weighings.setUpdateObject(&none);
        weighings.open();
        lots.sql().add("select id, description from platform_test.lot order by id");
        lots.open();
    }

    // Shows the window with the controls the test has put in it, active as for a user.
    void showWindow() {
        // Showing without a modal loop returns to the test at once. Focus changes reach controls
        // only in an active window, so activation is requested and its pending events are handled
        // before a test moves the focus.
        window.showModeless();
        window.activateWindow();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the update object outlives the query that was
    // given its address.
    platform::db::UpdateSql none;
    Query weighings, lots;
    platform::db::DataSource source{&weighings};
    // Declared last so that it goes first: the window deletes its child controls while the source
    // and the queries they are bound to still exist.
    Form window;
};

}  // namespace

TEST_F(DataControls, EditWritesItsTextWhenItLosesTheFocusThenRunsItsLeaveHandler) {
    auto* weight = new DBEdit(&window, "DBE_Peso");
    auto* lotEdit = new DBEdit(&window, "DBE_Lote");
    weight->bind(&source, "weight");
    lotEdit->bind(&source, "lot_id");
    showWindow();
    // The control shows a decimal comma, while the field's asString() below uses a point.
    EXPECT_EQ(weight->text(), "250,5");
    int exits = 0;
    // Stays installed for the rest of the test, so it must not run again on the second record:
    // that one's weight is 260 and would fail the check for 251.75.
    weight->onExit = [&] {
        ++exits;
        EXPECT_EQ(weighings.fieldByName("weight").asString(), "251.75");  // written before the handler
    };
    weight->setFocus();
    // setText() does not emit textEdited in Qt, so the signal is sent by hand to make the change
    // count as typed.
    weight->setText("251,75");
    emit weight->textEdited("251,75");
    // Taking the focus away is what triggers the write and then the handler.
    lotEdit->setFocus();
    EXPECT_EQ(exits, 1);
    // Leaving the control writes the field but does not post; the record stays in edit until
    // post() below.
    EXPECT_EQ(weighings.state(), DataSetState::Edit);
    weighings.post();
    weighings.next();
    EXPECT_EQ(weight->text(), "260");  // follows the record

    weight->setFocus();
    weight->setText("muito");
    emit weight->textEdited("muito");
    std::vector<std::string> errors;
    // The write fails inside a focus change, where there is no caller to catch it, so the error is
    // collected through the application's hook. The hook refers to the local list and is therefore
    // removed before the test ends.
    Application::instance().setExceptionHook([&](const std::exception& e) { errors.push_back(e.what()); });
    lotEdit->setFocus();
    Application::instance().setExceptionHook(nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'muito' is not a valid floating point value for field 'WEIGHT'");
}

TEST_F(DataControls, CheckBoxComboBoxesAndTextWriteAndShowTheirValues) {
    // The last two arguments are the values for checked and unchecked. The first record's 250.5 is
    // neither and shows as unchecked; checking the box writes 300.
    auto* heavy = new DBCheckBox(&window, "DBC_Pesado", "Pesado", 300, 0);
    heavy->bind(&source, "weight");
    auto* lot = new DBComboBox(&window, "DBC_Lote");
    // Each item pairs a caption with the value it stores, so the field's 1 shows as "Lote um".
    lot->setItems({{"Lote um", 1}, {"Lote dois", 2}});
    lot->bind(&source, "lot_id");
    auto* lookup = new DBLookupComboBox(&window, "DBL_Lote");
    // Takes its entries from the second query: the id is matched with the field and the
    // description is shown.
    lookup->setList(lots, "id", "description");
    lookup->bind(&source, "lot_id");
    auto* description = new DBText(&window, "DBT_Descricao");
    description->bind(&source, "description");

    EXPECT_FALSE(heavy->isChecked());
    EXPECT_EQ(lot->currentText(), "Lote um");
    EXPECT_EQ(lookup->currentText(), "lote um");
    EXPECT_EQ(description->text(), "lote um");
    EXPECT_EQ(description->textFormat(), Qt::PlainText) << "a field's text is never read as markup";

    heavy->setChecked(true);
    EXPECT_EQ(weighings.fieldByName("weight").asString(), "300");
    // Emitted directly to stand for a user's choice, since setting an index from code does not
    // send this signal. It carries the item's position, so 1 means the second item and stores 2.
    lot->activated(1);
    EXPECT_EQ(weighings.fieldByName("lot_id").asInteger(), 2);
    // Both boxes are bound to lot_id, so a choice in one has to appear in the other.
    EXPECT_EQ(lookup->currentText(), "lote dois");
    lookup->activated(2);
    EXPECT_EQ(weighings.fieldByName("lot_id").asInteger(), 3);
    EXPECT_EQ(lot->currentIndex(), -1);  // no item holds 3

    // Nothing was posted, so cancelling drops the whole edit, and the lookup returns to the lot
    // stored in the record.
    weighings.cancel();
    EXPECT_EQ(weighings.fieldByName("lot_id").asInteger(), 1);
    EXPECT_EQ(lookup->currentText(), "lote um");
}

TEST_F(DataControls, GridsShowTheRowsAndFollowTheCurrentRecord) {
    auto* view = new GridTableView(&window, "view_Pesagem", true);
    view->addColumn({"colId", "id", "Id", 40});
    view->addColumn({"colPeso", "weight", "Peso", 60});
    view->addColumn({"colLote", "description", "Lote", 80});
    // Called with the column and a row counted from 0, and changes the style in place. The
    // condition names one field and one row, so just the weight 300 turns red.
    view->setCustomDrawCell([](const GridColumn& column, int row, CellStyle& style) {
        if (column.fieldName == "weight" && row == 2)
            style.text = Qt::red;
    });
    view->setDataSource(&source);
    QueryModel& model = *view->model();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.cellText(2, 1), "300");
    EXPECT_EQ(model.cellText(0, 2), "lote um");
    EXPECT_EQ(model.cellStyle(2, 1).text, QColor(Qt::red));
    EXPECT_EQ(model.cellStyle(1, 1).text, QColor(Qt::black));
    EXPECT_TRUE(view->banded());

    // Rows count from 0 and records from 1: choosing row 1 moves the query to record 2, and last()
    // below moves the view to row 2.
    view->setCurrentIndex(model.index(1, 0));
    EXPECT_EQ(weighings.recNo(), 2);
    weighings.last();
    EXPECT_EQ(view->currentIndex().row(), 2);

    auto* grid = new DataGrid(&window, "DBGrid1");
    grid->addColumn({"c", "weight", "Peso", 60});
    grid->setDataSource(&source);
    // The query stands on record 3 when row 0 is edited. The model has to move it to record 1
    // first, or 249 would land in the wrong weighing.
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 0), "249", Qt::EditRole));
    EXPECT_EQ(weighings.recNo(), 1);
    EXPECT_EQ(weighings.fieldByName("weight").asString(), "249");
    grid->setReadOnly(true);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(1, 0)) & Qt::ItemIsEditable);
}

// A view asks a cell's roles in one call when it draws it: the answers are data()'s, and the cell's
// custom drawing, which may read the row, runs once for all of them.
TEST_F(DataControls, AGridCellsRolesAskedTogetherAnswerAsEachAloneWithOneCustomDrawing) {
    auto* view = new GridTableView(&window, "view_Pesagem", true);
    view->addColumn({"colPeso", "weight", "Peso", 60});
    view->addColumn({"colLote", "description", "Lote", 80});
    int drawings = 0;
    view->setCustomDrawCell([&](const GridColumn&, int row, CellStyle& style) {
        ++drawings;
        if (row == 2)
            style.text = Qt::red;
    });
    view->setDataSource(&source);
    const QueryModel& model = *view->model();
    const std::vector<int> roles{Qt::DisplayRole,    Qt::EditRole,         Qt::FontRole,
                                 Qt::ForegroundRole, Qt::BackgroundRole,   Qt::CheckStateRole,
                                 Qt::ToolTipRole,    Qt::TextAlignmentRole};
    const struct {
        QModelIndex cell;
        int drawings;
    } cases[] = {{model.index(2, 0), 1}, {model.index(1, 1), 1}, {QModelIndex(), 0}};
    // The binding takes another name for the expected count because the handler adds to the outer
    // counter, which is set back to zero for each cell.
    for (const auto& [cell, expectedDrawings] : cases) {
        drawings = 0;
        const std::vector<QModelRoleData> asked = testkit::askTogether(model, cell, roles);
        // Checked before the roles are asked one by one, as those calls may run the handler again.
        // An invalid index has no cell to draw, hence zero.
        EXPECT_EQ(drawings, expectedDrawings) << "row " << cell.row() << ", column " << cell.column();
        testkit::expectEachAsAlone(model, cell, asked);
    }
    // Asking for the colour alone must still run the custom drawing. The handler looks at the row
    // and not the column, so the description is red as well.
    std::vector<QModelRoleData> text{QModelRoleData(Qt::ForegroundRole)};
    model.multiData(model.index(2, 1), text);
    EXPECT_EQ(text.front().data().value<QColor>(), QColor(Qt::red));
    // The window keeps the view after this body ends, but the drawing handler refers to a local
    // counter, so the view is left without rows.
    view->setDataSource(nullptr);
}

TEST_F(DataControls, GridCellsReadAsOnABrazilianWorkstation) {
    Query values;
    // One row with a column for each kind of value: decimals of both signs, an integer, a
    // timestamp at midnight, one with a time, and a text that holds a point.
    values.sql().add(
        "select cast(1234567.25 as numeric) valor, cast(-0.5 as numeric) saldo, cast(7 as int4) qtde,"
        " cast('2024-03-05' as timestamp(0)) dia, cast('2024-03-05 14:30:00' as timestamp(0)) momento,"
        " 'Lote 1.5' nome from dual");
    values.open();
    platform::db::DataSource valuesSource{&values};
    auto* grid = new DataGrid(&window, "DBGrid1");
    for (const char* field : {"valor", "saldo", "qtde", "dia", "momento", "nome"})
        grid->addColumn({field, field, field, 80});
    grid->setDataSource(&valuesSource);
    const QueryModel& model = *grid->model();

    // Numbers sit to the right with a comma and no thousands separator. A timestamp at midnight
    // shows its date alone, while 14:30 brings the time along. The point in "Lote 1.5" stays,
    // because a text is not reformatted.
    const struct {
        const char* text;
        Qt::Alignment alignment;
    } expected[] = {{"1234567,25", Qt::AlignRight},
                    {"-0,5", Qt::AlignRight},
                    {"7", Qt::AlignRight},
                    {"05/03/2024", Qt::AlignLeft},
                    {"05/03/2024 14:30:00", Qt::AlignLeft},
                    {"Lote 1.5", Qt::AlignLeft}};
    for (int column = 0; column < 6; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(model.cellText(0, column), expected[column].text);
        const auto alignment =
            model.data(model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>();
        // The mask drops any vertical flag, leaving the horizontal part to compare.
        EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, expected[column].alignment);
    }
    // The grid belongs to the window, which outlives this test's query and data source.
    grid->setDataSource(nullptr);
}

namespace {

// What the grid shows, as the user sees it.
QImage picture(QWidget& widget) {
    // Handles pending layout, scroll and paint events first, so the picture shows the state after
    // the last change.
    QApplication::processEvents();
    return widget.grab().toImage();
}

// Whether a dark mark (the indicator's triangle) is drawn in the rectangle.
bool hasDarkMark(const QImage& image, const QRect& area) {
    // QRect's bottom() and right() are the last pixels inside it, so both loops include them. The
    // backgrounds are far lighter than the limit of 60: the grey band has a lightness of 206. The
    // area has to lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(image.pixel(x, y)).lightness() < 60)
                return true;
    return false;
}

}  // namespace

TEST_F(DataControls, IndicatorAndRowTintFollowTheCurrentRecordAfterScrollingRight) {
    const QColor even(212, 208, 200);
    const QColor broken(255, 174, 174);
    auto* view = new GridTableView(&window, "view_Pesagem", true);
    // Three columns of 300 in a view 400 wide leave something to scroll.
    view->addColumn({"colId", "id", "Id", 300});
    view->addColumn({"colPeso", "weight", "Peso", 300});
    view->addColumn({"colLote", "description", "Lote", 300});
    view->setAlternatingRowBackgrounds(even, Qt::white);
    view->setCustomDrawCell([&](const GridColumn&, int row, CellStyle& style) {
        if (row == 2)
            style.background = broken;
    });
    view->setRowIndicatorWidth(9);
    view->setDataSource(&source);
    view->resize(400, 150);
    showWindow();

    // The query opens on record 1, so starting with row 1 and ending with row 0 makes every pass a
    // real move, the last one backwards.
    for (int current : {1, 2, 0}) {
        SCOPED_TRACE(current);
        // Moves before scrolling, since a view may bring its new current cell back into sight and
        // undo the scroll.
        weighings.setRecNo(current + 1);
        // The user scrolls right, away from the current cell.
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        const QImage shown = picture(*view);
        // The header and the viewport are placed relative to the view, and so is the grabbed
        // picture, so their positions serve directly as pixel coordinates.
        const int indicatorLeft = view->verticalHeader()->x();
        const int cellX = view->viewport()->x() + view->viewport()->width() / 2;
        // Expected colours by row: 0 takes the grey band, 1 is white, and 2 would be grey too but
        // for the handler's broken colour, which wins.
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            const int top = view->viewport()->y() + view->rowViewportPosition(row);
            // One pixel less than the row's height keeps its bottom edge out of the search.
            const QRect indicator(indicatorLeft, top, view->verticalHeader()->width(),
                                  view->rowHeight(row) - 1);
            EXPECT_EQ(hasDarkMark(shown, indicator), row == current);
            // Away from the current cell, still in the current row: the row's colour, tinted.
            const QColor rowColour = row == 2 ? broken : row % 2 == 0 ? even : QColor(Qt::white);
            // Taken at the middle of the row and of the viewport; the point has to fall clear of
            // the cell's text, or it would return the text's colour.
            const QColor cell(shown.pixel(cellX, top + view->rowHeight(row) / 2));
            if (row == current) {
                EXPECT_NE(cell, rowColour);
                // The tint is worked out from the row's own colour, the handler's included, rather
                // than replacing it with one fixed highlight.
                EXPECT_EQ(cell, currentRowBackground(rowColour));
                EXPECT_GT(cell.lightness(), 120) << "black text stays readable";
            } else {
                EXPECT_EQ(cell, rowColour);
            }
        }
    }
    // The tint keeps rows told apart: a broken row stays distinct from a plain one.
    EXPECT_NE(currentRowBackground(broken), currentRowBackground(Qt::white));
    EXPECT_NE(currentRowBackground(even), currentRowBackground(Qt::white));
}
