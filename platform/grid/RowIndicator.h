#pragma once

#include <QColor>
#include <QHeaderView>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QFontMetrics;
class QPainter;

namespace platform::ui {

// The row indicator's cell: a grey button face, with a black triangle on the current row.
void drawRowIndicator(QPainter* painter, const QRect& area, bool current);

// The background of a cell of the current row: the row's own colour (alternating or custom drawn)
// tinted with the highlight, so that it stays recognisable and its black text readable.
QColor currentRowBackground(const QColor& rowBackground);

// The height of a grid row for its content font, the same in every grid.
int gridRowHeight(const QFont& font);

// A grid's content font, its texts drawn without shaping: a cell holds a short run of Latin
// script, which shaping only kerns, and shaping each cell's text every time it is drawn was half
// of drawing a grid. Texts in a script that needs shaping are still shaped.
QFont cellFont(QFont font);

// The start of a text that decides how a cell `width` pixels wide elides it at its right: its
// first width / 2 characters when they reach past the cell by more than any glyph is wide, since
// nothing after them can show; else the whole text. A logged document is often kilobytes long, and
// shaping what never shows was most of drawing its cell.
QString elisionHead(const QString& text, const QFontMetrics& metrics, int width);

// The selected cell in the workstation's classic colours: white on RGB(10, 36, 106).
void useClassicSelectionColours(QWidget* grid);

// The row indicator of a table: one section per row, the current one marked.
class RowIndicatorHeader : public QHeaderView {
  public:
    explicit RowIndicatorHeader(QAbstractItemView* view);

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override;

  private:
    QAbstractItemView* view_;
};

// Cells as the style draws them, with the whole current row tinted; the current cell keeps the
// selection's colours. A check box's tick is drawn dark on its white box, whatever the row's text
// colour.
class CurrentRowDelegate : public QStyledItemDelegate {
  public:
    explicit CurrentRowDelegate(QAbstractItemView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    QAbstractItemView* view() const { return view_; }

  private:
    QAbstractItemView* view_;
};

}  // namespace platform::ui
