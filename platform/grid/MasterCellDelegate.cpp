/*
 * Paints master cells through the base delegate, adds the memo button to the current one, and
 * takes the row height from the level's content font.
 */
#include "platform/grid/MasterCellDelegate.h"

#include "platform/grid/GridLevel.h"
#include "platform/grid/MemoPopup.h"

namespace platform::ui {

void MasterCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    CurrentRowDelegate::paint(painter, option, index);
    // Column 0 is the indicator, so model column 3 is master column 2.
    if (index == view()->currentIndex() && index.column() > 0 && !index.parent().isValid() &&
        master_.columns().at(index.column() - 1).kind == CellKind::Memo)
        drawPopupButton(painter, popupButtonRect(option.rect), option.palette);
}

QSize MasterCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {CurrentRowDelegate::sizeHint(option, index).width(), gridRowHeight(master_.contentStyle().font)};
}

}  // namespace platform::ui
