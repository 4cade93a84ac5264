// The report engine on rows held in memory, read back from its PDF with poppler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "platform/values/Variant.h"
#include "tests/testkit/PdfText.h"

using namespace platform::report;
using platform::db::Variant;
using testkit::mmToPt;

namespace {

// Rows in memory: the fields' names, then each row's values in that order.
class MemoryRows : public RowSource {
  public:
    // Both lists are taken by value and moved in, so a caller can hand over temporaries or a
    // vector it has finished building. A row shorter than the list of fields goes unnoticed here
    // and shows up when value() reaches for the missing cell.
    MemoryRows(std::vector<std::string> fields, std::vector<std::vector<Variant>> rows)
        : fields_(std::move(fields)), rows_(std::move(rows)) {}
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    // Matches the exact spelling, case included, and gives the first position of a repeated name:
    // with F0 and F1 held, "F1" gives 1. An unknown name gives -1.
    int fieldIndex(std::string_view name) const override {
        const auto it = std::ranges::find(fields_, name);
        return it == fields_.end() ? -1 : static_cast<int>(it - fields_.begin());
    }
    // at() checks both indexes, so a field index of -1 from fieldIndex() raises std::out_of_range
    // instead of reading outside the row.
    Variant value(int row, int field) const override { return rows_.at(row).at(field); }

  private:
    std::vector<std::string> fields_;
    std::vector<std::vector<Variant>> rows_;
};

// Page layout of every report here, in millimetres: A4, margins of 10, a page header of 20, a
// column header of 10 and a page footer of 10, so the body runs from 40 to 277.
constexpr double kBodyTop = 40, kFooterTop = 277, kTolerance = 1.5;
// A single UTF-16 unit, which is why chopped(1) takes exactly the ellipsis off a printed text.
const QString kEllipsis = QString(QChar(0x2026));

// Sets up the fixed bands, leaving each test to put fields in the detail band, hand over the rows
// and print. GoogleTest builds a new fixture for every test, so the fields and handlers of one
// never show up in another.
class ReportTest : public ::testing::Test {
  protected:
    // Each rectangle is x, y, width and height in millimetres, measured from the left margin and
    // from the top of its own band: a detail label at y 2 in the first row prints 42 mm down the
    // page.
    ReportTest() {
        Band& header = report.addBand(BandKind::PageHeader, 20);
        header.add<Label>({0, 5, 60, 6}).caption = "Pesagens";
        report.addBand(BandKind::ColumnHeader, 10).add<Label>({0, 2, 40, 6}).caption = "Animal";
        // Kept because the tests add their fields later. The footer band is added after this
        // address is taken, so the pointer relies on the report keeping its bands where they are.
        detail = &report.addBand(BandKind::Detail, 10);
        Band& footer = report.addBand(BandKind::PageFooter, 10);
        footer.add<Label>({0, 2, 30, 6}).caption = "Página";
        footer.add<SystemData>({30, 2, 20, 6}).kind = SystemData::Kind::PageNumber;
    }

    // Fields pile up on the one detail band for the life of the fixture. The reference lets the
    // caller go on to set the style or word wrap before printing.
    DataField& field(const std::string& name, QRectF geometry) {
        DataField& f = detail->add<DataField>(geometry);
        f.fieldName = name;
        return f;
    }

    // Saves the PDF in the temporary directory, draws its pages as images into SCREENSHOT_DIR,
    // then reads the words back from the same PDF. The name goes into both paths, so two prints
    // that share one would write over each other's images.
    testkit::PdfText print(const std::string& name) {
        const QString pdf = dir.filePath(QString::fromStdString(name) + ".pdf");
        report.saveToPdf(pdf);
        QDir().mkpath(SCREENSHOT_DIR);
        testkit::writePngPages(pdf, QDir(SCREENSHOT_DIR).filePath(QString::fromStdString("report-" + name)));
        return testkit::PdfText(pdf);
    }

    Report report;
    // Points into the report, which owns the band.
    Band* detail;
    // Removed together with the fixture, so the PDFs last no longer than their test.
    QTemporaryDir dir;
};

// The hyphen keeps this one word when read back, distinct from the column header's "Animal", which
// the first test expects exactly once per page.
std::string animal(int row) {
    return "Animal-" + std::to_string(row);
}

MemoryRows animals(int count) {
    std::vector<std::vector<Variant>> rows;
    for (int row = 0; row < count; ++row)
        rows.push_back({animal(row)});
    return MemoryRows({"ANIMAL"}, std::move(rows));
}

}  // namespace

// One report is printed four times with just its row source replaced. The body is 237 mm high: 23
// rows take 230, a 24th would need 240 and so opens page 2, and 50 rows split into 23, 23 and 4.
TEST_F(ReportTest, HeadersAndFooterPrintOnEveryPageAndEachRowOnceInOrder) {
    field("ANIMAL", {0, 2, 40, 6});
    const struct {
        int rows;
        size_t pages;
    } cases[] = {
        {0, 1},   // the bands print without rows
        {23, 1},  // the body holds 23 rows of 10 mm
        {24, 2},
        {50, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // The report owns its source, so assigning a new one drops the rows of the case before.
        report.rows = std::make_unique<MemoryRows>(animals(c.rows));
        const testkit::PdfText text = print("rows-" + std::to_string(c.rows));
        ASSERT_EQ(text.pages.size(), c.pages);
        for (int page = 1; page <= static_cast<int>(c.pages); ++page) {
            SCOPED_TRACE(page);
            const auto on = [&](const std::string& word) {
                return std::ranges::count_if(text.find(word), [&](const auto& w) { return w.page == page; });
            };
            EXPECT_EQ(on("Pesagens"), 1);
            EXPECT_EQ(on("Animal"), 1);
            // The page number stands as a bare word, so "1" here is not confused with a row such
            // as "Animal-1".
            EXPECT_EQ(on(std::to_string(page)), 1) << "its number in the footer";
        }
        for (int row = 0; row < c.rows; ++row) {
            // Rows count from 0 and pages from 1. Row 22 is the last on page 1; row 23 gives 1 +
            // 23 / 23 = page 2, back at 42 mm; row 49 gives page 3 and 40 + 10 * 3 + 2 = 72 mm.
            const testkit::PdfWord w = text.only(animal(row));
            EXPECT_EQ(w.page, 1 + row / 23) << w.text;
            EXPECT_NEAR(w.yMin, mmToPt(kBodyTop + 10 * (row % 23) + 2), kTolerance) << w.text;
            EXPECT_LT(w.yMax, mmToPt(kFooterTop)) << w.text << " above the footer";
        }
    }
}

// The title is the title label's caption as printed (set by a before-print handler here), or the
// report's title without one; texts of any characters reach the file intact, and the file stays sound.
TEST_F(ReportTest, ASavedPdfCarriesItsTitleAuthorAndCreator) {
    // Placed to the right of the fixture's "Pesagens" label, so both print side by side in the
    // page header.
    Label& heading = report.band(BandKind::PageHeader)->add<Label>({100, 5, 90, 6});
    // The caption stays unset until saveToPdf() runs this handler, so the title can match only if
    // it is read after the handler. The captured label belongs to the report and lives as long as
    // it does.
    report.beforePrint = [&] { heading.caption = "Listagem Pesagens (dia) \\ \"Sul\" ção 日本 😀"; };
    // Parentheses delimit strings in PDF syntax, a backslash escapes and %%EOF marks the end of
    // the file; written raw, they could break the document information.
    const QString company = "FRIGORÍFICO (MATRIZ) <SUL> \\ ) ( %%EOF";
    const struct {
        const Label* titleLabel;
        QString author;
        std::string title;
    } cases[] = {
        {nullptr, "", "Report"},
        {&heading, company, "Listagem Pesagens (dia) \\ \"Sul\" ção 日本 😀"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        report.titleLabel = c.titleLabel;
        report.author = c.author;
        report.creator = "KRAVO - Console de Integração";
        const QString pdf = dir.filePath("info.pdf");
        report.saveToPdf(pdf);

        EXPECT_NO_THROW(testkit::checkPdfStructure(pdf));
        const testkit::PdfInfo info = testkit::pdfInfo(pdf);
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(info.author, c.author.toStdString());
        EXPECT_EQ(info.creator, "KRAVO - Console de Integração");
        // One from the fixture's caption and one from the heading. The heading prints in both
        // cases, as titleLabel decides the file's title and not what is on the page.
        EXPECT_EQ(testkit::PdfText(pdf).find("Pesagens").size(), 2u) << "the page as printed";
    }
}

TEST_F(ReportTest, AWrappedRowGrowsAndOneTallerThanThePageGoesOnBetweenLines) {
    // Only 30 mm wide, so the first note cannot stay on one line.
    DataField& note = field("NOTE", {45, 2, 30, 6});
    note.wordWrap = true;
    constexpr int kWords = 300;  // three pages of lines in a box of 30 mm
    std::string longNote;
    for (int word = 0; word < kWords; ++word)
        longNote += "linha" + std::to_string(word) + " ";
    // Four rows in a deliberate order: one that wraps, one of a single line, one taller than a
    // page and a short one to show where printing resumes.
    report.rows = std::make_unique<MemoryRows>(
        std::vector<std::string>{"NOTE"},
        std::vector<std::vector<Variant>>{
            {"peso conferido na balança dois"}, {"segunda"}, {longNote}, {"fim"}});
    const testkit::PdfText text = print("wrapped");

    EXPECT_GT(text.only("dois").yMin, text.only("peso").yMax) << "the first row wraps";
    EXPECT_GT(text.only("segunda").yMin, text.only("dois").yMax) << "the next row starts under it";
    const testkit::PdfWord first = text.only("linha0");
    // The tall row fits no page whole, yet it still leaves the rest of page 1 empty and begins at
    // the top of the next body.
    EXPECT_EQ(first.page, 2) << "a row that does not fit starts a page";
    EXPECT_NEAR(first.yMin, mmToPt(kBodyTop + 2), kTolerance);
    ASSERT_GE(text.pages.size(), 3u);
    testkit::PdfWord last = first;
    for (int word = 1; word < kWords; ++word) {
        // only() raises for a line printed twice or lost at a page's end.
        const testkit::PdfWord w = text.only("linha" + std::to_string(word));
        EXPECT_LT(w.yMax, mmToPt(kFooterTop) + 0.5) << w.text << " is cut by no footer";
        EXPECT_GT(w.yMin, mmToPt(kBodyTop) - 0.5) << w.text << " is under the headers";
        // Words on one line share their yMin, hence "not above" within half a point rather than
        // "below". On a later page the height starts again from the top, so there only the page is
        // compared.
        EXPECT_TRUE(w.page > last.page || (w.page == last.page && w.yMin >= last.yMin - 0.5))
            << w.text << " follows the word before";
        last = w;
    }
    const testkit::PdfWord end = text.only("fim");
    EXPECT_EQ(end.page, last.page);
    EXPECT_GT(end.yMin, last.yMax) << "the next row follows the tall one's last line";
}

// Texts one after another in different fonts: each prints in the font its own style names.
TEST_F(ReportTest, EachTextPrintsInTheFontItsStyleNames) {
    const struct {
        QString family;
        double pointSize;
        bool bold;
    } fonts[] = {
        {"Liberation Sans", 8, false}, {"Liberation Sans", 16, false}, {"Liberation Sans", 8, true},
        {"Liberation Sans", 8, false}, {"Liberation Mono", 8, false},
    };
    std::vector<std::string> names;
    std::vector<Variant> row;
    // Five boxes stacked 10 mm apart need a band of 50 mm.
    detail->height = 10.0 * static_cast<double>(std::size(fonts));
    for (size_t i = 0; i < std::size(fonts); ++i) {
        names.push_back("F" + std::to_string(i));
        // The texts differ only in their last digit, so each can be found by itself while their
        // sizes stay comparable.
        row.push_back("Boiiiii" + std::to_string(i));
        DataField& f = field(names.back(), {0, 10.0 * static_cast<double>(i), 80, 8});
        f.style.family = fonts[i].family;
        f.style.pointSize = fonts[i].pointSize;
        f.style.bold = fonts[i].bold;
    }
    report.rows = std::make_unique<MemoryRows>(names, std::vector<std::vector<Variant>>{row});
    const testkit::PdfText text = print("fonts");

    std::vector<testkit::PdfWord> words;
    for (size_t i = 0; i < std::size(fonts); ++i)
        words.push_back(text.only("Boiiiii" + std::to_string(i)));
    const auto height = [](const testkit::PdfWord& w) { return w.yMax - w.yMin; };
    const auto width = [](const testkit::PdfWord& w) { return w.xMax - w.xMin; };
    // Doubling the points should about double the height; 1.6 leaves room for rounding.
    EXPECT_GT(height(words[1]), 1.6 * height(words[0])) << "16 points";
    EXPECT_GT(width(words[2]), width(words[0]) + 0.5) << "bold";
    // The fourth text repeats the first one's style right after the bold one, so a weight carried
    // over from the text before would show as extra width.
    EXPECT_NEAR(width(words[3]), width(words[0]), 0.1) << "plain again";
    EXPECT_GT(width(words[4]), width(words[0]) + 3) << "monospaced";
}

TEST_F(ReportTest, FieldsAlignInTheirBoxesAndEndWithAnEllipsisWhenTooLong) {
    const struct Case {
        Variant value;
        double width;
        Qt::Alignment alignment;
        const char* printed;  // empty: nothing printed; ending with an ellipsis: that start, cut
    } cases[] = {
        {"Boi", 40, Qt::AlignLeft, "Boi"},
        {"Boi", 40, Qt::AlignRight, "Boi"},
        {"Boi", 40, Qt::AlignHCenter, "Boi"},
        {1250.5, 40, Qt::AlignRight, "1250,5"},
        {Variant(), 40, Qt::AlignLeft, ""},
        {"Frigorífico-Vale-do-Boi-Ltda", 20, Qt::AlignRight, "Frigorífico-Vale-do-Boi-Ltda…"},
    };
    std::vector<std::string> names;
    std::vector<Variant> row;
    // Six cases share one row, each in a box 10 mm below the last, so the band is 60 mm high.
    detail->height = 10.0 * static_cast<double>(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        names.push_back("F" + std::to_string(i));
        row.push_back(cases[i].value);
        DataField& f = field(names.back(), {50, 10.0 * static_cast<double>(i), cases[i].width, 6});
        f.style.alignment = cases[i].alignment;
    }
    report.rows = std::make_unique<MemoryRows>(names, std::vector<std::vector<Variant>>{row});
    const testkit::PdfText text = print("alignment");

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.printed);
        const double top = mmToPt(kBodyTop + 10.0 * static_cast<double>(i));
        // The 10 mm page margin plus the field's x of 50. A box 40 wide runs from 60 to 100 mm,
        // the cut one from 60 to 80.
        const double left = mmToPt(10 + 50), right = mmToPt(10 + 50 + c.width);
        std::vector<testkit::PdfWord> words;
        // Words are picked by height on the page, not by text, so a wrong text is caught too. The
        // window spans the 6 mm box and a point above it, well short of the next box 10 mm down.
        std::ranges::copy_if(text.words, std::back_inserter(words),
                             [&](const auto& w) { return w.yMin > top - 1 && w.yMin < top + mmToPt(6); });
        if (*c.printed == 0) {
            // The message is evaluated only when the check fails, which means a word is there for
            // front() to return.
            EXPECT_EQ(words.size(), 0u) << words.front().text;
            continue;
        }
        // None of the texts holds a space, so a printed one reads back as a single word.
        ASSERT_EQ(words.size(), 1u);
        const testkit::PdfWord& w = words.front();
        EXPECT_GE(w.xMin, left - 0.5) << "nothing before the box";
        EXPECT_LE(w.xMax, right + 0.5) << "no glyph past the box";
        const QString printed = QString::fromUtf8(c.printed), shown = QString::fromStdString(w.text);
        if (printed.endsWith(kEllipsis)) {
            EXPECT_TRUE(shown.endsWith(kEllipsis)) << w.text;
            // Where the cut falls depends on the font's widths, so any beginning of the full text
            // is accepted once its ellipsis is taken off.
            EXPECT_TRUE(printed.startsWith(shown.chopped(1))) << w.text;
            continue;
        }
        EXPECT_EQ(w.text, c.printed);
        // Each alignment is checked at the point it fixes: the left edge at 60 mm, the right at
        // 100, or the middle at 80 for a box 40 wide.
        if (c.alignment == Qt::AlignLeft)
            EXPECT_NEAR(w.xMin, left, kTolerance);
        else if (c.alignment == Qt::AlignRight)
            EXPECT_NEAR(w.xMax, right, kTolerance);
        else
            EXPECT_NEAR((w.xMin + w.xMax) / 2, (left + right) / 2, kTolerance);
    }
}
