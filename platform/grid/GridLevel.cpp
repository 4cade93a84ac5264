/*
 * Supplies the texts, styles and filter results of one level from its query, and tells the
 * listener when they change. Each cell goes through value(), which cellText() turns into the shown
 * text and the filter then searches. Notifications from the data source arrive in stateChanged()
 * and dataChanged(), which decide whether the set of rows may differ. Nothing is cached except the
 * last row count, needed for that decision.
 */
#include "platform/grid/GridLevel.h"

#include "platform/db/Query.h"
#include "platform/grid/RowIndicator.h"

namespace platform::ui {
namespace {

// The text a filter compares with: a memo's whole text, any other cell's text as shown.
QString filterableText(const GridLevel& level, int row, int column) {
    if (level.columns().at(column).kind == CellKind::Memo)
        return QString::fromStdString(level.value(row, column).toString());
    return level.cellText(row, column);
}

}  // namespace

void GridLevel::addColumn(GridColumn column) {
    columns_.push_back(std::move(column));
    if (listener_)
        listener_->columnsChanged();
}

GridColumn* GridLevel::columnByName(std::string_view name) {
    const int index = columnIndex(name);
    return index < 0 ? nullptr : &columns_[index];
}

int GridLevel::columnIndex(std::string_view name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void GridLevel::applyColumns() {
    if (listener_)
        listener_->applyColumns();
}

void GridLevel::setDataSource(db::DataSource* source) {
    // The old link is removed before the new one is added, so the level does not keep hearing from
    // its former source. The call to stateChanged() then reports the new rows without waiting for
    // the source.
    if (linkedSource())
        linkedSource()->removeLink(this);
    if (source)
        source->addLink(this);
    stateChanged();
}

void GridLevel::setContentStyle(const CellStyle& style) {
    contentStyle_ = style;
    contentStyle_.font = cellFont(style.font);
    if (listener_)
        listener_->lookChanged(*this);
}

db::Variant GridLevel::value(int row, int column) const {
    const db::Query* q = query();
    if (!q || !q->active())
        return {};
    // A column's own text function takes precedence over its field. A field name the query does
    // not know gives an empty value.
    if (const auto& text = columns_.at(column).text)
        return text(row).toStdString();
    const db::Field* f = q->findField(columns_.at(column).fieldName);
    return f ? q->rowValue(row, f->index()) : db::Variant();
}

QString GridLevel::cellText(int row, int column) const {
    return cellDisplayText(value(row, column), columns_.at(column).kind);
}

Qt::Alignment GridLevel::alignment(int column) const {
    const db::Query* q = query();
    // Alignment follows the field even when the column has its own text function; without an
    // active query or a known field it is left.
    const db::Field* f = q && q->active() ? q->findField(columns_.at(column).fieldName) : nullptr;
    return (f && isNumberKind(f->kind()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

CellStyle GridLevel::cellStyle(int row, int column) const {
    // The handler changes a copy, so what it sets for one cell does not reach the next.
    CellStyle style = contentStyle_;
    if (customDrawCell_)
        customDrawCell_(columns_.at(column), row, style);
    return style;
}

void GridLevel::setFilterText(int column, const QString& text) {
    // Blank text removes the entry, which keeps filtered() a plain test for emptiness. Other text
    // is stored trimmed: " Ana " filters by "Ana".
    if (text.trimmed().isEmpty())
        filters_.erase(column);
    else
        filters_[column] = text.trimmed();
    changed(true);
}

bool GridLevel::passesFilter(int row) const {
    // All filters must match, so the first miss rejects the row; with no filters each row passes.
    for (const auto& [column, text] : filters_)
        if (!filterableText(*this, row, column).contains(text, Qt::CaseInsensitive))
            return false;
    return true;
}

void GridLevel::stateChanged() {
    const db::Query* q = query();
    // -1 stands for no active query and differs from 0, an open query without rows.
    knownRowCount_ = q && q->active() ? q->recordCount() : -1;
    changed(true);
}

void GridLevel::dataChanged(const db::Field* field) {
    const db::Query* q = query();
    const int rows = q && q->active() ? q->recordCount() : -1;
    // A given field means that a value changed, so the count is compared only without one: going
    // from 10 to 11 rows reports changed rows, while moving the current row at a steady 10 does
    // not.
    const bool rowsChanged = !field && rows != knownRowCount_;
    knownRowCount_ = rows;
    changed(rowsChanged);
}

void GridLevel::changed(bool rowsMayHaveChanged) {
    if (listener_)
        listener_->levelChanged(*this, rowsMayHaveChanged);
}

}  // namespace platform::ui
