/*
 * Presents two queries as a tree: the master rows that pass the filter on top and, under each, a
 * header row followed by the detail rows with the same link key. refresh works out the shown rows
 * and resets the model if they or the detail query have changed. Detail rows are matched later,
 * when detailRows first needs them: readKeys sorts the detail keys and indexDetailRows looks up
 * each shown row's key. Edits go the other way, through setData and setDetailValue into the
 * query's current record.
 */
#include "platform/grid/MasterDetailModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "platform/db/Query.h"
#include "platform/grid/GridLevel.h"
#include "platform/ui/Application.h"

namespace platform::ui {
namespace {

using LinkKey = MasterDetailModel::LinkKey;

// A link value as a key that matches where the values' texts match, without writing whole numbers
// out as text.
LinkKey linkKey(const db::Variant& value) {
    using Type = db::Variant::Type;
    if (value.type() == Type::Integer || value.type() == Type::LargeInt)
        return value.toInt64();
    // 12.0 gives the key 12 and so matches an integer 12 on the other side; 12.5 stays text.
    if (value.type() == Type::Float) {
        // Whole floats below 1e15 are written as the integer's digits.
        const double number = value.toDouble();
        if (std::fabs(number) < 1e15 && std::trunc(number) == number)
            return static_cast<std::int64_t>(number);
    }
    std::string text = value.toString();
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    // A text becomes a number if that number is written the same way: "12" gives 12, while "012"
    // and "12 " stay texts and do not match it.
    if (const auto read = std::from_chars(text.data(), end, number);
        read.ec == std::errc() && read.ptr == end && std::to_string(number) == text)
        return number;
    return text;
}

// A whole number's digits as the server writes them: no sign but a minus, no leading zero, below
// 1e15. linkKey turns such a text into the same number.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    // Up to 15 digits cannot overflow the number. "0" passes; "007" is refused, and so is "-0",
    // where text and digits differ.
    if (digits.empty() || digits.size() > 15 || (digits[0] == '0' && (digits.size() > 1 || text != digits)))
        return std::nullopt;
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    // The whole text has to be read: "12a" and "1.5" stop early and are refused.
    if (const auto read = std::from_chars(text.data(), end, number);
        read.ec != std::errc() || read.ptr != end)
        return std::nullopt;
    return number;
}

// The keys of a column in every row, most read from the server's text in place. The rows lie apart
// in the result, and reading each key waited on memory: the texts are found first, then each is
// asked for some rows before it is read.
std::vector<LinkKey> columnKeys(const db::Query& q, int column) {
    std::vector<std::optional<std::string_view>> texts(q.recordCount());
    for (int row = 0; row < q.recordCount(); ++row)
        texts[row] = q.rowText(row, column);
    std::vector<LinkKey> keys;
    keys.reserve(texts.size());
    constexpr int kAhead = 16;
    for (int row = 0; row < q.recordCount(); ++row) {
        // Row 0 asks for the text of row 16, which can arrive while the rows between are read.
        // This is a hint and does not change the result.
        if (row + kAhead < q.recordCount() && texts[row + kAhead])
            __builtin_prefetch(texts[row + kAhead]->data());
        std::optional<std::int64_t> number;
        if (texts[row])
            number = wholeNumber(*texts[row]);
        // A text that wholeNumber refuses may still become a number in linkKey, as one of 16
        // digits can.
        keys.push_back(number ? LinkKey(*number) : linkKey(q.rowValue(row, column)));
    }
    return keys;
}

// Appends to rows the rows of key in keys, which are sorted by key.
template <class Key>
void appendRowsOf(const std::vector<std::pair<Key, int>>& keys, const Key& key, std::vector<int>& rows) {
    // The search finds the first equal key and the loop takes the rest: in (3,0) (5,1) (5,4), key
    // 5 appends rows 1 and 4.
    for (auto it = std::ranges::lower_bound(keys, key, {}, &std::pair<Key, int>::first);
         it != keys.end() && it->first == key; ++it)
        rows.push_back(it->second);
}

}  // namespace

// The internal id holds the parent: 0 for a master row, else the parent's shown row plus 1, so a
// row under shown row 4 has id 5. Ids are positions, so a change of the shown rows needs a model
// reset.
QModelIndex MasterDetailModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return {};
    return createIndex(row, column, parent.isValid() ? static_cast<quintptr>(parent.row()) + 1 : 0);
}

QModelIndex MasterDetailModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int MasterDetailModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return shownCount();
    // Detail rows have no children, and a master row has them under column 0, the column parent()
    // returns.
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    const auto& rows = detailRows(parent.row());
    // One more for the header: three detail rows make 4 children. None make 0, so such a row gets
    // neither header nor expander box.
    return rows.empty() ? 0 : static_cast<int>(rows.size()) + 1;
}

int MasterDetailModel::columnCount(const QModelIndex&) const {
    return static_cast<int>(master_.columns().size()) + 1;
}

QVariant MasterDetailModel::data(const QModelIndex& index, int role) const {
    QModelRoleData roleData(role);
    multiData(index, roleData);
    return roleData.data();
}

void MasterDetailModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
    // A role left unset below must read as empty, and the span may still hold an earlier cell's
    // data.
    for (QModelRoleData& roleData : roleDataSpan)
        roleData.clearData();
    // Detail rows and the indicator column are drawn by the grid itself.
    if (!index.isValid() || index.parent().isValid() || index.column() == 0)
        return;
    const int row = masterRow(index.row());
    const int column = index.column() - 1;
    // Shared by the roles of this cell; cellStyle is passed as a function, so it need not run for
    // roles that take no style.
    std::optional<CellStyle> look;
    for (QModelRoleData& roleData : roleDataSpan) {
        if (setLookData(roleData, look, [&] { return master_.cellStyle(row, column); }))
            continue;
        switch (roleData.role()) {
            case Qt::DisplayRole:
                roleData.setData(master_.cellText(row, column));
                break;
            case Qt::CheckStateRole:
                if (master_.columns().at(column).kind == CellKind::CheckBox)
                    roleData.setData(master_.checked(row, column) ? Qt::Checked : Qt::Unchecked);
                break;
            case Qt::TextAlignmentRole:
                roleData.setData(QVariant::fromValue(master_.alignment(column)));
                break;
            default:
                break;
        }
    }
}

QVariant MasterDetailModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || master_.columns().empty())
        return {};
    // The indicator's header takes the look of the first column's.
    if (section == 0 && role == Qt::DisplayRole)
        return QString();
    return columnHeaderData(master_.columns().at(section == 0 ? 0 : section - 1), role);
}

Qt::ItemFlags MasterDetailModel::flags(const QModelIndex& index) const {
    // The root is no item.
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.parent().isValid())
        return f | Qt::ItemNeverHasChildren;
    const db::Query* q = master_.query();
    // A check box can be changed while the query caches updates. setData relies on this test and
    // uses the query without a null check.
    if (index.column() > 0 && q && q->cachedUpdates() &&
        master_.columns().at(index.column() - 1).kind == CellKind::CheckBox)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool MasterDetailModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    db::Query* q = master_.query();
    const db::Field* f = q->findField(master_.columns().at(index.column() - 1).fieldName);
    if (!f)
        return false;
    const int row = masterRow(index.row());
    bool written = false;
    Application::instance().dispatch([&] {
        // Values are written to the query's current record, so the query moves to the clicked row
        // first.
        if (q->recNo() != row + 1)
            q->setRecNo(row + 1);
        if (q->state() == db::DataSetState::Browse)
            q->edit();
        q->field(f->index()).setValue(value.toInt() == Qt::Checked ? 1 : 0);
        // Reached when none of the calls above threw, so the view is told true for a value that
        // was set.
        written = true;
    });
    return written;
}

void MasterDetailModel::setDetailValue(int detailRow, int column, const db::Variant& value) {
    db::Query* q = detail_.query();
    const db::Field* f = q && q->active() ? q->findField(detail_.columns().at(column).fieldName) : nullptr;
    if (!f || !q->cachedUpdates())
        return;
    Application::instance().dispatch([&] {
        if (q->recNo() != detailRow + 1)
            q->setRecNo(detailRow + 1);
        if (q->state() == db::DataSetState::Browse)
            q->edit();
        q->field(f->index()).setValue(value);
    });
}

void MasterDetailModel::setDetailLink(std::string masterKeyField, std::string detailKeyField) {
    beginResetModel();
    masterKeyField_ = std::move(masterKeyField);
    detailKeyField_ = std::move(detailKeyField);
    // Other fields mean other keys, so both columns are read again even if the queries are the
    // same.
    masterKeysOf_ = detailKeysOf_ = nullptr;
    detailIndexed_ = false;
    endResetModel();
}

void MasterDetailModel::setDetailVisible(bool visible) {
    if (visible == detailVisible_)
        return;
    beginResetModel();
    detailVisible_ = visible;
    detailIndexed_ = false;
    endResetModel();
}

// Makes the view ask for the columns again; the shown rows and the detail index stay as they are.
void MasterDetailModel::restart() {
    beginResetModel();
    endResetModel();
}

// shownOf_ is the inverse of shown_: with query rows 0, 2 and 3 shown it holds 0, -1, 1, 2. A
// hidden row or one out of range gives -1.
int MasterDetailModel::shownRow(int masterRow) const {
    return masterRow >= 0 && masterRow < static_cast<int>(shownOf_.size()) ? shownOf_[masterRow] : -1;
}

std::string MasterDetailModel::masterKey(int shownRow) const {
    const db::Query* q = master_.query();
    const db::Field* f = q && q->active() ? q->findField(masterKeyField_) : nullptr;
    return f ? q->rowValue(masterRow(shownRow), f->index()).toString() : std::string();
}

void MasterDetailModel::indexDetailRows() const {
    detailIndexed_ = true;
    // One entry more than shown rows: rows with 2, 0 and 3 detail rows give 0, 2, 2, 5, and
    // entries n and n + 1 bound row n. Left at zeros, as when a key field is missing, it means no
    // detail rows.
    detailStart_.assign(shown_.size() + 1, 0);
    detailRows_.clear();
    const db::Query* master = master_.query();
    const db::Query* detail = detail_.query();
    const db::Field* masterField = master && master->active() ? master->findField(masterKeyField_) : nullptr;
    const db::Field* detailField = detail && detail->active() ? detail->findField(detailKeyField_) : nullptr;
    if (!masterField || !detailField)
        return;
    readKeys(*master, masterField->index(), *detail, detailField->index());
    detailRows_.reserve(detailNumbers_.size() + detailKeys_.size());
    for (size_t shown = 0; shown < shown_.size(); ++shown) {
        const LinkKey& key = masterKeys_.at(shown_[shown]);
        // At most one of the two lists has entries. If the detail keys are all numbers, a text
        // master key has no match, since linkKey has already turned texts that read as numbers
        // into numbers.
        if (!detailKeys_.empty())
            appendRowsOf(detailKeys_, key, detailRows_);
        else if (const auto* number = std::get_if<std::int64_t>(&key))
            appendRowsOf(detailNumbers_, *number, detailRows_);
        detailStart_[shown + 1] = static_cast<int>(detailRows_.size());
    }
}

void MasterDetailModel::readKeys(const db::Query& master, int masterColumn, const db::Query& detail,
                                 int detailColumn) const {
    // Keys are kept only for rows as read: a value changed here tells no level that its rows changed.
    const auto kept = [](const db::Query* keysOf, size_t count, const db::Query& q) {
        // refresh also clears the pointer of the level that changed, so a new master filter can
        // keep the sorted detail keys.
        return keysOf == &q && q.rowsAsRead() && count == static_cast<size_t>(q.recordCount());
    };
    if (!kept(masterKeysOf_, masterKeys_.size(), master)) {
        masterKeys_ = columnKeys(master, masterColumn);
        masterKeysOf_ = &master;
    }
    if (!kept(detailKeysOf_, detailNumbers_.size() + detailKeys_.size(), detail)) {
        // Sorted rather than hashed: no allocation per key.
        std::vector<LinkKey> keys = columnKeys(detail, detailColumn);
        detailNumbers_.clear();
        detailKeys_.clear();
        // Pairs sort by key and then by row, so detail rows with equal keys keep the query's
        // order.
        const auto sortWithRows = [&keys](auto& sorted, const auto& key) {
            sorted.reserve(keys.size());
            for (size_t row = 0; row < keys.size(); ++row)
                sorted.emplace_back(key(keys[row]), static_cast<int>(row));
            std::ranges::sort(sorted);
        };
        // Plain numbers compare without a look at the variant's type. A single text among the keys
        // sends them all to the variant list.
        if (std::ranges::all_of(keys,
                                [](const LinkKey& key) { return std::holds_alternative<std::int64_t>(key); }))
            sortWithRows(detailNumbers_, [](const LinkKey& key) { return std::get<std::int64_t>(key); });
        else
            sortWithRows(detailKeys_, [](LinkKey& key) { return std::move(key); });
        detailKeysOf_ = &detail;
    }
}

std::span<const int> MasterDetailModel::detailRows(int shownRow) const {
    if (!detailVisible_)
        return {};
    if (!detailIndexed_)
        indexDetailRows();
    // The span looks into detailRows_ and holds until the index is built again. at() throws for a
    // row that is not shown.
    const int first = detailStart_.at(shownRow);
    return std::span<const int>(detailRows_).subspan(first, detailStart_.at(shownRow + 1) - first);
}

int MasterDetailModel::detailRowAt(int shownRow, int item) const {
    const std::span<const int> rows = detailRows(shownRow);
    if (item < 0 || item >= static_cast<int>(rows.size()))
        throw std::out_of_range("no detail row " + std::to_string(item) + " under shown row " +
                                std::to_string(shownRow));
    return rows[item];
}

std::vector<int> MasterDetailModel::filteredRows() const {
    const db::Query* q = master_.query();
    std::vector<int> rows;
    if (!q || !q->active())
        return rows;
    if (!master_.filtered()) {
        rows.resize(q->recordCount());
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    for (int row = 0; row < q->recordCount(); ++row)
        if (master_.passesFilter(row))
            rows.push_back(row);
    return rows;
}

bool MasterDetailModel::refresh(const GridLevel& changed) {
    (&changed == &master_ ? masterKeysOf_ : detailKeysOf_) = nullptr;
    std::vector<int> rows = filteredRows();
    const db::Query* detail = detail_.query();
    // -1 tells a closed detail query from an open one without rows.
    const int detailCount = detail && detail->active() ? detail->recordCount() : -1;
    // Without a reset the view keeps its current cell and open rows, so it is skipped when these
    // three are unchanged.
    if (rows == shown_ && detail == detailQuery_ && detailCount == detailCount_)
        return false;
    beginResetModel();
    shown_ = std::move(rows);
    const db::Query* master = master_.query();
    // Sized by the query's rows, not the shown ones; rows the filter hides keep -1.
    shownOf_.assign(master && master->active() ? master->recordCount() : 0, -1);
    for (size_t i = 0; i < shown_.size(); ++i)
        shownOf_[shown_[i]] = static_cast<int>(i);
    detailQuery_ = detail;
    detailCount_ = detailCount;
    detailIndexed_ = false;
    endResetModel();
    return true;
}

}  // namespace platform::ui
