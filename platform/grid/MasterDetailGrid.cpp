/*
 * Shows a master query as tree rows that open onto detail rows, which are painted, hit-tested and
 * edited here instead of by a delegate. Changes in a level arrive through levelChanged, which
 * refreshes the model; a model reset reopens the remembered rows and queues followMaster, so the
 * grid takes the query's current row. In the other direction currentChanged moves the queries to
 * the row the user picks, and following_ keeps the first path from setting off the second. Model
 * column 0 holds the indicator and expander, so master column n is model column n + 1.
 */
#include "platform/grid/MasterDetailGrid.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "platform/db/Query.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/MasterCellDelegate.h"
#include "platform/grid/RowIndicator.h"
#include "platform/ui/Application.h"

namespace platform::ui {
namespace {

constexpr int kExpanderWidth = 16;
constexpr int kDetailIndent = 8;
const QColor kDetailHeaderColour(212, 208, 200);
const QColor kGridLine(208, 208, 208);

}  // namespace

// The levels are declared before model_, so they exist when the model is given them. They can
// report to the grid before model_ is set, so columnsChanged and levelChanged check it for null.
MasterDetailGrid::MasterDetailGrid(QWidget* parent, const char* name)
    : QTreeView(parent), model_(std::make_unique<MasterDetailModel>(master_, detail_)) {
    setObjectName(name);
    header_ = new GridHeader(this);
    header_->setStretchLastSection(false);
    // Column 0 may be as narrow as the indicator, 10 pixels by default; the header would otherwise
    // raise it to its own minimum.
    header_->setMinimumSectionSize(1);
    setHeader(header_);
    // Made at once, so that a window's translation reaches its texts before it first opens.
    popup_ = new MemoPopup(this);  // owned by the grid
    // Set before the connections below: Qt runs slots in the order they were connected, so the
    // view has already forgotten its open rows when the modelReset handler expands them again.
    setModel(model_.get());
    // Tab and Shift+Tab leave the grid for the window's next control; the arrows walk the cells.
    setTabKeyNavigation(false);
    // The view measures one row and uses its height for the rest, so detail rows and their headers
    // are as high as master rows.
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setExpandsOnDoubleClick(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setIndentation(indicatorWidth_);
    setItemDelegate(new MasterCellDelegate(this, master_));  // owned by the grid
    useClassicSelectionColours(this);
    // Open rows are remembered by master key, not by row number, so they survive a reset that
    // moves or hides rows. The index is a master row here, since detail rows have no children.
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { expandedKeys_.insert(model_->masterKey(index.row())); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { expandedKeys_.erase(model_->masterKey(index.row())); });
    connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] {
        restoreExpanded();
        followMasterLater();
    });
    header_->onFilterEdited = [this](int section, const QString& text) {
        if (section > 0)
            master_.setFilterText(section - 1, text);
    };
}

MasterDetailGrid::~MasterDetailGrid() {
    // The queries may outlive the grid: they must not reach it any more.
    for (GridLevel* level : {&master_, &detail_})
        if (level->linkedSource())
            level->linkedSource()->removeLink(level);
    // The model is a member and dies before the QTreeView base, so the view lets go of it here.
    // The header is silenced first, so that losing its sections sends no signals into a grid being
    // torn down.
    header_->blockSignals(true);
    setModel(nullptr);
}

void MasterDetailGrid::setDetailLink(std::string masterKeyField, std::string detailKeyField) {
    model_->setDetailLink(std::move(masterKeyField), std::move(detailKeyField));
}

void MasterDetailGrid::setDetailLevelVisible(bool visible) {
    model_->setDetailVisible(visible);
    placeIndicator();
}

// With the default indicator width of 10 the indentation is 26 while the detail level is visible,
// else 10. applyColumns must follow, as it copies the indentation into column 0's width.
void MasterDetailGrid::placeIndicator() {
    // The +/- boxes take room only while there is a detail level to open.
    setIndentation(indicatorWidth_ + (model_->detailVisible() ? kExpanderWidth : 0));
    applyColumns();
}

void MasterDetailGrid::columnsChanged() {
    if (!model_)
        return;
    model_->restart();
    std::vector<bool> filterable{false};
    for (const GridColumn& column : master_.columns())
        filterable.push_back(column.kind != CellKind::CheckBox);
    header_->setFilterableSections(std::move(filterable));
    applyColumns();
}

void MasterDetailGrid::applyColumns() {
    const auto& columns = master_.columns();
    setColumnWidth(0, indentation());
    for (size_t i = 0; i < columns.size(); ++i) {
        const int section = static_cast<int>(i) + 1;
        setColumnHidden(section, !columns[i].visible);
        setColumnWidth(section, columns[i].width);
        // A hidden column filters nothing.
        if (QLineEdit* box = header_->filterBox(section); box && !columns[i].visible)
            box->clear();
    }
    viewport()->update();
}

void MasterDetailGrid::setRowIndicatorWidth(int width) {
    indicatorWidth_ = width;
    placeIndicator();
}

void MasterDetailGrid::setEmptyText(const QString& text) {
    emptyText_ = text;
    viewport()->update();
}

void MasterDetailGrid::lookChanged(const GridLevel& level) {
    // The grid's font is its master cells' too, as a plain grid's: a cell whose font differs from
    // its view's is given a font of its own each time it is drawn.
    if (&level == &master_)
        setFont(master_.contentStyle().font);
    doItemsLayout();
}

void MasterDetailGrid::levelChanged(const GridLevel& level, bool rowsMayHaveChanged) {
    if (!model_)
        return;
    if (rowsMayHaveChanged) {
        model_->refresh(level);
        if (onRowsShownChanged)
            onRowsShownChanged();
    }
    // A refresh that reset the model has set followPending_ through modelReset, and the queued
    // call will follow the master. Otherwise its row is taken at once.
    if (&level == &master_ && !followPending_)
        followMaster();
    viewport()->update();
}

// Makes the master query's record the current row. recNo counts from 1: record 5 is query row 4,
// and shown row 3 if the filter hides one row before it. A record the filter hides moves nothing.
void MasterDetailGrid::followMaster() {
    const db::Query* q = master_.query();
    if (!q || !q->active() || q->recNo() < 1)
        return;
    const int row = model_->shownRow(q->recNo() - 1);
    if (row < 0)
        return;
    const QModelIndex current = currentIndex();
    // A current detail row counts as its master row, so it stays current while the master stands
    // on that row.
    const QModelIndex currentTop = current.parent().isValid() ? current.parent() : current;
    if (currentTop.isValid() && currentTop.row() == row)
        return;
    int column = current.isValid() && !current.parent().isValid() ? current.column() : 0;
    // Column 0 is no cell to stand on. Coming from a detail row, from no cell or from a hidden
    // column, the first visible master column is taken; with none visible, index() gives an
    // invalid index.
    if (column == 0 || isColumnHidden(column)) {
        column = 1;
        while (column < model_->columnCount() && isColumnHidden(column))
            ++column;
    }
    // currentChanged runs inside setCurrentIndex and would send the row back to the query without
    // this flag.
    following_ = true;
    setCurrentIndex(model_->index(row, column));
    following_ = false;
}

// Several resets in a row share one queued call through followPending_. The grid is the call's
// context, so Qt drops the call if the grid is destroyed first.
void MasterDetailGrid::followMasterLater() {
    if (followPending_)
        return;
    followPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { followPendingMaster(); }, Qt::QueuedConnection);
}

void MasterDetailGrid::followPendingMaster() {
    // A focus or key event may have taken the row already; the queued call then has nothing to do.
    if (!followPending_)
        return;
    followPending_ = false;
    followMaster();
}

void MasterDetailGrid::restoreExpanded() {
    if (expandedKeys_.empty() || !model_->detailVisible())
        return;
    for (int row = 0; row < model_->shownCount(); ++row)
        if (expandedKeys_.contains(model_->masterKey(row))) {
            const QModelIndex index = model_->index(row, 0);
            // A remembered row without detail rows stays closed but keeps its key, so a later
            // reset can open it again.
            if (model_->rowCount(index) > 0)
                expand(index);
        }
}

bool MasterDetailGrid::rowExpanded(int shownRow) const {
    return isExpanded(model_->index(shownRow, 0));
}

void MasterDetailGrid::setRowExpanded(int shownRow, bool expanded) {
    setExpanded(model_->index(shownRow, 0), expanded);
}

void MasterDetailGrid::expandAllRows() {
    // expandAll does not emit expanded for each row, so the keys are recorded here for later
    // resets.
    for (int row = 0; row < model_->shownCount(); ++row)
        expandedKeys_.insert(model_->masterKey(row));
    expandAll();
}

std::vector<db::Variant> MasterDetailGrid::shownValues(const GridLevel& level, int column) const {
    std::vector<db::Variant> values;
    for (int row = 0; row < model_->shownCount(); ++row) {
        if (&level == &master_) {
            values.push_back(master_.value(model_->masterRow(row), column));
        } else if (rowExpanded(row)) {
            for (int detailRow : model_->detailRows(row))
                values.push_back(detail_.value(detailRow, column));
        }
    }
    return values;
}

QModelIndex MasterDetailGrid::masterIndex(int shownRow, int column) const {
    return model_->index(shownRow, column + 1);
}

// ---- detail rows ----------------------------------------------------------------------------------

int MasterDetailGrid::detailLeft() const {
    // The position of column 0 moves with horizontal scrolling, so detail cells scroll along with
    // the master's. Unscrolled, with the default widths, the left edge is 0 + 26 + 8 = 34.
    return columnViewportPosition(0) + indentation() + kDetailIndent;
}

// Adds up the visible columns before this one: from a left edge of 34, with widths 100, 50
// (hidden) and 80, column 2 starts at 134.
QRect MasterDetailGrid::detailColumnRect(int column, const QRect& row) const {
    int x = detailLeft();
    const auto& columns = detail_.columns();
    for (int i = 0; i < column; ++i)
        if (columns[i].visible)
            x += columns[i].width;
    return {x, row.top(), columns.at(column).width, row.height()};
}

// The same walk as detailColumnRect, so a click finds the cell drawn there. A first column 100
// wide from 34 takes 34 to 133; positions beside the cells give -1.
int MasterDetailGrid::detailColumnAt(int x) const {
    int left = detailLeft();
    const auto& columns = detail_.columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].visible)
            continue;
        if (x >= left && x < left + columns[i].width)
            return static_cast<int>(i);
        left += columns[i].width;
    }
    return -1;
}

QRect MasterDetailGrid::rowRect(const QModelIndex& index) const {
    // Column 0 is filled by the indentation, so the first visible master column gives the height.
    // Detail rows have the same model columns, so this works for them too.
    for (int column = 1; index.isValid() && column < model_->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        const QRect cell = visualRect(index.siblingAtColumn(column));
        if (cell.height() > 0)
            return {0, cell.top(), viewport()->width(), cell.height()};
    }
    return {};
}

QRect MasterDetailGrid::detailCellRect(int shownRow, int item, int column) const {
    // Child row 0 is the detail header, so item 0 is child row 1.
    const QRect row = rowRect(model_->index(item + 1, 0, model_->index(shownRow, 0)));
    return row.isEmpty() ? QRect() : detailColumnRect(column, row);
}

void MasterDetailGrid::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // Detail rows bypass the delegate and drawBranches, so drawDetailRow paints their indicator
    // itself.
    if (index.parent().isValid())
        drawDetailRow(painter, option.rect, index);
    else
        QTreeView::drawRow(painter, option, index);
}

void MasterDetailGrid::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    const QModelIndex current = currentIndex();
    drawRowIndicator(painter, QRect(rect.left(), rect.top(), indicatorWidth_, rect.height()),
                     current.isValid() && !current.parent().isValid() && current.row() == index.row());
    const QRect expander(rect.left() + indicatorWidth_, rect.top(), rect.width() - indicatorWidth_,
                         rect.height());
    painter->fillRect(expander, Qt::white);
    if (model_->rowCount(index) == 0)
        return;
    const QRect box(expander.center().x() - 4, expander.center().y() - 4, 8, 8);
    painter->save();
    painter->setPen(QColor(128, 128, 128));
    painter->setBrush(Qt::white);
    painter->drawRect(box);
    painter->setPen(Qt::black);
    painter->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
    // The horizontal stroke alone is a minus; a closed row gets the vertical one too and shows a
    // plus.
    if (!isExpanded(index))
        painter->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    painter->restore();
}

void MasterDetailGrid::drawDetailRow(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    const QModelIndex current = currentIndex();
    // The model column is left out, as it means nothing in a detail row: detailColumn_ holds the
    // focused cell. Without a current index the parents differ, since a detail row's parent is
    // valid.
    const bool currentRow = current.parent() == index.parent() && current.row() == index.row();
    const int left = columnViewportPosition(0);
    painter->fillRect(QRect(left, rect.top(), viewport()->width() - left, rect.height()), Qt::white);
    drawRowIndicator(painter, QRect(left, rect.top(), indicatorWidth_, rect.height()),
                     currentRow && model_->isDetailRow(index));
    painter->save();
    painter->setPen(kGridLine);
    // The middle of the expander strip: 10 + 8 = 18 pixels from the row's left edge by default.
    const int nesting = left + indicatorWidth_ + kExpanderWidth / 2;
    painter->drawLine(nesting, rect.top(), nesting, rect.bottom());
    const auto& columns = detail_.columns();
    const bool header = model_->isDetailHeader(index);
    const int row = header ? -1 : model_->detailRow(index);
    for (size_t i = 0; i < columns.size(); ++i) {
        const GridColumn& column = columns[i];
        if (!column.visible)
            continue;
        const int c = static_cast<int>(i);
        const QRect cell = detailColumnRect(c, rect);
        if (header) {
            painter->fillRect(
                cell, column.headerBackground.isValid() ? column.headerBackground : kDetailHeaderColour);
            painter->setPen(column.headerText.isValid() ? column.headerText
                                                        : palette().color(QPalette::ButtonText));
            painter->setFont(column.headerFont.value_or(font()));
            painter->drawText(cell.adjusted(4, 0, -4, 0),
                              static_cast<int>(column.headerAlignment | Qt::AlignVCenter), column.caption);
            painter->setPen(palette().color(QPalette::Mid));
        } else {
            const CellStyle look = detail_.cellStyle(row, c);
            const bool focused = currentRow && c == detailColumn_;
            painter->fillRect(cell, focused ? palette().color(QPalette::Highlight) : look.background);
            if (column.kind == CellKind::CheckBox) {
                QStyleOptionButton check;
                const int size = style()->pixelMetric(QStyle::PM_IndicatorWidth);
                check.rect = QRect(cell.center().x() - size / 2, cell.center().y() - size / 2, size, size);
                check.state =
                    QStyle::State_Enabled | (detail_.checked(row, c) ? QStyle::State_On : QStyle::State_Off);
                style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, this);
            } else {
                painter->setFont(look.font);
                painter->setPen(focused ? palette().color(QPalette::HighlightedText) : look.text);
                const QRect textRect = cell.adjusted(3, 0, -3, 0);
                const QFontMetrics metrics = painter->fontMetrics();
                painter->drawText(
                    textRect, static_cast<int>(detail_.alignment(c)),
                    metrics.elidedText(elisionHead(detail_.cellText(row, c), metrics, textRect.width()),
                                       Qt::ElideRight, textRect.width()));
            }
            if (focused && column.kind == CellKind::Memo)
                drawPopupButton(painter, popupButtonRect(cell), palette());
            painter->setPen(kGridLine);
        }
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    }
    painter->restore();
}

void MasterDetailGrid::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (!showsEmptyText())
        return;
    QPainter painter(viewport());
    painter.setPen(QColor(96, 96, 96));
    painter.setFont(master_.contentStyle().font);
    painter.drawText(viewport()->rect().adjusted(8, 16, -8, 0), Qt::AlignHCenter | Qt::AlignTop, emptyText_);
}

// ---- the user -------------------------------------------------------------------------------------

bool MasterDetailGrid::masterMemoButtonHit(const QModelIndex& index, const QPoint& pos) const {
    // The same test as in the delegate's paint, as the button is drawn on the current memo cell
    // alone. One press makes the cell current, and a later one can hit the button.
    return index.isValid() && index == currentIndex() && !index.parent().isValid() && index.column() > 0 &&
           master_.columns().at(index.column() - 1).kind == CellKind::Memo &&
           popupButtonRect(visualRect(index)).contains(pos);
}

void MasterDetailGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Presses on a detail header, or with another button on a detail row, end here without
    // reaching QTreeView.
    if (index.parent().isValid()) {
        // Detail rows are drawn by the grid, so it reads their clicks itself.
        if (!model_->isDetailRow(index) || event->button() != Qt::LeftButton)
            return;
        const int column = detailColumnAt(event->position().toPoint().x());
        // A press beside the cells makes the row current but leaves the focused column as it was.
        if (column >= 0)
            detailColumn_ = column;
        setCurrentIndex(index);
        viewport()->update();
        if (column < 0)
            return;
        const QRect cell = detailColumnRect(column, rowRect(index));
        const int row = model_->detailRow(index);
        // A press anywhere in a check box cell toggles it. A memo's button works on the same press
        // that makes its cell current, unlike a master cell's.
        if (detail_.columns()[column].kind == CellKind::CheckBox)
            toggleDetailMark(row, column);
        else if (detail_.columns()[column].kind == CellKind::Memo &&
                 popupButtonRect(cell).contains(event->position().toPoint()))
            openPopup(detail_, index.parent().row(), index.row() - 1, column);
        return;
    }
    if (masterMemoButtonHit(index, event->position().toPoint())) {
        openPopup(master_, index.row(), -1, index.column() - 1);
        return;
    }
    QTreeView::mousePressEvent(event);
}

void MasterDetailGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.parent().isValid()) {
        const int column = detailColumnAt(event->position().toPoint().x());
        if (model_->isDetailRow(index) && column >= 0)
            openPopup(detail_, index.parent().row(), index.row() - 1, column);
        return;
    }
    if (index.isValid() && index.column() > 0 &&
        master_.columns().at(index.column() - 1).kind == CellKind::Memo) {
        // Made current first, so currentChanged sends the row to the query before the column's
        // init handler runs.
        setCurrentIndex(index);
        openPopup(master_, index.row(), -1, index.column() - 1);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void MasterDetailGrid::focusInEvent(QFocusEvent* event) {
    // Focused without a current row, the view would make the first row current, and the query follow.
    followPendingMaster();
    QTreeView::focusInEvent(event);
}

void MasterDetailGrid::keyPressEvent(QKeyEvent* event) {
    // The key has to act from the master's row, so a pending follow comes before the current cell
    // is read.
    followPendingMaster();
    const QModelIndex current = currentIndex();
    const bool opensPopup =
        event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier);
    // The key is used up even when no pop-up opens, as on a detail header or a cell that is no
    // memo.
    if (opensPopup && current.isValid()) {
        if (current.parent().isValid() && model_->isDetailRow(current) && detailColumn_ >= 0)
            openPopup(detail_, current.parent().row(), current.row() - 1, detailColumn_);
        else if (!current.parent().isValid() && current.column() > 0)
            openPopup(master_, current.row(), -1, current.column() - 1);
        return;
    }
    // detailColumn_ is -1 until a press picks a detail cell. Before that, Space on a detail row
    // goes on to QTreeView, and F4 opens nothing there.
    if (event->key() == Qt::Key_Space && model_->isDetailRow(current) && detailColumn_ >= 0 &&
        detail_.columns()[detailColumn_].kind == CellKind::CheckBox) {
        toggleDetailMark(model_->detailRow(current), detailColumn_);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void MasterDetailGrid::toggleDetailMark(int detailRow, int column) {
    model_->setDetailValue(detailRow, column, detail_.checked(detailRow, column) ? 0 : 1);
    viewport()->update();
}

void MasterDetailGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    viewport()->update();  // the row indicator moves
    if (following_ || !current.isValid())
        return;
    const QModelIndex top = current.parent().isValid() ? current.parent() : current;
    if (top.row() >= model_->shownCount())
        return;
    // Both rows are worked out before the queries move, while current still fits the model's rows.
    const int masterRow = model_->masterRow(top.row());
    const int detailRow = model_->isDetailRow(current) ? model_->detailRow(current) : -1;
    // The master moves before the detail, and each is left alone if it already stands on the
    // record. Query row 4 is record 5. The lambda refers to locals, so dispatch must run it before
    // returning.
    Application::instance().dispatch([&] {
        db::Query* master = master_.query();
        if (master && master->active() && master->recNo() != masterRow + 1)
            master->setRecNo(masterRow + 1);
        db::Query* detail = detail_.query();
        if (detailRow >= 0 && detail && detail->active() && detail->recNo() != detailRow + 1)
            detail->setRecNo(detailRow + 1);
    });
}

void MasterDetailGrid::openPopup(const GridLevel& level, int shownRow, int item, int column) {
    const GridColumn& target = level.columns().at(column);
    if (target.kind != CellKind::Memo)
        return;
    // Set after the init handler has returned, so a handler that leaves by an exception keeps it
    // false and no pop-up opens.
    bool opens = false;
    Application::instance().dispatch([&] {
        if (target.onInitPopup)
            target.onInitPopup();
        opens = true;
    });
    if (!opens)
        return;
    // item matters for detail cells alone; callers pass -1 for the master. detailRowAt throws if
    // there is no such item.
    const bool master = &level == &master_;
    const QRect cell =
        master ? visualRect(masterIndex(shownRow, column)) : detailCellRect(shownRow, item, column);
    const int row = master ? model_->masterRow(shownRow) : model_->detailRowAt(shownRow, item);
    // The pop-up gets the value in full, not the shortened text of the cell, and the cell's
    // rectangle in screen coordinates.
    popup_->showText(QString::fromStdString(level.value(row, column).toString()),
                     QRect(viewport()->mapToGlobal(cell.topLeft()), cell.size()), target.onPopupOpen);
}

// ---- the grid's own filter ------------------------------------------------------------------------

void MasterDetailGrid::setFilterRowVisible(bool visible) {
    if (!visible)
        header_->clearFilterTexts();
    header_->setFilterRowVisible(visible);
    // The filter row changes the header's height, so the view places header and viewport anew.
    updateGeometries();
}

bool MasterDetailGrid::filterRowVisible() const {
    return header_->filterRowVisible();
}

QLineEdit* MasterDetailGrid::filterBox(int masterColumn) const {
    return header_->filterBox(masterColumn + 1);
}

}  // namespace platform::ui
