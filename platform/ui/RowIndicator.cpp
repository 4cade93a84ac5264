/*
 * Paints the narrow indicator cell at the left of grid rows and tints the row that holds the
 * current cell. The header and the delegate both ask their view for its current index while
 * painting and store no row themselves, so the marker and the tint follow the view. The free
 * functions supply the shared drawing, colours and row height to these classes and to other grids.
 */
#include "platform/ui/RowIndicator.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>

namespace platform::ui {
namespace {

const QColor kIndicatorColour(212, 208, 200);
const QColor kIndicatorEdge(160, 160, 160);
const QColor kClassicHighlight(10, 36, 106);
constexpr double kTintStrength = 0.3;

void drawTriangle(QPainter* painter, const QRect& area) {
    const QPoint c = area.center();
    const QPoint points[] = {{c.x() - 2, c.y() - 4}, {c.x() + 2, c.y()}, {c.x() - 2, c.y() + 4}};
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawPolygon(points, 3);
    painter->restore();
}

// Moves one colour channel kTintStrength of the way towards the other; adding 0.5 makes the cast
// round to nearest. From 255 to 36 this is 255 - 65.7 + 0.5 = 189.8, so 189.
int mix(int from, int to) {
    return static_cast<int>(from + (to - from) * kTintStrength + 0.5);
}

}  // namespace

void drawRowIndicator(QPainter* painter, const QRect& area, bool current) {
    painter->fillRect(area, kIndicatorColour);
    painter->save();
    painter->setPen(kIndicatorEdge);
    painter->drawLine(area.topRight(), area.bottomRight());
    painter->drawLine(area.bottomLeft(), area.bottomRight());
    painter->restore();
    if (current)
        drawTriangle(painter, area);
}

// An invalid colour means the row has none of its own and counts as white.
QColor currentRowBackground(const QColor& rowBackground) {
    const QColor base = rowBackground.isValid() ? rowBackground : QColor(Qt::white);
    return {mix(base.red(), kClassicHighlight.red()), mix(base.green(), kClassicHighlight.green()),
            mix(base.blue(), kClassicHighlight.blue())};
}

int gridRowHeight(const QFont& font) {
    return QFontMetrics(font).height() + 5;
}

void useClassicSelectionColours(QWidget* grid) {
    QPalette colours = grid->palette();
    // Inactive is set as well, so the selection keeps its colours when the window loses
    // activation.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, kClassicHighlight);
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    grid->setPalette(colours);
}

RowIndicatorHeader::RowIndicatorHeader(QAbstractItemView* view)
    : QHeaderView(Qt::Vertical, view), view_(view) {
    setSectionsClickable(false);
    setHighlightSections(false);
}

void RowIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
    drawRowIndicator(painter, rect,
                     view_->currentIndex().isValid() && view_->currentIndex().row() == section);
}

CurrentRowDelegate::CurrentRowDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

void CurrentRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->features & QStyleOptionViewItem::HasCheckIndicator)
        option->palette.setColor(QPalette::Text, Qt::black);
    // The current cell itself keeps its style; only the other cells of its row are tinted. Parents
    // are compared too, because row numbers repeat under different parents in a tree.
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid() || index == current || current.row() != index.row() ||
        current.parent() != index.parent())
        return;
    const QColor row =
        option->backgroundBrush.style() == Qt::NoBrush ? QColor(Qt::white) : option->backgroundBrush.color();
    // The tint is mixed from the background the base class took from the model, so a row's own
    // colour still shows through.
    option->backgroundBrush = currentRowBackground(row);
}

}  // namespace platform::ui
