/*
 * Presents the records of a query as a flat table and writes edits back into it. Reads go from
 * multiData through fieldIndex, which binds a column to a field by name, to the record's value and
 * then to display text, tick or alignment. Writes go through setData, which moves the query to the
 * edited record before changing the field. The query reports back through stateChanged and
 * dataChanged, which tell the views what to read again. Model rows count from 0 and query records
 * from 1, so code crossing between them shifts by one.
 */
#include "platform/grid/QueryModel.h"

#include <algorithm>

#include "platform/db/FieldKind.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/values/Variant.h"

namespace platform::ui {
namespace {

// A Brazilian workstation writes the decimal comma, and no thousands separator unless a display format
// asks for one.
QString numberText(double value) {
    return QString::fromStdString(db::formatFloat(value)).replace('.', ',');
}

}  // namespace

bool isNumberKind(db::FieldKind kind) {
    return kind == db::FieldKind::Float || kind == db::FieldKind::Integer ||
           kind == db::FieldKind::SmallInt || kind == db::FieldKind::LargeInt;
}

QString cellDisplayText(const db::Variant& v, CellKind kind) {
    switch (kind) {
        case CellKind::CheckBox:
            return {};
        case CellKind::Memo: {
            // One line: the head of the text with its line breaks and indentation as single spaces,
            // so that a document laid out over many lines shows its start, not only its first line.
            constexpr std::size_t kShownHead = 400;
            const std::string text = v.toString();
            std::size_t head = std::min(text.size(), kShownHead);
            // A byte of the form 10xxxxxx continues a UTF-8 character. If a two-byte character
            // fills bytes 399 and 400, the cut at 400 moves back to 399 and drops the character
            // whole rather than leaving half of it.
            while (head < text.size() && head > 0 && (static_cast<unsigned char>(text[head]) & 0xC0) == 0x80)
                --head;  // not within a character
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(head)).simplified();
        }
        case CellKind::Text:
        case CellKind::RichText:
            break;
    }
    if (v.type() == db::Variant::Type::Float)
        return numberText(v.toDouble());
    if (v.type() == db::Variant::Type::DateTime) {
        const db::DateTime d = v.toDateTime();
        // A time of exactly 00:00:00 counts as no time, so a value truly stamped at midnight also
        // shows as a bare date.
        return QString::fromStdString(d.parts().hour || d.parts().minute || d.parts().second ? d.text()
                                                                                             : d.shortDate());
    }
    return QString::fromStdString(v.toString());
}

bool cellChecked(const db::Variant& v) {
    // The comparison is exact: a text such as "true" or "TRUE" leaves the box unticked.
    return !v.isNull() && (v.toString() == "1" || v.toString() == "True");
}

QueryModel::QueryModel(db::DataSource& source, const std::vector<GridColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns) {
    source.addLink(this);
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    const db::Query* q = query();
    return parent.isValid() || !q || !q->active() ? 0 : q->recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Looks the field up by name on each call, so a query reopened with other fields needs no update
// here. The result is -1 without an open query or a matching field; a result of 0 or more
// therefore also tells callers that query() is not null.
int QueryModel::fieldIndex(int column) const {
    const db::Query* q = query();
    if (!q || !q->active())
        return -1;
    const db::Field* f = q->findField(columns_.at(column).fieldName);
    return f ? f->index() : -1;
}

QString QueryModel::cellText(int row, int column) const {
    // Asked before the field lookup, so a column with its own text function works even where no
    // field is bound.
    if (columns_.at(column).text)
        return columns_.at(column).text(row);
    const int field = fieldIndex(column);
    if (field < 0)
        return {};
    return cellDisplayText(query()->rowValue(row, field), columns_.at(column).kind);
}

CellStyle QueryModel::cellStyle(int row, int column) const {
    CellStyle style = contentStyle;
    const QColor& rowBackground = row % 2 == 0 ? evenRowBackground : oddRowBackground;
    if (rowBackground.isValid())
        style.background = rowBackground;
    // Runs after the row background is set, so the handler sees the alternating colour and has the
    // last word.
    if (onCustomDrawCell)
        onCustomDrawCell(columns_.at(column), row, style);
    return style;
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    QModelRoleData roleData(role);
    multiData(index, roleData);
    return roleData.data();
}

void QueryModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
    // Roles that get no value below must come back empty, whatever the caller's span held before.
    for (QModelRoleData& roleData : roleDataSpan)
        roleData.clearData();
    if (!index.isValid())
        return;
    const int row = index.row();
    const int column = index.column();
    // Lives for this one call: the custom drawing runs at most once for the cell however many look
    // roles are asked, and later calls draw afresh.
    std::optional<CellStyle> look;
    for (QModelRoleData& roleData : roleDataSpan) {
        if (setLookData(roleData, look, [&] { return cellStyle(row, column); }))
            continue;
        switch (roleData.role()) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                roleData.setData(cellText(row, column));
                break;
            case Qt::CheckStateRole:
                if (const int field = fieldIndex(column);
                    columns_.at(column).kind == CellKind::CheckBox && field >= 0)
                    roleData.setData(cellChecked(query()->rowValue(row, field)) ? Qt::Checked
                                                                                : Qt::Unchecked);
                break;
            case Qt::ToolTipRole:
                if (const QString tip = onRowToolTip ? onRowToolTip(row) : QString(); !tip.isEmpty())
                    roleData.setData(tip);
                break;
            case Qt::TextAlignmentRole: {
                const int field = fieldIndex(column);
                const bool number = field >= 0 && isNumberKind(query()->field(field).kind());
                roleData.setData(
                    QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
                break;
            }
            default:
                break;
        }
    }
}

QVariant columnHeaderData(const GridColumn& column, int role) {
    switch (role) {
        case Qt::DisplayRole:
            return column.caption;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(column.headerAlignment | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            // An empty variant for an unset colour lets the view fall back to its own look.
            return column.headerBackground.isValid() ? QVariant(column.headerBackground) : QVariant();
        case Qt::ForegroundRole:
            return column.headerText.isValid() ? QVariant(column.headerText) : QVariant();
        case Qt::FontRole:
            return column.headerFont ? QVariant(*column.headerFont) : QVariant();
        default:
            return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return orientation == Qt::Horizontal ? columnHeaderData(columns_.at(section), role) : QVariant();
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const db::Query* q = query();
    // Cells can be edited only while the query caches its updates; otherwise they keep the base
    // flags.
    if (readOnly_ || !q || !q->cachedUpdates())
        return f;
    // A check box is toggled in place, so it gets no editable flag and no text editor opens over
    // it.
    return columns_.at(index.column()).kind == CellKind::CheckBox ? f | Qt::ItemIsUserCheckable
                                                                  : f | Qt::ItemIsEditable;
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    db::Query* q = query();
    const int field = fieldIndex(index.column());
    if (!q || field < 0 || readOnly_)
        return false;
    bool written = false;
    Application::instance().dispatch([&] {
        // Row 4 is record 5. The query is moved only when it stands elsewhere, and this must
        // precede edit(), which acts on the current record.
        if (q->recNo() != index.row() + 1)
            q->setRecNo(index.row() + 1);
        // A query already in another state, such as one being edited, goes on with that change.
        if (q->state() == db::DataSetState::Browse)
            q->edit();
        if (role == Qt::CheckStateRole)
            q->field(field).setValue(value.toInt() == Qt::Checked ? 1 : 0);
        else
            q->field(field).setValue(value.toString().toStdString());
        // Set last, so a write that raises on the way is not reported as done.
        written = true;
    });
    return written;
}

void QueryModel::stateChanged() {
    // A reset makes views drop their indexes and ask again for row count and cells, as the query
    // may now hold quite different rows.
    beginResetModel();
    endResetModel();
}

void QueryModel::dataChanged(const db::Field* field) {
    const db::Query* q = query();
    // A change to a known field of the current record refreshes that record's whole row, since
    // drawing, tooltips and text functions may depend on its other fields: record 5 refreshes row
    // 4. Without a field or a current record the extent is unknown, so everything is reset.
    if (field && q && q->recNo() > 0) {
        // The qualified name is needed because this class's own dataChanged hides the signal of
        // the same name.
        emit QAbstractTableModel::dataChanged(index(q->recNo() - 1, 0),
                                              index(q->recNo() - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    endResetModel();
}

}  // namespace platform::ui
