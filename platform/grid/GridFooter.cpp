/*
 * Draws a strip of row counts aligned with the columns of a table view. Summaries are stored by
 * column name and looked up again at each paint, so nothing is cached: a change of column width,
 * scroll position or rows only has to trigger a repaint. The position comes from the view's header
 * and the text from its query through formatDisplay().
 */
#include "platform/grid/GridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include "platform/db/Query.h"
#include "platform/grid/DisplayFormat.h"
#include "platform/grid/Grids.h"

namespace platform::ui {

GridFooter::GridFooter(GridTableView& view, const char* name) : QWidget(view.parentWidget()), view_(view) {
    setObjectName(name);
    setFixedHeight(fontMetrics().height() + 8);
    auto repaint = [this] { update(); };
    connect(view.horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(view.horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    // Only the model that the view has at construction is connected here.
    if (QAbstractItemModel* model = view.model()) {
        connect(model, &QAbstractItemModel::modelReset, this, repaint);
        connect(model, &QAbstractItemModel::rowsInserted, this, repaint);
        connect(model, &QAbstractItemModel::rowsRemoved, this, repaint);
    }
}

void GridFooter::addCount(const std::string& columnName, const std::string& displayFormat) {
    summaries_.push_back({columnName, displayFormat});
    update();
}

int GridFooter::columnIndex(const std::string& columnName) const {
    auto& columns = view_.columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == columnName)
            return static_cast<int>(i);
    return -1;
}

QString GridFooter::summaryText(const std::string& columnName) const {
    for (const Summary& summary : summaries_)
        if (summary.columnName == columnName) {
            const db::Query* query = view_.query();
            // An inactive query counts as 0 rows, so "Total:,0" gives "Total:0"; with 1234 rows it
            // gives "Total:1.234".
            const int rows = query && query->active() ? query->recordCount() : 0;
            return QString::fromStdString(formatDisplay(summary.displayFormat, rows));
        }
    return {};
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().topLeft(), rect().topRight());
    painter.setPen(palette().color(QPalette::ButtonText));
    const QHeaderView* header = view_.horizontalHeader();
    // Section positions count from the view's viewport, which starts to the right of a visible row
    // indicator. The difference between the two widgets' x in the window carries them over to the
    // footer.
    const int offset = view_.viewport()->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
    for (const Summary& summary : summaries_) {
        const int column = columnIndex(summary.columnName);
        // A name that matches no column gives -1 and is skipped, as is a hidden column.
        if (column < 0 || header->isSectionHidden(column))
            continue;
        const QRect cell(offset + header->sectionViewportPosition(column), 0, header->sectionSize(column),
                         height());
        painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         summaryText(summary.columnName));
    }
}

}  // namespace platform::ui
