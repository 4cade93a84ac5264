/*
 * Shows the rows of one query as a tree and, under each, the rows of a second query with the same
 * key. A GridView per level holds columns, style and filter and passes query changes to the grid;
 * MasterDetailModel maps both queries to a two-level item model. Query changes go through
 * viewChanged, which refreshes the model and moves the current cell to the query's record; the
 * user's moves go back to the queries through currentChanged. Rows count from 0 in the grid, while
 * record numbers in the queries start at 1.
 */
#include "platform/ui/MasterDetailGrid.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <variant>

#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridHeader.h"
#include "platform/ui/RowIndicator.h"

namespace platform::ui {
namespace {

constexpr int kExpanderWidth = 16;
constexpr int kDetailIndent = 8;
constexpr int kPopupButtonWidth = 15;
const QColor kDetailHeaderColour(212, 208, 200);
const QColor kGridLine(208, 208, 208);

// The text a filter compares with: a memo's whole text, any other cell's text as shown.
QString filterableText(const GridView& view, int row, int column) {
    if (view.columns().at(column).kind == CellKind::Memo)
        return QString::fromStdString(view.value(row, column).toString());
    return view.cellText(row, column);
}

// A link value as a key that matches where the values' texts match, without writing whole numbers
// out as text: the detail index reads the key of every row of both levels on each search.
using LinkKey = std::variant<std::int64_t, std::string>;

// Integer 7, float 7.0 and text "7" all give the number 7, so key fields of different types still
// match. Float 7.5 and text "007" stay text.
LinkKey linkKey(const db::Variant& value) {
    using Type = db::Variant::Type;
    if (value.type() == Type::Integer || value.type() == Type::LargeInt)
        return value.toInt64();
    if (value.type() == Type::Float) {
        // Whole floats below 1e15 are written as the integer's digits.
        const double number = value.toDouble();
        // A NaN fails the first comparison and goes on as text, so the cast only sees whole
        // numbers that fit.
        if (std::fabs(number) < 1e15 && std::trunc(number) == number)
            return static_cast<std::int64_t>(number);
    }
    std::string text = value.toString();
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    // The text must be read to its end, fit 64 bits and print back the same. "12a" fails the
    // second test, "-0" the last, since it reads as 0 and prints "0".
    if (const auto read = std::from_chars(text.data(), end, number);
        read.ec == std::errc() && read.ptr == end && std::to_string(number) == text)
        return number;
    return text;
}

// The button at the right of a memo cell that opens its pop-up.
QRect popupButtonRect(const QRect& cell) {
    // A cell from x 0 to 99 gets a button from 85 to 98: QRect's right() is the last pixel inside,
    // and that pixel is left free for the grid line.
    return {cell.right() - kPopupButtonWidth + 1, cell.top() + 1, kPopupButtonWidth - 1, cell.height() - 2};
}

void drawPopupButton(QPainter* painter, const QRect& button, const QPalette& palette) {
    painter->save();
    painter->fillRect(button, palette.color(QPalette::Button));
    painter->setPen(palette.color(QPalette::Mid));
    // An outline reaches one pixel past its rectangle's width and height, so the rectangle is
    // shrunk by one to stay inside the button.
    painter->drawRect(button.adjusted(0, 0, -1, -1));
    const QPoint c = button.center();
    const QPoint arrow[] = {{c.x() - 3, c.y() - 1}, {c.x() + 3, c.y() - 1}, {c.x(), c.y() + 2}};
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawPolygon(arrow, 3);
    painter->restore();
}

// Master cells with the current row tinted; the current memo cell adds its pop-up button.
class MasterCellDelegate : public CurrentRowDelegate {
  public:
    MasterCellDelegate(QAbstractItemView* view, const GridView& master)
        : CurrentRowDelegate(view), master_(master) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        CurrentRowDelegate::paint(painter, option, index);
        // View column 0 is the row indicator, so column n shows master column n - 1. The test for
        // column 0 must come before at(), which would throw for -1.
        if (index == view()->currentIndex() && index.column() > 0 && !index.parent().isValid() &&
            master_.columns().at(index.column() - 1).kind == CellKind::Memo)
            drawPopupButton(painter, popupButtonRect(option.rect), option.palette);
    }

    // The row height comes from the master's content font, not from the cell. The tree uses
    // uniform row heights, so it holds for the detail rows too.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {CurrentRowDelegate::sizeHint(option, index).width(),
                gridRowHeight(master_.contentStyle().font)};
    }

  private:
    const GridView& master_;
};

}  // namespace

// ---- GridView -------------------------------------------------------------------------------------

void GridView::addColumn(GridColumn column) {
    // The column goes in before the grid is told, because columnsChanged reads the whole list
    // again.
    columns_.push_back(std::move(column));
    grid_.columnsChanged();
}

// Null when no column has the name. A width or visibility changed through the pointer reaches the
// view with applyColumns.
GridColumn* GridView::columnByName(std::string_view name) {
    const int index = columnIndex(name);
    return index < 0 ? nullptr : &columns_[index];
}

// The comparison is case-sensitive, and with duplicate names the first column wins.
int GridView::columnIndex(std::string_view name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void GridView::applyColumns() {
    grid_.applyColumns();
}

// The old source drops the view before the new one takes it, so the view is not linked to two. A
// null source just unlinks it; stateChanged then takes the row count and the shown rows afresh.
void GridView::setDataSource(db::DataSource* source) {
    if (linkedSource())
        linkedSource()->removeLink(this);
    if (source)
        source->addLink(this);
    stateChanged();
}

// The delegate takes the row height from this style's font, so the items need a new layout and not
// just a repaint.
void GridView::setContentStyle(const CellStyle& style) {
    contentStyle_ = style;
    grid_.doItemsLayout();
}

// A column's text function wins over its field. A closed or absent query and an unknown field name
// all give an empty variant, so callers need not test for them first.
db::Variant GridView::value(int row, int column) const {
    const db::Query* q = query();
    if (!q || !q->active())
        return {};
    if (const auto& text = columns_.at(column).text)
        return text(row).toStdString();
    const db::Field* f = q->findField(columns_.at(column).fieldName);
    return f ? q->rowValue(row, f->index()) : db::Variant();
}

QString GridView::cellText(int row, int column) const {
    return cellDisplayText(value(row, column), columns_.at(column).kind);
}

// Follows the kind of the field and not the value of a cell, so a column looks the same on every
// row. Without an open query or a matching field the text goes left.
Qt::Alignment GridView::alignment(int column) const {
    const db::Query* q = query();
    const db::Field* f = q && q->active() ? q->findField(columns_.at(column).fieldName) : nullptr;
    return (f && isNumberKind(f->kind()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

CellStyle GridView::cellStyle(int row, int column) const {
    CellStyle style = contentStyle_;
    // The callback changes a copy made for this one cell, so a colour it sets does not carry over
    // to the next.
    if (customDrawCell_)
        customDrawCell_(columns_.at(column), row, style);
    return style;
}

// A blank text removes the column's entry, so filters_ holds none that are empty. "  ab " is kept
// as "ab" and then matches "Cabo", since case is ignored.
void GridView::setFilterText(int column, const QString& text) {
    if (text.trimmed().isEmpty())
        filters_.erase(column);
    else
        filters_[column] = text.trimmed();
    grid_.viewChanged(*this, true);
}

// Filters on several columns add up: a row must match them all, and with no filters each row
// passes.
bool GridView::passesFilter(int row) const {
    for (const auto& [column, text] : filters_)
        if (!filterableText(*this, row, column).contains(text, Qt::CaseInsensitive))
            return false;
    return true;
}

void GridView::stateChanged() {
    const db::Query* q = query();
    // -1 marks a closed or absent query, which sets it apart from an open one with 0 rows.
    knownRowCount_ = q && q->active() ? q->recordCount() : -1;
    grid_.viewChanged(*this, true);
}

void GridView::dataChanged(const db::Field* field) {
    const db::Query* q = query();
    const int rows = q && q->active() ? q->recordCount() : -1;
    // A notice that names a field concerns a value, not the set of rows. Without a field the count
    // decides: going from 12 to 13 rows refreshes the model, 12 to 12 just follows the record and
    // repaints.
    const bool rowsChanged = !field && rows != knownRowCount_;
    knownRowCount_ = rows;
    grid_.viewChanged(*this, rowsChanged);
}

// ---- MasterDetailModel ----------------------------------------------------------------------------

QModelIndex MasterDetailModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return {};
    // The internal id tells the levels apart: 0 for a master row, the master's shown row plus 1
    // for a detail row. A child of row 4 carries 5, from which parent() gets back to row 4.
    return createIndex(row, column, parent.isValid() ? static_cast<quintptr>(parent.row()) + 1 : 0);
}

QModelIndex MasterDetailModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // Parents are handed out in column 0, the one column under which rowCount reports children.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int MasterDetailModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return shownCount();
    // Detail rows have no children, and neither do the other columns of a master row.
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    const auto& rows = detailRows(parent.row());
    // The extra child is the detail header, which comes first: 3 detail rows make 4 children, and
    // child n shows detail row n - 1. Without detail rows there is no header either.
    return rows.empty() ? 0 : static_cast<int>(rows.size()) + 1;
}

// Both levels report the master's columns and the indicator; the detail's own columns exist just
// in the grid's drawing and hit tests.
int MasterDetailModel::columnCount(const QModelIndex&) const {
    return static_cast<int>(master_.columns().size()) + 1;
}

QVariant MasterDetailModel::data(const QModelIndex& index, int role) const {
    // Detail rows and the indicator column are drawn by the grid itself.
    if (!index.isValid() || index.parent().isValid() || index.column() == 0)
        return {};
    // The view's row counts shown rows, so it is mapped to the query's row before any value is
    // read.
    const int row = masterRow(index.row());
    const int column = index.column() - 1;
    switch (role) {
        case Qt::DisplayRole:
            return master_.cellText(row, column);
        case Qt::CheckStateRole:
            // An empty answer keeps the view from drawing a check box in the other columns.
            if (master_.columns().at(column).kind != CellKind::CheckBox)
                return {};
            return master_.checked(row, column) ? Qt::Checked : Qt::Unchecked;
        case Qt::ForegroundRole:
            return master_.cellStyle(row, column).text;
        case Qt::BackgroundRole:
            return master_.cellStyle(row, column).background;
        case Qt::FontRole:
            return master_.cellStyle(row, column).font;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(master_.alignment(column));
        default:
            return {};
    }
}

QVariant MasterDetailModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The test for an empty column list also covers section 0, which borrows the first column's
    // look below.
    if (orientation != Qt::Horizontal || master_.columns().empty())
        return {};
    // The indicator's header takes the look of the first column's.
    if (section == 0 && role == Qt::DisplayRole)
        return QString();
    return columnHeaderData(master_.columns().at(section == 0 ? 0 : section - 1), role);
}

Qt::ItemFlags MasterDetailModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!index.isValid())
        return f;
    if (index.parent().isValid())
        return f | Qt::ItemNeverHasChildren;
    const db::Query* q = master_.query();
    // Check boxes can be changed just while the query caches its updates; otherwise they are shown
    // but not clickable.
    if (index.column() > 0 && q && q->cachedUpdates() &&
        master_.columns().at(index.column() - 1).kind == CellKind::CheckBox)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool MasterDetailModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // A checkable cell has a query and a column above 0, as flags() tests both, so the code below
    // uses them without asking again.
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    db::Query* q = master_.query();
    const db::Field* f = q->findField(master_.columns().at(index.column() - 1).fieldName);
    if (!f)
        return false;
    const int row = masterRow(index.row());
    // Set as the last step of the dispatched work: if that stops early, the view hears that
    // nothing was written.
    bool written = false;
    Application::instance().dispatch([&] {
        // Query row 0 is record 1. The move comes before edit(), which works on the current
        // record, and is skipped when the record is already right.
        if (q->recNo() != row + 1)
            q->setRecNo(row + 1);
        // A query already being edited or inserted into keeps its state.
        if (q->state() == db::DataSetState::Browse)
            q->edit();
        q->field(f->index()).setValue(value.toInt() == Qt::Checked ? 1 : 0);
        written = true;
    });
    return written;
}

// Does for a detail row what setData does for a master one. The view's item flags do not cover
// detail cells, so the field and cached updates are tested here, and the call does nothing when
// either is lacking. detailRow is the query's row, not the place under a master row.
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

// The shown master rows stay as they are, but their children may all differ, hence a full reset.
// The index is only marked stale and is built again when detail rows are next asked for.
void MasterDetailModel::setDetailLink(std::string masterKeyField, std::string detailKeyField) {
    beginResetModel();
    masterKeyField_ = std::move(masterKeyField);
    detailKeyField_ = std::move(detailKeyField);
    detailIndexed_ = false;
    endResetModel();
}

void MasterDetailModel::setDetailVisible(bool visible) {
    // A reset makes the view forget its open rows and current cell, so it is spared when nothing
    // changes.
    if (visible == detailVisible_)
        return;
    beginResetModel();
    detailVisible_ = visible;
    detailIndexed_ = false;
    endResetModel();
}

// An empty reset makes the view ask again for the columns, whose number has changed, while the row
// maps stay valid.
void MasterDetailModel::restart() {
    beginResetModel();
    endResetModel();
}

// -1 stands for a row that the filter hides as well as for one out of range.
int MasterDetailModel::shownRow(int masterRow) const {
    return masterRow >= 0 && masterRow < static_cast<int>(shownOf_.size()) ? shownOf_[masterRow] : -1;
}

// The key is text because it outlives resets in the grid's set of expanded rows, where row numbers
// would go stale. It is empty when the query is closed or lacks the field.
std::string MasterDetailModel::masterKey(int shownRow) const {
    const db::Query* q = master_.query();
    const db::Field* f = q && q->active() ? q->findField(masterKeyField_) : nullptr;
    return f ? q->rowValue(masterRow(shownRow), f->index()).toString() : std::string();
}

// Groups all detail rows by shown master row in one flat list. If three shown rows have 2, 0 and 3
// detail rows, detailRows_ gets 5 entries and detailStart_ becomes 0, 2, 2, 5; shown row i owns
// the entries from detailStart_[i] up to detailStart_[i + 1].
void MasterDetailModel::indexDetailRows() const {
    // Marked done before the early return, so a closed query or a missing key field is not looked
    // up again on each call. The zeros in detailStart_ then give every master row an empty range.
    detailIndexed_ = true;
    detailStart_.assign(shown_.size() + 1, 0);
    detailRows_.clear();
    const db::Query* master = master_.query();
    const db::Query* detail = detail_.query();
    const db::Field* masterField = master && master->active() ? master->findField(masterKeyField_) : nullptr;
    const db::Field* detailField = detail && detail->active() ? detail->findField(detailKeyField_) : nullptr;
    if (!masterField || !detailField)
        return;
    // The detail rows sorted by key, each key's rows in query order: no allocation per key.
    std::vector<std::pair<LinkKey, int>> byKey;
    byKey.reserve(detail->recordCount());
    for (int row = 0; row < detail->recordCount(); ++row)
        byKey.emplace_back(linkKey(detail->rowValue(row, detailField->index())), row);
    // Pairs compare by key and then by row number, which is what keeps equal keys in query order.
    std::sort(byKey.begin(), byKey.end());
    detailRows_.reserve(byKey.size());
    for (size_t shown = 0; shown < shown_.size(); ++shown) {
        const LinkKey key = linkKey(master->rowValue(shown_[shown], masterField->index()));
        // Finds the first entry with this key and takes its whole run. Master rows that share a
        // key each get the same detail rows, so the list can grow past the size reserved above.
        for (auto it = std::lower_bound(byKey.begin(), byKey.end(), key,
                                        [](const auto&entry, const LinkKey&k) { return entry.first < k; });
             it != byKey.end() && it->first == key; ++it)
            detailRows_.push_back(it->second);
        // Written also when nothing matched, since the next row's range starts here.
        detailStart_[shown + 1] = static_cast<int>(detailRows_.size());
    }
}

// Builds the index on first use after a change. The span points into detailRows_, so it must not
// be kept across a reset or refresh.
std::span<const int> MasterDetailModel::detailRows(int shownRow) const {
    if (!detailVisible_)
        return {};
    if (!detailIndexed_)
        indexDetailRows();
    const int first = detailStart_.at(shownRow);
    return std::span<const int>(detailRows_).subspan(first, detailStart_.at(shownRow + 1) - first);
}

// item counts the detail rows from 0, without the header, so a caller holding a child index passes
// its row minus 1.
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
    // Without a filter the rows are simply 0 to count - 1, and no cell text has to be made.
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

// Returns false without a reset when the shown rows, the detail query and its row count are as
// before. This matters because a reset drops the view's expansion and current cell.
bool MasterDetailModel::refresh() {
    std::vector<int> rows = filteredRows();
    const db::Query* detail = detail_.query();
    const int detailCount = detail && detail->active() ? detail->recordCount() : -1;
    if (rows == shown_ && detail == detailQuery_ && detailCount == detailCount_)
        return false;
    beginResetModel();
    shown_ = std::move(rows);
    const db::Query* master = master_.query();
    // The way back from query row to shown row. With 5 master rows of which the filter leaves 1
    // and 3, shown_ is {1, 3} and shownOf_ is {-1, 0, -1, 1, -1}.
    shownOf_.assign(master && master->active() ? master->recordCount() : 0, -1);
    for (size_t i = 0; i < shown_.size(); ++i)
        shownOf_[shown_[i]] = static_cast<int>(i);
    detailQuery_ = detail;
    detailCount_ = detailCount;
    detailIndexed_ = false;
    // Sends modelReset, whose handler in the grid reads these maps at once, so all of them must be
    // in place by now.
    endResetModel();
    return true;
}

// ---- MemoPopup ------------------------------------------------------------------------------------

MemoPopup::MemoPopup(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setObjectName("MemoPopup");
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName("MemoPopupText");
    editor_->setReadOnly(true);
    layout->addWidget(editor_);
    open_ = new QPushButton("Abrir", this);
    open_->setObjectName("MemoPopupOpen");
    open_->setToolTip("Abre o documento inteiro");
    layout->addWidget(open_, 0, Qt::AlignRight);
    connectDispatched(open_, &QPushButton::clicked, this, [this] {
        // The pop-up goes away first, as an open one holds the mouse and keyboard that the
        // action's window may need.
        close();
        if (openAction_)
            openAction_();
    });
}

// An empty openAction hides the button and makes the pop-up lower. Showing another text replaces
// the action of the one before.
void MemoPopup::showText(const QString& text, const QRect& cellOnScreen, std::function<void()> openAction) {
    editor_->setPlainText(text);
    openAction_ = std::move(openAction);
    open_->setVisible(static_cast<bool>(openAction_));
    // A cell 80 wide gets a pop-up of 320, one of 500 keeps its 500.
    resize(std::max(cellOnScreen.width(), 320), openAction_ ? 190 : 160);
    // bottomLeft() is still inside the cell, so one pixel more puts the pop-up right under it.
    move(cellOnScreen.bottomLeft() + QPoint(0, 1));
    show();
    editor_->setFocus(Qt::PopupFocusReason);
}

void MemoPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QFrame::keyPressEvent(event);
}

// ---- MasterDetailGrid -----------------------------------------------------------------------------

MasterDetailGrid::MasterDetailGrid(QWidget* parent, const char* name)
    : QTreeView(parent), model_(std::make_unique<MasterDetailModel>(master_, detail_)) {
    setObjectName(name);
    header_ = new GridHeader(this);
    header_->setStretchLastSection(false);
    // Lets narrow columns keep the width they ask for instead of the style's minimum.
    header_->setMinimumSectionSize(1);
    setHeader(header_);
    // Made at once, so that a window's translation reaches its texts before it first opens.
    popup_ = new MemoPopup(this);  // owned by the grid
    // The view connects its own reset handling here, ahead of the modelReset handler below. Slots
    // run in the order they were connected, so rows are expanded again after the view has dropped
    // them.
    setModel(model_.get());
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    // A double click opens a memo's pop-up instead.
    setExpandsOnDoubleClick(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setIndentation(indicatorWidth_);
    setItemDelegate(new MasterCellDelegate(this, master_));  // owned by the grid
    useClassicSelectionColours(this);
    // Expansion is remembered by key, because after a reset the same row may stand elsewhere or be
    // filtered out.
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { expandedKeys_.insert(model_->masterKey(index.row())); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { expandedKeys_.erase(model_->masterKey(index.row())); });
    connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] {
        restoreExpanded();
        followMaster();
    });
    header_->onFilterEdited = [this](int section, const QString& text) {
        // Section 0 is the indicator, so sections are one ahead of master columns.
        if (section > 0)
            master_.setFilterText(section - 1, text);
    };
}

MasterDetailGrid::~MasterDetailGrid() {
    // The queries may outlive the grid: they must not reach it any more.
    for (GridView* view : {&master_, &detail_})
        if (view->linkedSource())
            view->linkedSource()->removeLink(view);
    // Taking the model away changes the header's sections, and the grid should no longer react to
    // that.
    header_->blockSignals(true);
    // The model is a member and is destroyed before the tree view's own part, which must not hold
    // it by then.
    setModel(nullptr);
}

void MasterDetailGrid::setDetailLink(std::string masterKeyField, std::string detailKeyField) {
    model_->setDetailLink(std::move(masterKeyField), std::move(detailKeyField));
}

void MasterDetailGrid::setDetailLevelVisible(bool visible) {
    model_->setDetailVisible(visible);
    placeIndicator();
}

void MasterDetailGrid::placeIndicator() {
    // The +/- boxes take room only while there is a detail level to open.
    setIndentation(indicatorWidth_ + (model_->detailVisible() ? kExpanderWidth : 0));
    applyColumns();
}

void MasterDetailGrid::columnsChanged() {
    // The views are handed to the model when it is made, so a call that comes before that has
    // nothing to update.
    if (!model_)
        return;
    // The reset comes first, so that the header has its new sections when filters and widths are
    // set on them.
    model_->restart();
    // The leading false is the indicator's section. Check box columns get no filter either.
    std::vector<bool> filterable{false};
    for (const GridColumn& column : master_.columns())
        filterable.push_back(column.kind != CellKind::CheckBox);
    header_->setFilterableSections(std::move(filterable));
    applyColumns();
}

void MasterDetailGrid::applyColumns() {
    const auto& columns = master_.columns();
    // The first column is exactly as wide as the indentation: it holds the indicator and the +/-
    // box and no text.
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

void MasterDetailGrid::viewChanged(const GridView& view, bool rowsMayHaveChanged) {
    if (!model_)
        return;
    if (rowsMayHaveChanged) {
        // When this resets the model, the reset handler has already followed the master; the call
        // below then finds the right row and returns.
        model_->refresh();
        if (onRowsShownChanged)
            onRowsShownChanged();
    }
    // A change of the detail's record does not move the current cell, it just repaints.
    if (&view == &master_)
        followMaster();
    viewport()->update();
}

// Moves the current cell to the master query's record. Nothing happens when the query is closed,
// has no record or stands on a row the filter hides.
void MasterDetailGrid::followMaster() {
    const db::Query* q = master_.query();
    if (!q || !q->active() || q->recNo() < 1)
        return;
    const int row = model_->shownRow(q->recNo() - 1);
    if (row < 0)
        return;
    const QModelIndex current = currentIndex();
    // A current detail row counts as its master row, so the cursor stays among the details while
    // the master's record is the same.
    const QModelIndex currentTop = current.parent().isValid() ? current.parent() : current;
    if (currentTop.isValid() && currentTop.row() == row)
        return;
    int column = current.isValid() && !current.parent().isValid() ? current.column() : 0;
    // Keeps the user's column if it can, else takes the first visible one after the indicator. If
    // all are hidden, column ends past the last, index() gives an invalid index and there is no
    // current cell.
    if (column == 0 || isColumnHidden(column)) {
        column = 1;
        while (column < model_->columnCount() && isColumnHidden(column))
            ++column;
    }
    // Tells currentChanged that this move came from the query, so that it is not written back
    // there.
    following_ = true;
    setCurrentIndex(model_->index(row, column));
    following_ = false;
}

void MasterDetailGrid::restoreExpanded() {
    if (expandedKeys_.empty() || !model_->detailVisible())
        return;
    for (int row = 0; row < model_->shownCount(); ++row)
        if (expandedKeys_.contains(model_->masterKey(row))) {
            const QModelIndex index = model_->index(row, 0);
            // A row without details is not expanded, but its key stays in the set, so it opens
            // again once it has some.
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
    // The keys are stored directly, including those of rows that have no details yet, so that
    // these too are open after a later reset.
    for (int row = 0; row < model_->shownCount(); ++row)
        expandedKeys_.insert(model_->masterKey(row));
    expandAll();
}

std::vector<db::Variant> MasterDetailGrid::shownValues(const GridView& view, int column) const {
    std::vector<db::Variant> values;
    for (int row = 0; row < model_->shownCount(); ++row) {
        // Collects the values in display order. Detail values come just from expanded rows, so
        // what is folded away does not count, and a detail row under two open masters counts
        // twice.
        if (&view == &master_) {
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
    // The column position moves with horizontal scrolling, so the detail cells scroll along with
    // the master's.
    return columnViewportPosition(0) + indentation() + kDetailIndent;
}

// Sums the visible columns to the left: with widths 100, 50 (hidden) and 80, the third column
// starts 100 past detailLeft().
QRect MasterDetailGrid::detailColumnRect(int column, const QRect& row) const {
    int x = detailLeft();
    const auto& columns = detail_.columns();
    for (int i = 0; i < column; ++i)
        if (columns[i].visible)
            x += columns[i].width;
    return {x, row.top(), columns.at(column).width, row.height()};
}

// The reverse of detailColumnRect, skipping hidden columns in the same way. -1 means left of the
// first column or past the last.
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

// Takes top and height from the first visible cell that has a place on screen and stretches them
// over the viewport. A row without one, such as a detail row under a closed master, gives an empty
// rectangle.
QRect MasterDetailGrid::rowRect(const QModelIndex& index) const {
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
    // Child 0 is the header, hence item + 1.
    const QRect row = rowRect(model_->index(item + 1, 0, model_->index(shownRow, 0)));
    return row.isEmpty() ? QRect() : detailColumnRect(column, row);
}

// Detail rows have columns of their own, so the tree's drawing, which would follow the master's
// sections, is bypassed.
void MasterDetailGrid::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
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
    // The upright stroke turns the minus of an open row into a plus.
    if (!isExpanded(index))
        painter->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    painter->restore();
}

void MasterDetailGrid::drawDetailRow(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    const QModelIndex current = currentIndex();
    // The columns are not compared: for detail rows the current column is kept in detailColumn_,
    // not in the index.
    const bool currentRow = current.parent() == index.parent() && current.row() == index.row();
    const int left = columnViewportPosition(0);
    painter->fillRect(QRect(left, rect.top(), viewport()->width() - left, rect.height()), Qt::white);
    drawRowIndicator(painter, QRect(left, rect.top(), indicatorWidth_, rect.height()),
                     currentRow && model_->isDetailRow(index));
    painter->save();
    painter->setPen(kGridLine);
    // Runs under the middle of the +/- boxes, tying the details to their master row.
    const int nesting = left + indicatorWidth_ + kExpanderWidth / 2;
    painter->drawLine(nesting, rect.top(), nesting, rect.bottom());
    const auto& columns = detail_.columns();
    const bool header = model_->isDetailHeader(index);
    // The header belongs to no query row; -1 is not read, since values are drawn in the other
    // branch.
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
                painter->drawText(textRect, static_cast<int>(detail_.alignment(c)),
                                  painter->fontMetrics().elidedText(detail_.cellText(row, c), Qt::ElideRight,
                                                                    textRect.width()));
            }
            if (focused && column.kind == CellKind::Memo)
                drawPopupButton(painter, popupButtonRect(cell), palette());
            painter->setPen(kGridLine);
        }
        // Drawing the right and bottom edges alone leaves a single line between neighbouring
        // cells.
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    }
    painter->restore();
}

void MasterDetailGrid::paintEvent(QPaintEvent* event) {
    // The tree paints first, so the message lies on top of the empty area.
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
    // The button is drawn on the current cell alone, so a click counts as a hit just there. On any
    // other memo cell the same click merely makes it current.
    return index.isValid() && index == currentIndex() && !index.parent().isValid() && index.column() > 0 &&
           master_.columns().at(index.column() - 1).kind == CellKind::Memo &&
           popupButtonRect(visualRect(index)).contains(pos);
}

void MasterDetailGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.parent().isValid()) {
        // Detail rows are drawn by the grid, so it reads their clicks itself.
        if (!model_->isDetailRow(index) || event->button() != Qt::LeftButton)
            return;
        const int column = detailColumnAt(event->position().toPoint().x());
        // Set before the current index moves, so the repaint already marks the clicked column. A
        // click beside the columns keeps the earlier one and moves the row alone.
        if (column >= 0)
            detailColumn_ = column;
        // Runs currentChanged, which brings both queries to the clicked record before a mark is
        // toggled or a pop-up opens.
        setCurrentIndex(index);
        viewport()->update();
        if (column < 0)
            return;
        const QRect cell = detailColumnRect(column, rowRect(index));
        const int row = model_->detailRow(index);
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

// Opens a memo from anywhere in its cell, not just from the button. Other detail columns need no
// test here, as openPopup turns them away.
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
        setCurrentIndex(index);
        openPopup(master_, index.row(), -1, index.column() - 1);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void MasterDetailGrid::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    const bool opensPopup =
        event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier);
    // With a current cell these keys end here even when no pop-up opens, so Alt+Down does not also
    // move the cursor.
    if (opensPopup && current.isValid()) {
        if (current.parent().isValid() && model_->isDetailRow(current) && detailColumn_ >= 0)
            openPopup(detail_, current.parent().row(), current.row() - 1, detailColumn_);
        else if (!current.parent().isValid() && current.column() > 0)
            openPopup(master_, current.row(), -1, current.column() - 1);
        return;
    }
    // Space on a master check box goes on to the tree, which changes it through setData.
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
    // The tree repaints cells, but the indicator and the detail rows are the grid's own drawing.
    viewport()->update();  // the row indicator moves
    if (following_ || !current.isValid())
        return;
    const QModelIndex top = current.parent().isValid() ? current.parent() : current;
    if (top.row() >= model_->shownCount())
        return;
    // Both query rows are read before anything moves: setting the master's record can notify the
    // views and change the model under current.
    const int masterRow = model_->masterRow(top.row());
    const int detailRow = model_->isDetailRow(current) ? model_->detailRow(current) : -1;
    Application::instance().dispatch([&] {
        db::Query* master = master_.query();
        // Setting a record number that is already right would only raise another round of change
        // notices.
        if (master && master->active() && master->recNo() != masterRow + 1)
            master->setRecNo(masterRow + 1);
        db::Query* detail = detail_.query();
        if (detailRow >= 0 && detail && detail->active() && detail->recNo() != detailRow + 1)
            detail->setRecNo(detailRow + 1);
    });
}

// item is the detail row's place under shownRow, or -1 for a master cell, where it is not used.
void MasterDetailGrid::openPopup(const GridView& view, int shownRow, int item, int column) {
    const GridColumn& target = view.columns().at(column);
    if (target.kind != CellKind::Memo)
        return;
    // Becomes true at the end of the dispatched work, so the pop-up stays closed if the column's
    // preparation does not get through.
    bool opens = false;
    Application::instance().dispatch([&] {
        if (target.onInitPopup)
            target.onInitPopup();
        opens = true;
    });
    if (!opens)
        return;
    const bool master = &view == &master_;
    const QRect cell =
        master ? visualRect(masterIndex(shownRow, column)) : detailCellRect(shownRow, item, column);
    // Place and text are read after onInitPopup, which may have changed what the cell holds.
    const int row = master ? model_->masterRow(shownRow) : model_->detailRowAt(shownRow, item);
    popup_->showText(QString::fromStdString(view.value(row, column).toString()),
                     QRect(viewport()->mapToGlobal(cell.topLeft()), cell.size()), target.onPopupOpen);
}

// ---- the grid's own filter ------------------------------------------------------------------------

void MasterDetailGrid::setFilterRowVisible(bool visible) {
    // A filter the user can no longer see must not go on hiding rows.
    if (!visible)
        header_->clearFilterTexts();
    header_->setFilterRowVisible(visible);
    // The header's height has changed, so the tree must place header and viewport anew.
    updateGeometries();
}

bool MasterDetailGrid::filterRowVisible() const {
    return header_->filterRowVisible();
}

// Takes a master column and skips the indicator's section. The result can be null, which
// applyColumns tests for.
QLineEdit* MasterDetailGrid::filterBox(int masterColumn) const {
    return header_->filterBox(masterColumn + 1);
}

}  // namespace platform::ui
