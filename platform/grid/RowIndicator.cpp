#include "platform/grid/RowIndicator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <optional>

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

// Lays a cell's text out as the style does, each line as wide as the cell's text, and says whether it
// took one line. The shaped glyphs are kept for drawing.
bool layOutCellText(QTextLayout& layout, const QTextOption& textOption, int width) {
    layout.setCacheEnabled(true);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    const bool oneLine = !line.isValid() || !layout.createLine().isValid();
    layout.endLayout();
    return oneLine;
}

// A cell of one line of text, without check box, icon, selection or focus, drawn as the style draws
// it but from a single layout of its text (two when it is elided just past the cell): the style lays
// the text out three times (for the cell's layout, for elision and for drawing), which is most of a
// grid's drawing.
// Returns false, having drawn nothing, for any other cell.
bool drawPlainTextCell(QPainter* painter, const QStyleOptionViewItem& option) {
    constexpr auto kOtherFeatures =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    if (option.features & kOtherFeatures ||
        option.state & (QStyle::State_Selected | QStyle::State_HasFocus) ||
        option.direction != Qt::LeftToRight || option.text.contains(QChar::LineSeparator) ||
        option.text.contains('\n'))
        return false;
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    const bool wraps = option.features & QStyleOptionViewItem::WrapText;
    textOption.setWrapMode(wraps ? QTextOption::WordWrap : QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    const QFontMetrics metrics(option.font);
    // A text reaching far past the cell is laid out only as elided, from its start, and placed by
    // the height of what shows.
    const QString head = wraps || option.textElideMode != Qt::ElideRight
                             ? option.text
                             : elisionHead(option.text, metrics, textRect.width());
    const bool reachesFarPast = head.size() < option.text.size();
    QTextLayout layout(
        reachesFarPast ? metrics.elidedText(head, Qt::ElideRight, textRect.width()) : option.text,
        option.font);
    if (!layOutCellText(layout, textOption, textRect.width()))
        return false;  // the style wraps it
    const bool fits =
        reachesFarPast || layout.lineCount() == 0 || layout.lineAt(0).naturalTextWidth() <= textRect.width();
    if (!fits && (wraps || option.textElideMode == Qt::ElideNone))
        return false;
    // An elided text is laid out again, placed where the whole text would have been.
    std::optional<QTextLayout> elided;
    if (!fits) {
        elided.emplace(metrics.elidedText(option.text, option.textElideMode, textRect.width()), option.font);
        layOutCellText(*elided, textOption, textRect.width());
    }
    painter->save();
    painter->setClipRect(option.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
    if (!option.text.isEmpty()) {
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : option.state & QStyle::State_Active   ? QPalette::Normal
                                                                                   : QPalette::Inactive;
        painter->setPen(option.palette.color(group, QPalette::Text));
        const QRect placed = QStyle::alignedRect(Qt::LeftToRight, option.displayAlignment,
                                                 layout.boundingRect().size().toSize(), textRect);
        (elided ? *elided : layout).draw(painter, QPointF(textRect.x(), placed.top()));
    }
    painter->restore();
    return true;
}

int mix(int from, int to) {
    return static_cast<int>(from + (to - from) * kTintStrength + 0.5);
}

}  // namespace

QString elisionHead(const QString& text, const QFontMetrics& metrics, int width) {
    const qsizetype headSize = std::max(width, 0) / 2 + 1;
    if (text.size() <= headSize)
        return text;
    QString head = text.left(headSize);
    // The widest glyph may come from a fallback font: a line's height bounds it too.
    const int widestGlyph = std::max(metrics.maxWidth(), 2 * metrics.height());
    return metrics.horizontalAdvance(head) > width + widestGlyph ? head : text;
}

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

QColor currentRowBackground(const QColor& rowBackground) {
    const QColor base = rowBackground.isValid() ? rowBackground : QColor(Qt::white);
    return {mix(base.red(), kClassicHighlight.red()), mix(base.green(), kClassicHighlight.green()),
            mix(base.blue(), kClassicHighlight.blue())};
}

int gridRowHeight(const QFont& font) {
    return QFontMetrics(font).height() + 5;
}

QFont cellFont(QFont font) {
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void useClassicSelectionColours(QWidget* grid) {
    QPalette colours = grid->palette();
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

void CurrentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (drawPlainTextCell(painter, cell))
        return;
    const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
}

void CurrentRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->features & QStyleOptionViewItem::HasCheckIndicator)
        option->palette.setColor(QPalette::Text, Qt::black);
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid() || index == current || current.row() != index.row() ||
        current.parent() != index.parent())
        return;
    const QColor row =
        option->backgroundBrush.style() == Qt::NoBrush ? QColor(Qt::white) : option->backgroundBrush.color();
    option->backgroundBrush = currentRowBackground(row);
}

}  // namespace platform::ui
