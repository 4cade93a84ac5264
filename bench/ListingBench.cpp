// A printed listing of 10,000 rows of a ten-column grid written to PDF, against drawing the same texts
// at the same places with plain QPainter into a PDF, the two in turn. Prints the ratio of the two
// (target: at most 1.1).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdlib>

#include "bench/PairedSides.h"
#include "framework/U_Listagem5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "tests/testkit/TestDatabase.h"

namespace {

// Must match the aliases c1 to c10 in kStatement, since the benchmark builds the grid's field
// names from this count.
constexpr int kColumns = 10;
// Columns start every 72 pixels from pixel 1, so the tenth spans pixels 649 to 711.
constexpr int kColumnWidth = 62;  // ten columns and their gaps fit the portrait page
// Numbers and texts alternate, starting with a number; alignment() relies on that order.
const char* kStatement =
    "select g c1, 'Animal ' || g c2, g * 1.25 c3, 'Lote ' || (g % 97) c4, g % 500 c5, 'Curral ' || (g % 13) "
    "c6,"
    " g * 3 c7, 'Raça ' || (g % 7) c8, g % 31 c9, 'Obs ' || g c10 from generate_series(1, 10000) g";

// Set in main before the benchmarks run. Both sides write to this one path.
QString pdfPath;

// The numeric columns (the odd ones) print on the right, the text columns on the left.
Qt::Alignment alignment(int column) {
    // The index is zero-based: column 0 is c1, a number, so even indexes go right.
    return column % 2 == 0 ? Qt::AlignRight : Qt::AlignLeft;
}

PairedSides sides;

void printListing(platform::ui::DataGrid& grid) {
    // Built anew on each pass, so creating the form counts in the measured time.
    TF_Listagem5 listing;
    listing.CriaRelatorio(grid);
    listing.saveToPdf(pdfPath);
}

// The same texts in the same boxes, fonts and pages, drawn straight with QPainter.
void drawWithPlainPainter(const platform::db::Query& q) {
    using platform::report::pixels;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setFullPage(true);
    // Zero margins put the origin at the paper's corner; the 10 mm margin is added by hand in each
    // coordinate.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    // Declared after the printer so that it is destroyed first, which ends the painting while the
    // printer still exists.
    QPainter painter(&printer);
    // Layout is reckoned in millimetres and box() turns it into device dots: at 1200 dpi, 10 mm is
    // about 472 dots.
    const double dpmm = printer.resolution() / 25.4;
    QFont plain("Arial"), bold("Arial");
    plain.setPointSizeF(10);
    bold.setPointSizeF(10);
    bold.setBold(true);
    const double footerTop = 297 - 10 - pixels(22), rowHeight = pixels(17);
    // Top of the next row, in millimetres; header() resets it on each page.
    double y = 0;
    int page = 1;
    auto box = [&](double left, double top, double width, double height) {
        return QRectF(left * dpmm, top * dpmm, width * dpmm, height * dpmm);
    };
    // Leaves y just below the title band and the plain font set, which the rows and the footer
    // then use.
    auto header = [&] {
        y = 10 + pixels(66);
        painter.setFont(plain);
        painter.drawText(box(10, 10 + pixels(36), 190, pixels(24)), Qt::AlignRight, "Listagem Bench");
        painter.fillRect(box(10, y, 190, pixels(20)), QColor(192, 192, 192));
        painter.setFont(bold);
        for (int c = 0; c < kColumns; ++c)
            painter.drawText(box(10 + pixels(1 + c * (kColumnWidth + 10)), y + pixels(2),
                                 pixels(kColumnWidth), pixels(16)),
                             alignment(c), QString("Coluna %1").arg(c + 1));
        y += pixels(20);
        painter.setFont(plain);
    };
    // Zero-width boxes only anchor the text's left edge; TextDontClip lets it run past them.
    auto footer = [&] {
        painter.drawLine(box(10, footerTop, 190, 0).topLeft(), box(10, footerTop, 190, 0).topRight());
        painter.drawText(box(10, footerTop + pixels(4), 0, pixels(16)), Qt::TextDontClip,
                         " KRAVO - Sistemas Corporativos");
        painter.drawText(box(10 + pixels(628), footerTop + pixels(4), 0, pixels(16)), Qt::TextDontClip,
                         "Página:");
        painter.drawText(box(10 + pixels(668), footerTop + pixels(4), pixels(50), pixels(16)),
                         Qt::AlignRight | Qt::TextDontClip, QString::number(page));
    };
    header();
    for (int row = 0; row < q.recordCount(); ++row) {
        // Checked before drawing, so no row crosses into the footer. The footer comes before the
        // page count rises because it prints the number of the page being closed.
        if (y + rowHeight > footerTop) {
            footer();
            printer.newPage();
            ++page;
            header();
        }
        painter.fillRect(box(10, y, 190, rowHeight), Qt::white);
        for (int c = 0; c < kColumns; ++c)
            painter.drawText(box(10 + pixels(1 + c * (kColumnWidth + 10)), y + pixels(1),
                                 pixels(kColumnWidth), pixels(15)),
                             alignment(c) | Qt::AlignTop, platform::report::displayText(q.rowValue(row, c)));
        y += rowHeight;
    }
    // The loop closes a page only when another row needs space, so the last page gets its footer
    // here, as does the single page of an empty result.
    footer();
}

void BM_ListingAndPlainPainter(benchmark::State& state) {
    // Opened once outside the timed loop, so neither side's time includes running the statement.
    platform::db::Query q;
    q.sql().add(kStatement);
    q.open();
    platform::db::DataSource source(&q);
    platform::ui::DataGrid grid(nullptr, "DBGrid1");
    for (int c = 1; c <= kColumns; ++c) {
        const std::string field = "c" + std::to_string(c);
        grid.addColumn({field, field, QString::fromStdString("Coluna " + std::to_string(c)), kColumnWidth});
    }
    // The grid is declared after the source and the query, so it is destroyed before the objects
    // it reads from.
    grid.setDataSource(&source);
    for (auto _ : state)
        sides.measure([&grid] { printListing(grid); }, [&q] { drawWithPlainPainter(q); });
}

BENCHMARK(BM_ListingAndPlainPainter)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The zero keeps a platform already chosen in the environment; it must be set before
    // QApplication reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Deletes the folder and the PDF when main ends, so it has to outlive the benchmarks.
    QTemporaryDir folder;
    pdfPath = folder.filePath("listing.pdf");
    testkit::TestDatabase database;
    testkit::Connection conn = database.connect();
    platform::db::Database db("Data_Base");
    db.attach(conn.get());

    benchmark::RunSpecifiedBenchmarks();
    sides.printRatio("listing/QPainter", 1.1);
    benchmark::Shutdown();
    db.detach();
}
