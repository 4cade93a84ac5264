#pragma once

#include <QAbstractItemModel>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/db/Variant.h"
#include "platform/ui/QueryModel.h"

namespace platform::ui {

class GridHeader;
class MasterDetailGrid;
class MasterDetailModel;

// The view of one level of a master-detail grid: its columns over a query, how its cells look and
// its custom drawing. Rows are the query's rows, 0-based. The master view also carries the grid's
// own filter: per column a text that the shown rows contain, whatever the case.
class GridView : public db::DataLink {
  public:
    GridView(MasterDetailGrid& grid, std::string name) : grid_(grid), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    std::vector<GridColumn>& columns() { return columns_; }
    const std::vector<GridColumn>& columns() const { return columns_; }
    void addColumn(GridColumn column);
    GridColumn* columnByName(std::string_view name);
    int columnIndex(std::string_view name) const;  // -1 when there is none
    // Shows column changes (visibility, widths) in the grid.
    void applyColumns();

    void setDataSource(db::DataSource* source);
    db::Query* query() const { return linkedSource() ? linkedSource()->dataSet() : nullptr; }
    // The content font also sets the rows' height.
    void setContentStyle(const CellStyle& style);
    const CellStyle& contentStyle() const { return contentStyle_; }
    void setCustomDrawCell(std::function<void(const GridColumn&, int row, CellStyle&)> handler) {
        customDrawCell_ = std::move(handler);
    }

    db::Variant value(int row, int column) const;
    QString cellText(int row, int column) const;
    CellStyle cellStyle(int row, int column) const;
    // Numbers to the right, everything else to the left.
    Qt::Alignment alignment(int column) const;
    bool checked(int row, int column) const { return cellChecked(value(row, column)); }

    void setFilterText(int column, const QString& text);
    bool filtered() const { return !filters_.empty(); }
    bool passesFilter(int row) const;

    void stateChanged() override;
    void dataChanged(const db::Field* field) override;

  private:
    MasterDetailGrid& grid_;
    std::string name_;
    std::vector<GridColumn> columns_;
    CellStyle contentStyle_;
    std::function<void(const GridColumn&, int, CellStyle&)> customDrawCell_;
    std::unordered_map<int, QString> filters_;  // column -> text, only non-empty texts
    int knownRowCount_ = -1;
};

// The rows of a master-detail grid. Top-level rows are the master rows that pass the filter, in
// query order; when the detail level is shown, the children of a master row are a header row and
// then its detail rows. Section 0 is the row indicator; section c shows master column c - 1.
class MasterDetailModel : public QAbstractItemModel {
  public:
    MasterDetailModel(GridView& master, GridView& detail) : master_(master), detail_(detail) {}

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void setDetailLink(std::string masterKeyField, std::string detailKeyField);
    void setDetailVisible(bool visible);
    bool detailVisible() const { return detailVisible_; }

    int shownCount() const { return static_cast<int>(shown_.size()); }
    int masterRow(int shownRow) const { return shown_.at(shownRow); }
    int shownRow(int masterRow) const;  // -1 when the filter hides it
    // The key of a shown master row, as text.
    std::string masterKey(int shownRow) const;
    // The detail query rows under a shown master row, in query order.
    std::span<const int> detailRows(int shownRow) const;
    bool isDetailHeader(const QModelIndex& index) const {
        return index.parent().isValid() && index.row() == 0;
    }
    bool isDetailRow(const QModelIndex& index) const { return index.parent().isValid() && index.row() > 0; }
    // The detail query row of a child index that is a detail row.
    int detailRow(const QModelIndex& index) const {
        return detailRowAt(index.parent().row(), index.row() - 1);
    }
    // The item-th detail query row under a shown master row; raises when there is none.
    int detailRowAt(int shownRow, int item) const;
    // Writes a detail cell as the user's tick does.
    void setDetailValue(int detailRow, int column, const db::Variant& value);

    // After the queries or the filter changed: recomputes the shown rows and the detail rows of
    // each master row; the views start anew only when they changed (returns whether they did).
    bool refresh();
    // The columns changed: the views start anew.
    void restart();

  private:
    std::vector<int> filteredRows() const;
    void indexDetailRows() const;

    GridView& master_;
    GridView& detail_;
    std::string masterKeyField_, detailKeyField_;
    bool detailVisible_ = false;
    std::vector<int> shown_;
    std::vector<int> shownOf_;  // master row -> shown row or -1
    // The detail rows of every shown row, built on first use after each refresh: those of shown row
    // r are detailRows_[detailStart_[r] .. detailStart_[r + 1]). Views ask a row's count on every
    // layout, so the keys are read once here rather than on each question.
    mutable bool detailIndexed_ = false;
    mutable std::vector<int> detailStart_;
    mutable std::vector<int> detailRows_;
    const db::Query* detailQuery_ = nullptr;
    int detailCount_ = -1;
};

// The text of a memo cell in a pop-up under the cell, read-only; with an open action, an "Abrir"
// button under the text runs it.
class MemoPopup : public QFrame {
  public:
    explicit MemoPopup(QWidget* parent);
    void showText(const QString& text, const QRect& cellOnScreen, std::function<void()> openAction = nullptr);
    QString text() const { return editor_->toPlainText(); }
    QPushButton* openButton() const { return open_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPlainTextEdit* editor_;
    QPushButton* open_;
    std::function<void()> openAction_;
};

// A grid with a master level and a detail level nested in it: each master row can be expanded to
// show, right under it, its own detail rows with their own columns and header. Only expanded rows
// cost anything: detail rows are drawn, not made of widgets, and a row's detail rows are found
// through one index of the detail query. The current rows of both queries follow the grid.
class MasterDetailGrid : public QTreeView {
  public:
    MasterDetailGrid(QWidget* parent, const char* name);
    ~MasterDetailGrid() override;

    GridView& masterView() { return master_; }
    GridView& detailView() { return detail_; }
    MasterDetailModel& gridModel() { return *model_; }
    // Each detail row belongs to the master row whose masterKeyField equals its detailKeyField.
    void setDetailLink(std::string masterKeyField, std::string detailKeyField);
    void setDetailLevelVisible(bool visible);
    bool detailLevelVisible() const { return model_->detailVisible(); }
    // Widths and visibility of the master columns, and which of them take a filter text.
    void applyColumns();
    void setRowIndicatorWidth(int width);
    // Shown in the grid while it shows no rows.
    void setEmptyText(const QString& text);
    const QString& emptyText() const { return emptyText_; }
    bool showsEmptyText() const { return !emptyText_.isEmpty() && model_->shownCount() == 0; }

    bool rowExpanded(int shownRow) const;
    void setRowExpanded(int shownRow, bool expanded);
    void expandAllRows();
    // The values a column shows, row by row in display order: for the master view its shown rows,
    // for the detail view the rows under each expanded shown master row.
    std::vector<db::Variant> shownValues(const GridView& view, int column) const;

    QModelIndex masterIndex(int shownRow, int column) const;
    // Where a detail cell is drawn, in viewport coordinates; empty while it is not laid out.
    QRect detailCellRect(int shownRow, int item, int column) const;

    // The filter row under the header; hiding it drops the filter, so no hidden filter hides rows.
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const;
    QLineEdit* filterBox(int masterColumn) const;
    std::function<void()> onRowsShownChanged;

    // Opens the pop-up of a memo cell: of a shown master row, or of the item-th detail row under it.
    // The column's init handler runs first and may cancel it.
    void openPopup(const GridView& view, int shownRow, int item, int column);
    MemoPopup* memoPopup() const { return popup_; }

  protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    friend class GridView;
    void columnsChanged();
    void viewChanged(const GridView& view, bool rowsMayHaveChanged);
    void followMaster();
    void restoreExpanded();
    void placeIndicator();
    // The whole width of a row, as drawn; empty while the row is not laid out.
    QRect rowRect(const QModelIndex& index) const;
    int detailLeft() const;
    int detailColumnAt(int x) const;
    QRect detailColumnRect(int column, const QRect& row) const;
    void drawDetailRow(QPainter* painter, const QRect& rect, const QModelIndex& index) const;
    void toggleDetailMark(int detailRow, int column);
    bool masterMemoButtonHit(const QModelIndex& index, const QPoint& pos) const;

    GridView master_{*this, "master"};
    GridView detail_{*this, "detail"};
    std::unique_ptr<MasterDetailModel> model_;
    GridHeader* header_;
    MemoPopup* popup_ = nullptr;
    QString emptyText_;
    int indicatorWidth_ = 10;
    int detailColumn_ = -1;  // the detail column of the current detail row's focused cell
    std::unordered_set<std::string> expandedKeys_;
    bool following_ = false;
};

}  // namespace platform::ui
