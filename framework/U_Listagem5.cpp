/*
 * Turns the columns of a grid into a printed listing. Both CriaRelatorio overloads hand the grid's
 * query to the report as its rows, then call addColumn for the columns they take, which puts a
 * title in the grey band and a matching field in the detail band. Columns run from left to right,
 * so a position depends on the columns placed before it. Calls append to the bands, so a report is
 * meant for one call.
 */
#include "framework/U_Listagem5.h"

#include <algorithm>

#include "platform/db/Query.h"

using namespace platform::report;
using platform::db::FieldKind;

namespace {

bool isNumeric(FieldKind kind) {
    return kind == FieldKind::SmallInt || kind == FieldKind::Integer || kind == FieldKind::Float ||
           kind == FieldKind::LargeInt;
}

// A column whose field is not found comes in as null and stays on the left.
bool rightAlignedInGrid(const platform::db::Field* field) {
    return field && isNumeric(field->kind());
}

// The grid views also print text and dates on the right.
bool rightAlignedInView(const platform::db::Field* field) {
    return field && (isNumeric(field->kind()) || field->kind() == FieldKind::String ||
                     field->kind() == FieldKind::DateTime);
}

}  // namespace

TF_Listagem5::TF_Listagem5() {
    QRBand2->height = pixels(66);
    QRImage1->geometry = {0, pixels(2), pixels(145), pixels(61)};
    QRLabel1->geometry.moveTop(pixels(36));
    // The base's two lines are switched off; the footer band's own top frame stands in for the
    // lower one.
    QRShape2->enabled = false;
    ShapeRodape->enabled = false;
    QRBand4->frameTop = true;

    ColumnHeaderBand1 = &addBand(BandKind::ColumnHeader, pixels(20));
    ColumnHeaderBand1->background = QColor(192, 192, 192);
    DetailBand1 = &addBand(BandKind::Detail, pixels(17));
    DetailBand1->background = Qt::white;
}

void TF_Listagem5::CriaRelatorio(platform::ui::DataGrid& Grid) {
    const platform::db::Query* query = Grid.query();
    if (!query)
        return;
    rows = std::make_unique<QueryRows>(*query);
    for (const platform::ui::GridColumn& column : Grid.columns())
        addColumn(column.caption, column.fieldName, column.width,
                  rightAlignedInGrid(query->findField(column.fieldName)));
}

void TF_Listagem5::CriaRelatorio(platform::ui::GridTableView& cxGridTV) {
    const platform::db::Query* query = cxGridTV.query();
    if (!query)
        return;
    rows = std::make_unique<QueryRows>(*query);
    for (const platform::ui::GridColumn& column : cxGridTV.columns())
        if (column.visible || !cxGridTV.banded())
            addColumn(column.caption, column.fieldName, column.width,
                      rightAlignedInView(query->findField(column.fieldName)));
}

void TF_Listagem5::addColumn(const QString& heading, const std::string& fieldName, int columnWidth,
                             bool alignRight) {
    const Qt::Alignment alignment = alignRight ? Qt::AlignRight : Qt::AlignLeft;
    // The first column starts at 1, a later one 10 after the edge reached so far.
    const double left =
        ColumnHeaderBand1->elements().empty() ? pixels(1) : ColumnHeaderBand1->rightmostEdge() + pixels(10);

    Label& headingLabel = ColumnHeaderBand1->add<Label>({left, pixels(2), pixels(columnWidth), pixels(16)});
    headingLabel.caption = heading;
    headingLabel.style.bold = true;
    headingLabel.style.alignment = alignment;
    headingLabel.style.transparent = true;

    DataField& dataField = DetailBand1->add<DataField>({left, pixels(1), pixels(columnWidth), pixels(15)});
    dataField.fieldName = fieldName;
    dataField.style.alignment = alignment;

    // Widths 300, 300 and 200 span 1 to 301, 311 to 611 and 621 to 821, which is too wide for
    // portrait. The right-hand footer items move along: the page number ends at 668 + 50 = 718
    // before and at 1046 after.
    if (dataField.geometry.right() > bandWidth() && orientation == QPageLayout::Portrait) {
        orientation = QPageLayout::Landscape;
        for (Element* item : std::initializer_list<Element*>{QRLabel5, QRSysData1, QRLabel6, QRSysData2})
            item->geometry.translate(pixels(328), 0);
    }
    // Measured again because the page may just have turned. A column that still does not fit loses
    // title and field together, so the two bands keep matching; the columns after it are still
    // tried.
    if (dataField.geometry.right() > bandWidth()) {
        ColumnHeaderBand1->remove(headingLabel);
        DetailBand1->remove(dataField);
    }
}
