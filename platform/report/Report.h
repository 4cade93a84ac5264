#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/RowSource.h"
#include "platform/values/Variant.h"

class QPainter;
class QPrinter;

namespace platform::ui {
class LanguageDispatcher;
}

namespace platform::report {

// Lengths of a report are millimetres; layouts drawn on a 96-dpi screen give theirs in pixels.
constexpr double pixels(double px) {
    return px * 25.4 / 96.0;
}
constexpr double toPixels(double mm) {
    return mm * 96.0 / 25.4;
}

struct TextStyle {
    QString family = "Arial";
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool transparent = true;
    QColor background = Qt::white;
};

// What an element needs while a page is drawn.
struct PageContext {
    QPainter& painter;
    double dotsPerMm;
    int pageNumber;
    QDateTime printedAt;
    const RowSource* rows;
    int row;  // the row a detail band prints, -1 outside the detail band
    double bandWidth = 0;
    // The last text's style and font: a listing's texts mostly share one, made once for them.
    std::optional<std::pair<TextStyle, QFont>> textFont = std::nullopt;
};

// A printable of a band; its geometry is relative to the band (left from the left margin).
class Element {
  public:
    virtual ~Element() = default;
    QRectF geometry;
    bool enabled = true;
    // The height it takes in this context; only elements that grow answer more than their geometry.
    virtual double heightFor(const PageContext& context) const;
    virtual void draw(PageContext& context, QPointF bandOrigin) const = 0;
    // Offsets from its top where a page may end inside it without cutting a line; none by default.
    virtual std::vector<double> breakOffsets(const PageContext& context) const;
    // Draws what of it lies between the offsets from and to (from its top); by default all of it, on
    // the page where its top is.
    virtual void drawPart(PageContext& context, QPointF bandOrigin, double from, double to) const;
};

// Text drawn in its box, wrapped at word boundaries when asked. Unwrapped text that does not fit is
// ended with an ellipsis (see fittedText) unless the element sizes itself.
class TextElement : public Element {
  public:
    TextStyle style;
    bool autoSize = false;
    bool wordWrap = false;
    bool alignToBand = false;  // the box spans the band, whatever the geometry says
    double heightFor(const PageContext& context) const override;
    void draw(PageContext& context, QPointF bandOrigin) const override;
    // A word-wrapped text breaks under any of its lines; a part of it is the lines that begin in it.
    std::vector<double> breakOffsets(const PageContext& context) const override;
    void drawPart(PageContext& context, QPointF bandOrigin, double from, double to) const override;

  protected:
    virtual QString text(const PageContext& context) const = 0;

  private:
    QRectF boxAt(const PageContext& context, QPointF bandOrigin) const;
    void paint(PageContext& context, const QRectF& box, const QString& shown) const;
};

class Label : public TextElement {
  public:
    QString caption;

  protected:
    QString text(const PageContext&) const override { return caption; }
};

// The value of a field in the row being printed.
class DataField : public TextElement {
  public:
    std::string fieldName;

  protected:
    QString text(const PageContext& context) const override;
};

class SystemData : public TextElement {
  public:
    enum class Kind { DateTime, Date, PageNumber };
    Kind kind = Kind::DateTime;

  protected:
    QString text(const PageContext& context) const override;
};

class Image : public Element {
  public:
    QImage picture;  // stretched to the geometry; an empty picture draws nothing
    void draw(PageContext& context, QPointF bandOrigin) const override;
};

// A horizontal line along the top of its geometry.
class Line : public Element {
  public:
    double penWidthPt = 0.75;
    void draw(PageContext& context, QPointF bandOrigin) const override;
};

enum class BandKind { PageHeader, ColumnHeader, Detail, PageFooter };

class Band {
  public:
    Band(BandKind bandKind, double bandHeight) : kind(bandKind), height(bandHeight) {}
    BandKind kind;
    double height;
    bool enabled = true;
    QColor background;  // invalid: none
    bool frameTop = false;
    std::function<void()> beforePrint;

    template <typename T>
    T& add(QRectF geometry) {
        auto element = std::make_unique<T>();
        element->geometry = geometry;
        T& ref = *element;
        elements_.push_back(std::move(element));
        return ref;
    }
    void remove(const Element& element);
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    // Right edge of the rightmost element, 0 for an empty band.
    double rightmostEdge() const;

    double heightFor(const PageContext& context) const;
    void draw(PageContext& context, QPointF origin, double bandWidth, double bandHeight) const;
    // The largest offset above from, at most limit, where a page may end inside the band without
    // cutting an element's line; from when there is none.
    double breakBefore(const PageContext& context, double from, double limit) const;
    // Draws what of the band lies between the offsets from and to, with from at origin.
    void drawPart(PageContext& context, QPointF origin, double bandWidth, double from, double to) const;

  private:
    std::vector<std::unique_ptr<Element>> elements_;
};

// A banded report: page header and column header on every page, one detail band per row, the page
// footer at the foot of every page.
class Report {
  public:
    Report();
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString title = "Report";
    QSizeF paperSize{210, 297};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};  // left, top, right, bottom
    std::unique_ptr<RowSource> rows;    // none: the detail band prints nothing
    std::function<void()> beforePrint;
    // The preview's own texts follow this dispatcher's language; Portuguese without one.
    ui::LanguageDispatcher* languages = nullptr;
    // What a saved PDF says of itself: its title is this label's caption as printed (the report's
    // title without one), its author and creator these texts.
    const Label* titleLabel = nullptr;
    QString author;
    QString creator;

    Band& addBand(BandKind kind, double height);
    Band* band(BandKind kind) const;
    // Width between the margins in the current orientation.
    double bandWidth() const;

    // Writes the report as a PDF file carrying the title, author and creator above.
    void saveToPdf(const QString& path);
    // Sends the report to the default printer; raises NoPrinter when none is installed.
    void printToPrinter();
    // Shows the preview window modally.
    void preview();
    // Draws every page on a printer already set up by setUpPrinter().
    void render(QPrinter& printer);
    void setUpPrinter(QPrinter& printer) const;

  private:
    std::vector<std::unique_ptr<Band>> bands_;
};

class NoPrinter : public std::runtime_error {
  public:
    NoPrinter();
};

// Each line of the text as it fits the width: a line too wide is cut at a character boundary and ends
// with an ellipsis, so that it shows its start and no glyph is cut in half, whatever the alignment.
QString fittedText(const QString& text, const QFontMetricsF& metrics, double width);

// Draws a one-line text where QPainter::drawText draws it in this box with this alignment, from a
// single layout of the text, so that it is shaped once rather than once to measure and once to draw.
// Draws nothing when the text is wider than the box or is not a plain left-to-right line.
enum class LineFit { Drawn, TooWide, NotPlain };
LineFit drawFittingLine(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

// Text of a value as printed: dates as the short date (with the time when it has one), numbers with
// the decimal comma of the module's regional settings.
QString displayText(const db::Variant& value);

}  // namespace platform::report
