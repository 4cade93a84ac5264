#pragma once

#include "platform/grid/RowIndicator.h"

namespace platform::ui {

class GridLevel;

// The master cells of a master-detail grid: the current row tinted, the current memo cell with its
// pop-up button, rows as high as the level's content font asks.
class MasterCellDelegate : public CurrentRowDelegate {
  public:
    MasterCellDelegate(QAbstractItemView* view, const GridLevel& master)
        : CurrentRowDelegate(view), master_(master) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    const GridLevel& master_;
};

}  // namespace platform::ui
