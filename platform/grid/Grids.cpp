/*
 * Binds a table view to a query in both directions. setDataSource() builds the model over the
 * columns and passes it the stored styles and handlers. followQuery() then moves the current cell
 * to the query's record, while currentChanged() sends a newly chosen row back to the query;
 * following_ keeps the first from setting off the second. Styles, columns and handlers are kept in
 * the grid, so they can be set before or after the source. The derived grids add their own
 * reaction to header clicks and their own initial indicator width.
 */
#include "platform/grid/Grids.h"

#include "platform/db/Query.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/RowIndicator.h"
#include "platform/ui/Application.h"

namespace platform::ui {
namespace {

constexpr int kClassicIndicatorWidth = 11;

}  // namespace

QueryGrid::QueryGrid(QWidget* parent, const char* name) : QTableView(parent) {
    setObjectName(name);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Both headers are replaced before they are configured, because the sizes and connections
    // below belong to the header objects and not to the view.
    setHorizontalHeader(new GridHeader(this));
    setVerticalHeader(new RowIndicatorHeader(this));
    setItemDelegate(new CurrentRowDelegate(this));  // owned by the grid
    useClassicSelectionColours(this);
    // Lets a row be as low as gridRowHeight() asks, where the style's minimum could otherwise hold
    // it taller.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(gridRowHeight(font()));
    // A row is one line high: a long text is cut where its column ends, not wrapped out of sight.
    setWordWrap(false);
    // Tab and Shift+Tab leave the grid for the window's next control; the arrows walk the cells.
    setTabKeyNavigation(false);
    // The lambda makes the virtual call at click time, when the derived grid is complete;
    // headerClicked() is pure virtual here.
    connectDispatched(horizontalHeader(), &QHeaderView::sectionClicked, this,
                      [this](int section) { headerClicked(section); });
}

QueryGrid::~QueryGrid() {
    // The view goes away: its headers need no new layout, which at program exit would measure texts
    // with fonts the toolkit may already have released.
    horizontalHeader()->blockSignals(true);
    verticalHeader()->blockSignals(true);
    // model_ is destroyed before the QTableView base, so the view lets go of it first.
    setModel(nullptr);
}

db::Query* QueryGrid::query() const {
    return source_ ? source_->dataSet() : nullptr;
}

void QueryGrid::setDataSource(db::DataSource* source) {
    source_ = source;
    // The view holds a plain pointer to the model, so it is detached before the model is deleted.
    setModel(nullptr);
    model_.reset();
    if (!source)
        return;
    model_ = std::make_unique<QueryModel>(*source, columns_, nullptr);
    // Handlers given before there was a model are handed over here; later ones go to the model
    // directly from their setters.
    model_->onCustomDrawCell = customDrawCell_;
    model_->onRowToolTip = rowToolTip_;
    applyStyles();
    setModel(model_.get());
    // A reset clears the view's current index, and this puts it back on the query's record.
    // Connecting after setModel() matters: the view's own reset handling is connected first and so
    // runs first.
    connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { followQuery(); });
    // Widths and hidden flags belong to header sections, which exist only once the model is set.
    applyColumns();
    followQuery();
}

void QueryGrid::setContentStyle(const CellStyle& style) {
    contentStyle_ = style;
    contentStyle_.font = cellFont(style.font);
    setFont(contentStyle_.font);
    verticalHeader()->setDefaultSectionSize(gridRowHeight(style.font));
    applyStyles();
}

void QueryGrid::setAlternatingRowBackgrounds(const QColor& even, const QColor& odd) {
    evenRowBackground_ = even;
    oddRowBackground_ = odd;
    applyStyles();
}

void QueryGrid::applyStyles() {
    // Without a model the styles just stay in the members until setDataSource() applies them.
    if (!model_)
        return;
    model_->contentStyle = contentStyle_;
    model_->evenRowBackground = evenRowBackground_;
    model_->oddRowBackground = oddRowBackground_;
    viewport()->update();
}

void QueryGrid::setRowIndicatorWidth(int width) {
    // A width of 0 hides the header altogether.
    verticalHeader()->setVisible(width > 0);
    verticalHeader()->setFixedWidth(width);
}

void QueryGrid::addColumn(GridColumn column) {
    columns_.push_back(std::move(column));
    if (model_) {
        // The model has to announce the new column before applyColumns() can size its section.
        model_->stateChanged();
        applyColumns();
    }
}

// The pointer leads into columns_, so a later addColumn() can invalidate it.
GridColumn* QueryGrid::columnByName(std::string_view name) {
    for (GridColumn& c : columns_)
        if (c.name == name)
            return &c;
    return nullptr;
}

void QueryGrid::applyColumns() {
    for (size_t i = 0; i < columns_.size(); ++i) {
        setColumnHidden(static_cast<int>(i), !columns_[i].visible);
        setColumnWidth(static_cast<int>(i), columns_[i].width);
    }
}

void QueryGrid::followQuery() {
    const db::Query* q = query();
    // A record number below 1 means there is no current record to follow, and the view stays where
    // it is.
    if (!q || !q->active() || q->recNo() < 1)
        return;
    following_ = true;
    // The current column is kept while the row changes. Records count from 1 and rows from 0, so
    // record 5 is row 4.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model()->index(q->recNo() - 1, column));
    following_ = false;
}

void QueryGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The indicator and the row's tint move with the current row.
    viewport()->update();
    verticalHeader()->viewport()->update();
    db::Query* q = query();
    // Nothing is sent back when the move came from followQuery() or when the query already stands
    // on that record, which is the case when only the column changed.
    if (following_ || !q || !q->active() || !current.isValid() || q->recNo() == current.row() + 1)
        return;
    Application::instance().dispatch([&] { q->setRecNo(current.row() + 1); });
}

DataGrid::DataGrid(QWidget* parent, const char* name) : QueryGrid(parent, name) {
    setRowIndicatorWidth(kClassicIndicatorWidth);
}

bool DataGrid::readOnly() const {
    return model() && model()->readOnly();
}

void DataGrid::setReadOnly(bool readOnly) {
    // The flag goes to the model and the triggers to the view; without a model only the triggers
    // change.
    if (model())
        model()->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

int DataGrid::selectedIndex() const {
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

void DataGrid::setSelectedIndex(int column) {
    // The row is kept, or row 0 taken when no cell is current, so choosing a column does not move
    // an already current record.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (!model())
        return;
    setCurrentIndex(model()->index(row, column));
}

void DataGrid::headerClicked(int section) {
    if (onTitleClick)
        onTitleClick(columns().at(section));
}

GridTableView::GridTableView(QWidget* parent, const char* name, bool banded)
    : QueryGrid(parent, name), banded_(banded) {
    // The suite's views show no indicator unless asked to.
    setRowIndicatorWidth(0);
}

void QueryGrid::setRowToolTip(std::function<QString(int row)> handler) {
    rowToolTip_ = std::move(handler);
    if (model_)
        model_->onRowToolTip = rowToolTip_;
}

void GridTableView::setCustomDrawCell(std::function<void(const GridColumn&, int, CellStyle&)> handler) {
    customDrawCell_ = std::move(handler);
    if (model())
        model()->onCustomDrawCell = customDrawCell_;
}

void GridTableView::headerClicked(int section) {
    // Recorded before the handler runs, so the handler can already ask pressedColumn().
    pressed_ = section;
    if (onColumnHeaderClick)
        onColumnHeaderClick(columns().at(section));
}

}  // namespace platform::ui
