/*
 * Lays out a report's bands on pages and sends them to a PDF file, a printer or a preview window.
 * Positions are kept in millimetres and turned into device dots when something is measured or
 * drawn. render() drives the work: it moves down the page, asks a band for its height, starts a
 * new page when there is no room, and splits a detail row that is taller than a page. The
 * PageContext passed along carries the painter, the current row and the page number; a band sets
 * its width there before its elements draw.
 */
#include "platform/report/Report.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/report/PdfDocumentInfo.h"
#include "platform/report/ReportPreview.h"

namespace platform::report {

namespace {

// Measuring and painting both get their font from here, so a measured height fits the text that is
// later drawn.
QFont fontOf(const TextStyle& style) {
    QFont font(style.family);
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

// A text style's font, made again only when the style's font differs from the last text's.
const QFont& textFont(PageContext& context, const TextStyle& style) {
    const auto sameFont = [&style](const TextStyle& other) {
        return other.family == style.family && other.pointSize == style.pointSize &&
               other.bold == style.bold && other.italic == style.italic;
    };
    // Colours and alignment are not compared, so callers must take them from their own style and
    // not from the stored one. The returned reference holds until a text with another font
    // replaces the entry.
    if (!context.textFont || !sameFont(context.textFont->first))
        context.textFont.emplace(style, fontOf(style));
    return context.textFont->second;
}

QRectF onDevice(const QRectF& mm, double dotsPerMm) {
    return {mm.left() * dotsPerMm, mm.top() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm};
}

// Offsets closer than this are the same place on the page.
constexpr double kSamePlace = 1e-6;

// A line of a word-wrapped text: its top and bottom in millimetres from the text's top, and its characters.
struct WrappedLine {
    double top, bottom;
    int start, length;
};

// The lines as QPainter::drawText lays out a word-wrapped text in a box of this width: each on a whole
// device pixel, the font's leading between them.
std::vector<WrappedLine> wrappedLines(const QString& text, const QFont& font, const PageContext& context,
                                      double widthMm) {
    QString laidOut = text;
    // QTextLayout breaks lines at the line separator, not at '\n'. One character replaces one
    // character, so the line positions remain valid in the original text.
    laidOut.replace('\n', QChar::LineSeparator);
    QPaintDevice* device = context.painter.device();
    QTextLayout layout(laidOut, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const double leading = QFontMetricsF(font, device).leading();
    std::vector<WrappedLine> lines;
    // Starting one leading above zero puts the first line at ceil(-leading + leading) = 0.
    double y = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line is measured, as this is what fills it with text.
        line.setLineWidth(widthMm * context.dotsPerMm);
        const double top = std::ceil(y + leading);
        y = top + line.ascent() + line.descent();
        lines.push_back(
            {top / context.dotsPerMm, y / context.dotsPerMm, line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return lines;
}

}  // namespace

// Lines are shortened one by one, so a long line gets its ellipsis without affecting the others.
QString fittedText(const QString& text, const QFontMetricsF& metrics, double width) {
    if (!text.contains('\n'))
        return metrics.horizontalAdvance(text) > width ? metrics.elidedText(text, Qt::ElideRight, width)
                                                       : text;
    QStringList lines = text.split('\n');
    for (QString& line : lines)
        if (metrics.horizontalAdvance(line) > width)
            line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines.join('\n');
}

// Lays the text out once, for measuring and drawing alike. Nothing is painted unless the result is
// Drawn: TooWide tells the caller to shorten the text, NotPlain to leave it to QPainter::drawText.
LineFit drawFittingLine(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text) {
    const bool simpleAlignment =
        (alignment & (Qt::AlignBottom | Qt::AlignBaseline | Qt::AlignJustify | Qt::AlignAbsolute)) == 0;
    if (!simpleAlignment || painter.layoutDirection() == Qt::RightToLeft || text.isRightToLeft() ||
        std::ranges::any_of(text, [](QChar c) { return c == '\n' || c == '\r' || c == '\t' || c == '&'; }))
        return LineFit::NotPlain;
    QTextLayout layout(text, painter.font(), painter.device());
    layout.setCacheEnabled(true);  // keeps the shaped glyphs past endLayout for drawing
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);  // as drawText lays out a line that does not wrap
    layout.endLayout();
    // The line stopped before the end of the text, so something in it forces a break and one line
    // cannot show it.
    if (line.textLength() != text.size())
        return LineFit::NotPlain;
    const double advance = line.horizontalAdvance();
    if (advance > box.width())
        return LineFit::TooWide;
    // In a box 100 wide, a text 60 wide moves right by 40 when aligned right and by 20 when
    // centred.
    QPointF at = box.topLeft();
    if (alignment & Qt::AlignRight)
        at.rx() += box.width() - advance;
    else if (alignment & Qt::AlignHCenter)
        at.rx() += (box.width() - advance) / 2;
    if (alignment & Qt::AlignVCenter)
        at.ry() += (box.height() - line.height()) / 2;
    line.draw(&painter, at);
    return LineFit::Drawn;
}

NoPrinter::NoPrinter()
    : std::runtime_error(
          "Nenhuma impressora está instalada neste computador: o relatório não foi impresso.") {}

QString displayText(const db::Variant& value) {
    switch (value.type()) {
        case db::Variant::Type::Null:
            return {};
        case db::Variant::Type::DateTime:
            return QString::fromStdString(value.toDateTime().text());
        case db::Variant::Type::Float:
            // Floats are shown with a decimal comma: "3.5" becomes "3,5". Values of the other
            // types keep their dots.
            return QString::fromStdString(value.toString()).replace('.', ',');
        default:
            return QString::fromStdString(value.toString());
    }
}

double Element::heightFor(const PageContext&) const {
    return geometry.height();
}

// No offsets means that the element has no inner place to break, so Band::breakBefore() looks for
// a cut above or below it.
std::vector<double> Element::breakOffsets(const PageContext&) const {
    return {};
}

void Element::drawPart(PageContext& context, QPointF bandOrigin, double from, double) const {
    // An element that cannot be split is drawn whole with the part in which it begins. There, from
    // is zero or negative; in later parts it is positive, and drawing again would repeat the
    // element.
    if (from <= kSamePlace)
        draw(context, bandOrigin);
}

double TextElement::heightFor(const PageContext& context) const {
    if (!wordWrap)
        return geometry.height();
    const QFontMetricsF metrics(fontOf(style), context.painter.device());
    // The room is practically endless downwards, so the rectangle returned has the full height of
    // the wrapped text.
    const QRectF room(0, 0, geometry.width() * context.dotsPerMm, 1e9);
    const double needed =
        metrics.boundingRect(room, Qt::TextWordWrap, text(context)).height() / context.dotsPerMm;
    // The text can make the element taller than designed, but not lower.
    return std::max(geometry.height(), needed);
}

void TextElement::draw(PageContext& context, QPointF bandOrigin) const {
    QRectF box = boxAt(context, bandOrigin);
    // The box takes the grown height, as a wrapped text is clipped to its box when painted.
    box.setHeight(heightFor(context));
    paint(context, box, text(context));
}

std::vector<double> TextElement::breakOffsets(const PageContext& context) const {
    if (!wordWrap)
        return {};
    std::vector<double> offsets;
    // The bottoms of the lines are the places to break: a cut there leaves the line above it
    // whole.
    for (const WrappedLine& line : wrappedLines(text(context), fontOf(style), context, geometry.width()))
        offsets.push_back(line.bottom);
    return offsets;
}

void TextElement::drawPart(PageContext& context, QPointF bandOrigin, double from, double to) const {
    if (!wordWrap)
        return Element::drawPart(context, bandOrigin, from, to);
    const QString whole = text(context);
    const std::vector<WrappedLine> lines = wrappedLines(whole, fontOf(style), context, geometry.width());
    // A line belongs to the part that contains its top. As one part's end is the next part's
    // start, with the same tolerance, a line is neither lost nor printed twice, even when the
    // page's foot cuts through it.
    const auto first = std::ranges::find_if(lines, [&](const auto& l) { return l.top >= from - kSamePlace; });
    const auto end =
        std::find_if(first, lines.end(), [&](const auto& l) { return l.top >= to - kSamePlace; });
    // Also protects the step back from end below, which needs at least one line.
    if (first == end)
        return;
    const WrappedLine& last = *(end - 1);
    QRectF box = boxAt(context, bandOrigin);
    // The band's origin was moved up by the part's start, so adding the first line's own top lands
    // at its place on this page.
    box.moveTop(box.top() + first->top);
    // The box ends with the element or with the part, whichever comes first: for a text 50 high,
    // the part from 30 to 60 gets a box 20 high if its first line starts at 30.
    box.setHeight(std::min(heightFor(context), to) - first->top);
    paint(context, box, whole.mid(first->start, last.start + last.length - first->start));
}

QRectF TextElement::boxAt(const PageContext& context, QPointF bandOrigin) const {
    QRectF box = geometry.translated(bandOrigin);
    // Takes the left edge and width from the band and keeps the element's own top and height.
    // context.bandWidth must have been set by then, which Band::draw() and Band::drawPart() do
    // first.
    if (alignToBand) {
        box.moveLeft(bandOrigin.x());
        box.setWidth(context.bandWidth);
    }
    return box;
}

void TextElement::paint(PageContext& context, const QRectF& box, const QString& shown) const {
    QPainter& painter = context.painter;
    const QRectF onPage = onDevice(box, context.dotsPerMm);
    if (!style.transparent)
        painter.fillRect(onPage, style.background);
    int flags = static_cast<int>(style.alignment) | Qt::AlignTop;
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    // A listing sets the same font for most of its texts; a new one costs a font look-up when drawn.
    if (const QFont& font = textFont(context, style); painter.font() != font)
        painter.setFont(font);
    painter.setPen(style.color);
    // A line that does not fit its box ends with an ellipsis; fitted, it needs no clipping, which
    // would cut glyphs that reach below a low box.
    QString fitted = shown;
    // The common case, one plain line that fits, is measured and drawn in a single layout and ends
    // here. The other results go on to drawText below.
    if (!autoSize && !wordWrap) {
        const LineFit fit = drawFittingLine(painter, onPage, style.alignment, shown);
        if (fit == LineFit::Drawn)
            return;
        const QFontMetricsF metrics(painter.font(), painter.device());
        // TooWide is returned just for texts without line breaks, so shortening the whole string
        // is enough; a NotPlain text is fitted line by line.
        fitted = fit == LineFit::TooWide ? metrics.elidedText(shown, Qt::ElideRight, onPage.width())
                                         : fittedText(shown, metrics, onPage.width());
    }
    if (autoSize || !wordWrap)
        flags |= Qt::TextDontClip;
    painter.drawText(onPage, flags, fitted);
}

QString DataField::text(const PageContext& context) const {
    // Outside the detail rows render() sets the row to -1, so a field placed in a page header or
    // footer shows nothing.
    if (!context.rows || context.row < 0)
        return {};
    const int field = context.rows->fieldIndex(fieldName);
    // A field that the rows do not have leaves the element empty instead of stopping the report.
    if (field < 0)
        return {};
    QString value = displayText(context.rows->value(context.row, field));
    // The layout code breaks lines at '\n'; a '\r' left before it would remain in the text as a
    // character of its own.
    value.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
    return value;
}

QString SystemData::text(const PageContext& context) const {
    switch (kind) {
        case Kind::DateTime:
            // printedAt is set once when rendering starts, so all pages show the same moment.
            return context.printedAt.toString("dd/MM/yyyy hh:mm:ss");
        case Kind::Date:
            return context.printedAt.toString("dd/MM/yyyy");
        case Kind::PageNumber:
            return QString::number(context.pageNumber);
    }
    return {};
}

void Image::draw(PageContext& context, QPointF bandOrigin) const {
    if (!picture.isNull())
        context.painter.drawImage(onDevice(geometry.translated(bandOrigin), context.dotsPerMm), picture);
}

void Line::draw(PageContext& context, QPointF bandOrigin) const {
    const QRectF box = onDevice(geometry.translated(bandOrigin), context.dotsPerMm);
    // A point is 1/72 inch, or 25.4/72 mm: at 1200 dots per inch a pen of 1 pt is about 16.7 dots
    // wide.
    context.painter.setPen(QPen(Qt::black, penWidthPt * 25.4 / 72.0 * context.dotsPerMm));
    context.painter.drawLine(box.topLeft(), box.topRight());
}

void Band::remove(const Element& element) {
    // Elements are matched by address, so another element with equal contents stays.
    std::erase_if(elements_, [&](const auto& e) { return e.get() == &element; });
}

double Band::rightmostEdge() const {
    double edge = 0;
    for (const auto& e : elements_)
        edge = std::max(edge, e->geometry.right());
    return edge;
}

// The band grows to its lowest enabled element: with a height of 5, a text at 2 that needs 8 makes
// it 10. Disabled elements take no room.
double Band::heightFor(const PageContext& context) const {
    double needed = height;
    for (const auto& e : elements_)
        if (e->enabled)
            needed = std::max(needed, e->geometry.top() + e->heightFor(context));
    return needed;
}

void Band::draw(PageContext& context, QPointF origin, double bandWidth, double bandHeight) const {
    // Must come before the elements are drawn, since those aligned to the band read it.
    context.bandWidth = bandWidth;
    const QRectF area = onDevice({origin, QSizeF(bandWidth, bandHeight)}, context.dotsPerMm);
    if (background.isValid())
        context.painter.fillRect(area, background);
    if (frameTop) {
        context.painter.setPen(QPen(Qt::black, context.dotsPerMm * 0.25));
        context.painter.drawLine(area.topLeft(), area.topRight());
    }
    // Elements are painted in list order over the background, so a later one covers an earlier one
    // where they overlap.
    for (const auto& e : elements_)
        if (e->enabled)
            e->draw(context, origin);
}

// Finds the lowest place after from, and no lower than limit, where the band can be cut without
// cutting an element's line; returns from when there is none. For a text at 2 whose lines end at
// 7, 12 and 17, a limit of 14 gives 12.
double Band::breakBefore(const PageContext& context, double from, double limit) const {
    struct Extent {
        double top, bottom;
        std::vector<double> breaks;
    };
    std::vector<Extent> extents;
    // The limit itself is a candidate, so a page is filled completely when its foot falls on blank
    // space.
    std::vector<double> candidates{limit};
    for (const auto& e : elements_) {
        if (!e->enabled)
            continue;
        const double top = e->geometry.top();
        Extent& extent =
            extents.emplace_back(Extent{top, top + e->heightFor(context), e->breakOffsets(context)});
        candidates.push_back(extent.top);
        candidates.push_back(extent.bottom);
        for (const double offset : extent.breaks)
            candidates.push_back(top + offset);
    }
    // A cut must suit all enabled elements at once: above the element, below it, or at the end of
    // one of its lines. Two texts side by side with different line heights may therefore share few
    // places.
    const auto cutsNoLine = [&](double at) {
        return std::ranges::all_of(extents, [&](const Extent& x) {
            return at <= x.top + kSamePlace || at >= x.bottom - kSamePlace ||
                   std::ranges::any_of(x.breaks,
                                       [&](double b) { return std::abs(x.top + b - at) < kSamePlace; });
        });
    };
    double best = from;
    for (const double at : candidates)
        if (at > best + kSamePlace && at <= limit + kSamePlace && cutsNoLine(at))
            best = at;
    return best;
}

// Draws the slice of the band between from and to, measured from the band's top, so that the slice
// starts at origin. Successive calls must continue where the last one ended.
void Band::drawPart(PageContext& context, QPointF origin, double bandWidth, double from, double to) const {
    context.bandWidth = bandWidth;
    if (background.isValid())
        context.painter.fillRect(onDevice({origin, QSizeF(bandWidth, to - from)}, context.dotsPerMm),
                                 background);
    // The frame marks the top of the band, so the continued parts go without it.
    if (frameTop && from <= kSamePlace) {
        const QRectF area = onDevice({origin, QSizeF(bandWidth, 0)}, context.dotsPerMm);
        context.painter.setPen(QPen(Qt::black, context.dotsPerMm * 0.25));
        context.painter.drawLine(area.topLeft(), area.topRight());
    }
    // Moved up by what earlier pages have shown: an element at 30 in a part starting at 25 appears
    // 5 below origin.
    const QPointF bandOrigin = origin - QPointF(0, from);
    for (const auto& e : elements_) {
        if (!e->enabled)
            continue;
        const double top = e->geometry.top(), bottom = top + e->heightFor(context);
        // Skips what starts in a later part and what ended in an earlier one. An element without
        // height lying exactly on the cut is left out of the part above and drawn in the part
        // below, so it appears once.
        if (top >= to - kSamePlace || (top < from - kSamePlace && bottom <= from + kSamePlace))
            continue;
        // An element wholly inside the part is drawn normally; one that crosses an edge gets the
        // part's limits measured from its own top.
        if (top >= from - kSamePlace && bottom <= to + kSamePlace)
            e->draw(context, bandOrigin);
        else
            e->drawPart(context, bandOrigin, from - top, to - top);
    }
}

Report::Report() = default;
Report::~Report() = default;

Band& Report::addBand(BandKind kind, double height) {
    bands_.push_back(std::make_unique<Band>(kind, height));
    // The bands are held by pointer, so this reference stays valid when more bands are added.
    return *bands_.back();
}

Band* Report::band(BandKind kind) const {
    auto it = std::ranges::find_if(bands_, [&](const auto& b) { return b->kind == kind; });
    return it == bands_.end() ? nullptr : it->get();
}

double Report::bandWidth() const {
    // paperSize is given upright, so landscape takes its height as the width: 210 by 297 with side
    // margins of 10 leaves 190 upright and 277 in landscape.
    const double paperWidth = orientation == QPageLayout::Portrait ? paperSize.width() : paperSize.height();
    return paperWidth - margins.left() - margins.right();
}

void Report::setUpPrinter(QPrinter& printer) const {
    printer.setDocName(title);
    // The printer gets the full page and no margins, so coordinates start at the paper's corner
    // and render() applies the report's margins itself.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(paperSize, QPageSize::Millimeter), orientation, QMarginsF(),
                                      QPageLayout::Millimeter));
}

void Report::render(QPrinter& printer) {
    // Runs before the rows and bands are read below, so the hook can still change them.
    if (beforePrint)
        beforePrint();
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("O relatório \"" + title.toStdString() + "\" não pôde ser gerado.");
    PageContext context{painter, printer.resolution() / 25.4, 1, QDateTime::currentDateTime(), rows.get(),
                        -1};
    const double pageHeight = orientation == QPageLayout::Portrait ? paperSize.height() : paperSize.width();
    const double width = bandWidth();
    Band* footer = band(BandKind::PageFooter);
    const bool hasFooter = footer && footer->enabled;
    // The body of a page ends here; a disabled footer leaves its room to the rows.
    const double footerTop = pageHeight - margins.bottom() - (hasFooter ? footer->height : 0);

    // Returns the height used, 0 for an absent or disabled band, so what follows moves up.
    auto drawBand = [&](Band* b, double top) -> double {
        if (!b || !b->enabled)
            return 0;
        // The hook runs before the height is measured, so what it changes counts for the layout.
        // For page headers and footers it runs on each page.
        if (b->beforePrint)
            b->beforePrint();
        const double h = b->heightFor(context);
        b->draw(context, {margins.left(), top}, width, h);
        return h;
    };
    double y = 0, bodyTop = 0;
    auto startPage = [&] {
        y = margins.top();
        y += drawBand(band(BandKind::PageHeader), y);
        y += drawBand(band(BandKind::ColumnHeader), y);
        // While y still equals bodyTop, the page has no row yet.
        bodyTop = y;
    };

    auto nextPage = [&] {
        // Headers and footers are drawn without a current row; it is restored afterwards so that a
        // split row can continue. The footer is drawn before the page number goes up, so it shows
        // the number of the page it closes.
        const int row = context.row;
        context.row = -1;
        drawBand(footer, footerTop);
        printer.newPage();
        ++context.pageNumber;
        startPage();
        context.row = row;
    };

    startPage();
    Band* detail = band(BandKind::Detail);
    // Without rows or an enabled detail band the count is 0, and one page with its headers and
    // footer is still printed.
    const int rowCount = rows && detail && detail->enabled ? rows->rowCount() : 0;
    for (int row = 0; row < rowCount; ++row) {
        context.row = row;
        const double h = detail->heightFor(context);
        // A row that would not fit moves to a new page, unless this page is still empty: moving
        // would then gain no room and leave a blank page.
        if (y + h > footerTop && y > bodyTop)
            nextPage();
        // A row taller than the page's body goes on over the next pages, each page ending between lines.
        double done = 0;
        // With a body 200 high, a row of 450 that can be cut anywhere prints 200, 200 and then the
        // remaining 50 after the loop. The first test keeps the loop from running endlessly when
        // the headers leave no room for a body.
        while (footerTop > bodyTop && h - done > footerTop - y + kSamePlace) {
            double end = detail->breakBefore(context, done, done + footerTop - y);
            if (end <= done)
                end = done + footerTop - y;  // no line ends on this page: the page's foot cuts it
            detail->drawPart(context, {margins.left(), y}, width, done, end);
            done = end;
            nextPage();
        }
        // After a split, what is left of the row is drawn here and takes up h - done of the new
        // page.
        if (done > 0)
            detail->drawPart(context, {margins.left(), y}, width, done, h);
        else
            detail->draw(context, {margins.left(), y}, width, h);
        y += h - done;
    }
    context.row = -1;
    // nextPage() draws the footer of a page being left, so the last page needs its own here.
    drawBand(footer, footerTop);
    painter.end();
}

void Report::saveToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUpPrinter(printer);
    render(printer);
    // This must follow render(), where painter.end() completes the file that is updated here. The
    // title label's caption is read after the hooks have run, so a caption set by them is the one
    // stored.
    writePdfDocumentInfo(path, {titleLabel ? titleLabel->caption : title, author, creator});
}

void Report::printToPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Checked before rendering, so without a default printer no hook of the report runs.
    if (info.isNull())
        throw NoPrinter();
    QPrinter printer(info, QPrinter::HighResolution);
    setUpPrinter(printer);
    render(printer);
}

void Report::preview() {
    ReportPreview window(*this);
    window.showModal();
}

}  // namespace platform::report
