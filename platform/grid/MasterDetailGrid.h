#pragma once

#include <QLineEdit>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/grid/GridLevel.h"
#include "platform/grid/MasterDetailModel.h"
#include "platform/grid/MemoPopup.h"
#include "platform/values/Variant.h"

namespace platform::ui {

class GridHeader;

// A grid with a master level and a detail level nested in it: each master row can be expanded to
// show, right under it, its own detail rows with their own columns and header. Only expanded rows
// cost anything: detail rows are drawn, not made of widgets, and a row's detail rows are found
// through one index of the detail query. The current rows of both queries follow the grid.
class MasterDetailGrid : public QTreeView, private GridLevel::Listener {
  public:
    MasterDetailGrid(QWidget* parent, const char* name);
    ~MasterDetailGrid() override;

    GridLevel& masterLevel() { return master_; }
    GridLevel& detailLevel() { return detail_; }
    MasterDetailModel& gridModel() { return *model_; }
    // Each detail row belongs to the master row whose masterKeyField equals its detailKeyField.
    void setDetailLink(std::string masterKeyField, std::string detailKeyField);
    void setDetailLevelVisible(bool visible);
    bool detailLevelVisible() const { return model_->detailVisible(); }
    // Widths and visibility of the master columns, and which of them take a filter text.
    void applyColumns() override;
    void setRowIndicatorWidth(int width);
    // Shown in the grid while it shows no rows.
    void setEmptyText(const QString& text);
    const QString& emptyText() const { return emptyText_; }
    bool showsEmptyText() const { return !emptyText_.isEmpty() && model_->shownCount() == 0; }

    bool rowExpanded(int shownRow) const;
    void setRowExpanded(int shownRow, bool expanded);
    void expandAllRows();
    // The values a column shows, row by row in display order: for the master level its shown rows,
    // for the detail level the rows under each expanded shown master row.
    std::vector<db::Variant> shownValues(const GridLevel& level, int column) const;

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
    void openPopup(const GridLevel& level, int shownRow, int item, int column);
    MemoPopup* memoPopup() const { return popup_; }

  protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    void columnsChanged() override;
    void lookChanged(const GridLevel& level) override;
    void levelChanged(const GridLevel& level, bool rowsMayHaveChanged) override;
    void followMaster();
    // After the rows start anew, the master's row is taken once the event loop runs again: taken at
    // once, it would lay every row out for each query that opens in turn, as a search opens its
    // master and then its detail.
    void followMasterLater();
    // Takes the master's row now if it is still to be taken.
    void followPendingMaster();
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

    GridLevel master_{this};
    GridLevel detail_{this};
    std::unique_ptr<MasterDetailModel> model_;
    GridHeader* header_;
    MemoPopup* popup_ = nullptr;
    QString emptyText_;
    int indicatorWidth_ = 10;
    int detailColumn_ = -1;  // the detail column of the current detail row's focused cell
    std::unordered_set<std::string> expandedKeys_;
    bool following_ = false;
    bool followPending_ = false;
};

}  // namespace platform::ui
