#include "platform/report/Report.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <stdexcept>

#include "platform/db/Query.h"
#include "platform/report/ReportPreview.h"

namespace platform::report {

namespace {

QFont fontOf(const TextStyle& style) {
    QFont font(style.family);
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

QRectF onDevice(const QRectF& mm, double dotsPerMm) {
    return {mm.left() * dotsPerMm, mm.top() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm};
}

}  // namespace

QString fittedText(const QString& text, const QFontMetricsF& metrics, double width) {
    QStringList lines = text.split('\n');
    for (QString& line : lines)
        if (metrics.horizontalAdvance(line) > width)
            line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines.join('\n');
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
            return QString::fromStdString(value.toString()).replace('.', ',');
        default:
            return QString::fromStdString(value.toString());
    }
}

double Element::heightFor(const PageContext&) const {
    return geometry.height();
}

double TextElement::heightFor(const PageContext& context) const {
    if (!wordWrap)
        return geometry.height();
    const QFontMetricsF metrics(fontOf(style), context.painter.device());
    const QRectF room(0, 0, geometry.width() * context.dotsPerMm, 1e9);
    const double needed =
        metrics.boundingRect(room, Qt::TextWordWrap, text(context)).height() / context.dotsPerMm;
    return std::max(geometry.height(), needed);
}

void TextElement::draw(PageContext& context, QPointF bandOrigin) const {
    QPainter& painter = context.painter;
    QRectF box = geometry.translated(bandOrigin);
    box.setHeight(heightFor(context));
    if (alignToBand) {
        box.moveLeft(bandOrigin.x());
        box.setWidth(context.bandWidth);
    }
    const QRectF onPage = onDevice(box, context.dotsPerMm);
    if (!style.transparent)
        painter.fillRect(onPage, style.background);
    int flags = static_cast<int>(style.alignment) | Qt::AlignTop;
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    painter.setFont(fontOf(style));
    painter.setPen(style.color);
    QString shown = text(context);
    if (!autoSize && !wordWrap)
        shown = fittedText(shown, QFontMetricsF(painter.font(), painter.device()), onPage.width());
    // A fitted line needs no clipping, which would cut glyphs that reach below a low box.
    if (autoSize || !wordWrap)
        flags |= Qt::TextDontClip;
    painter.drawText(onPage, flags, shown);
}

QString DataField::text(const PageContext& context) const {
    if (!dataSet || context.row < 0)
        return {};
    const db::Field* field = dataSet->findField(fieldName);
    if (!field)
        return {};
    QString value = displayText(dataSet->rowValue(context.row, field->index()));
    value.replace("\r\n", "\n");
    return value;
}

QString SystemData::text(const PageContext& context) const {
    switch (kind) {
        case Kind::DateTime:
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
    context.painter.setPen(QPen(Qt::black, penWidthPt * 25.4 / 72.0 * context.dotsPerMm));
    context.painter.drawLine(box.topLeft(), box.topRight());
}

void Band::remove(const Element& element) {
    std::erase_if(elements_, [&](const auto& e) { return e.get() == &element; });
}

double Band::rightmostEdge() const {
    double edge = 0;
    for (const auto& e : elements_)
        edge = std::max(edge, e->geometry.right());
    return edge;
}

double Band::heightFor(const PageContext& context) const {
    double needed = height;
    for (const auto& e : elements_)
        if (e->enabled)
            needed = std::max(needed, e->geometry.top() + e->heightFor(context));
    return needed;
}

void Band::draw(PageContext& context, QPointF origin, double bandWidth, double bandHeight) const {
    context.bandWidth = bandWidth;
    const QRectF area = onDevice({origin, QSizeF(bandWidth, bandHeight)}, context.dotsPerMm);
    if (background.isValid())
        context.painter.fillRect(area, background);
    if (frameTop) {
        context.painter.setPen(QPen(Qt::black, context.dotsPerMm * 0.25));
        context.painter.drawLine(area.topLeft(), area.topRight());
    }
    for (const auto& e : elements_)
        if (e->enabled)
            e->draw(context, origin);
}

Report::Report() = default;
Report::~Report() = default;

Band& Report::addBand(BandKind kind, double height) {
    bands_.push_back(std::make_unique<Band>(kind, height));
    return *bands_.back();
}

Band* Report::band(BandKind kind) const {
    auto it = std::ranges::find_if(bands_, [&](const auto& b) { return b->kind == kind; });
    return it == bands_.end() ? nullptr : it->get();
}

double Report::bandWidth() const {
    const double paperWidth = orientation == QPageLayout::Portrait ? paperSize.width() : paperSize.height();
    return paperWidth - margins.left() - margins.right();
}

void Report::setUpPrinter(QPrinter& printer) const {
    printer.setDocName(title);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(paperSize, QPageSize::Millimeter), orientation, QMarginsF(),
                                      QPageLayout::Millimeter));
}

void Report::render(QPrinter& printer) {
    if (beforePrint)
        beforePrint();
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("O relatório \"" + title.toStdString() + "\" não pôde ser gerado.");
    PageContext context{painter, printer.resolution() / 25.4, 1, QDateTime::currentDateTime(), -1};
    const double pageHeight = orientation == QPageLayout::Portrait ? paperSize.height() : paperSize.width();
    const double width = bandWidth();
    Band* footer = band(BandKind::PageFooter);
    const bool hasFooter = footer && footer->enabled;
    const double footerTop = pageHeight - margins.bottom() - (hasFooter ? footer->height : 0);

    auto drawBand = [&](Band* b, double top) -> double {
        if (!b || !b->enabled)
            return 0;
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
        bodyTop = y;
    };

    startPage();
    Band* detail = band(BandKind::Detail);
    const int rows = dataSet && dataSet->active() && detail && detail->enabled ? dataSet->recordCount() : 0;
    for (int row = 0; row < rows; ++row) {
        context.row = row;
        const double h = detail->heightFor(context);
        if (y + h > footerTop && y > bodyTop) {
            context.row = -1;
            drawBand(footer, footerTop);
            printer.newPage();
            ++context.pageNumber;
            startPage();
            context.row = row;
        }
        detail->draw(context, {margins.left(), y}, width, h);
        y += h;
    }
    context.row = -1;
    drawBand(footer, footerTop);
    painter.end();
}

void Report::saveToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUpPrinter(printer);
    render(printer);
}

void Report::printToPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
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
