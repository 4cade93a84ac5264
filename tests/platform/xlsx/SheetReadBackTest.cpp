// Hostile and ordinary values written as CSV and as a workbook, and read back by real spreadsheets:
// LibreOffice Calc headless (its default pt-BR CSV import, an import that splits on ';' alone, and the
// workbook) and Python's openpyxl.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/csv/CsvWriter.h"
#include "platform/xlsx/XlsxWriter.h"
#include "tests/testkit/Spreadsheets.h"

namespace {

using platform::db::DateTime;
using platform::db::Variant;
using platform::sheet::ColumnKind;
using platform::sheet::Table;
using testkit::SheetCell;
using testkit::Workbook;

// What a reader must make of a value: a number, a date (ISO text up to the second, and milliseconds),
// a text, or nothing.
struct Meant {
    char type;  // 'n', 'd', 's' or 0 for an empty cell
    double number = 0;
    std::string text;
};

struct Case {
    const char* name;
    Variant value;
    Meant meant;
    ColumnKind kind = ColumnKind::Value;
};

Meant number(double n) {
    return {'n', n, {}};
}
Meant date(std::string iso) {
    return {'d', 0, std::move(iso)};
}
Meant text(std::string t) {
    return {'s', 0, std::move(t)};
}
const Meant kEmpty{0, 0, {}};

const std::string kDocument = [] {
    std::string document = "{\"recebimento\":[";
    while (document.size() < 70000 - 2)
        document += "1,";
    document.resize(70000 - 2);
    return document + "]}";
}();

std::vector<Case> cases() {
    std::vector<Case> c = {
        {"decimal", 410.25, number(410.25)},
        {"negativo", -0.5, number(-0.5)},
        {"milhar", 1234.0, number(1234)},
        {"milhares com decimais", 1234567.89, number(1234567.89)},
        {"muito grande", 1e20, number(1e20)},
        {"inteiro negativo", Variant(-7), number(-7)},
        {"inteiro além da precisão", Variant(std::int64_t{9007199254740993}), text("9007199254740993")},
        {"data e hora", DateTime::fromParts({2024, 3, 5, 7, 8, 9}), date("2024-03-05T07:08:09")},
        {"milissegundos", DateTime::fromParts({2027, 1, 4, 10, 22, 8, 250}), date("2027-01-04T10:22:08.250"),
         ColumnKind::DateTimeMs},
        {"duração", 0.75, number(0.75), ColumnKind::Seconds},
        {"duração longa", 61.5, number(61.5), ColumnKind::Seconds},
        {"vazio", Variant(""), kEmpty},
        {"nulo", Variant(), kEmpty},
    };
    for (const char* t : {"peso; tara",
                          "1,5 s",
                          "R$ 1.234,56",
                          "[1,2,3]",
                          "diz \"oi\"",
                          "tab\taqui",
                          "lf\naqui",
                          "crlf\r\naqui",
                          "=1+1",
                          "+1",
                          "-5 kg",
                          "@SUM(A1)",
                          "\xEF\xBC\x9D"
                          "1+1",
                          "\xEF\xBC\x8B"
                          "1",
                          "\xEF\xBC\x8D"
                          "1",
                          "\xEF\xBC\xA0"
                          "SUM(A1)",
                          "\t=1+1",
                          "\r=1+1",
                          "a,=1+1",
                          "007",
                          "12345678000195",
                          "12.345.678/0001-95",
                          "1.234",
                          "2024-03-05",
                          "05/03/2024",
                          "jan/2024",
                          "(5)",
                          "50%",
                          "VERDADEIRO",
                          "ação, çé ñ",
                          "\xF0\x9F\x90\x82 boi",
                          " margem ",
                          "Abates SIF",
                          "esc\x1b"
                          "aqui \x01"})
        c.push_back({t, Variant(t), text(t)});
    c.push_back({"documento de 70.000 caracteres", Variant(kDocument), text(kDocument)});
    return c;
}

// The table the writers get: a case per row, its value in the column of its kind.
Table caseTable() {
    Table table{
        {{"Caso"}, {"Valor"}, {"Início", ColumnKind::DateTimeMs}, {"Duração (s)", ColumnKind::Seconds}}, {}};
    for (const Case& c : cases()) {
        std::vector<Variant> row(4);
        row[0] = c.name;
        row[c.kind == ColumnKind::DateTimeMs ? 2 : c.kind == ColumnKind::Seconds ? 3 : 1] = c.value;
        table.rows.push_back(row);
    }
    return table;
}

int valueColumn(const Case& c) {
    return c.kind == ColumnKind::DateTimeMs ? 2 : c.kind == ColumnKind::Seconds ? 3 : 1;
}

// Line ends as a cell holds them: spreadsheets keep LF.
std::string lineFeeds(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Checks a cell against what was meant. A CSV text may carry the invisible mark in front, nothing else.
void expectCell(const SheetCell& cell, const Meant& meant, bool markAllowed, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_NE(cell.type, "f") << "a formula: " << cell.text;
    EXPECT_FALSE(cell.quotePrefix) << "an apostrophe in front";
    switch (meant.type) {
        case 0:
            EXPECT_TRUE(cell.empty) << cell.text;
            return;
        case 'n':
            ASSERT_EQ(cell.type, "n") << cell.text;
            ASSERT_FALSE(cell.empty);
            EXPECT_NEAR(cell.number, meant.number, std::fabs(meant.number) * 1e-12);
            return;
        case 'd': {
            ASSERT_EQ(cell.type, "d") << cell.text;
            const std::string iso = cell.text;
            EXPECT_EQ(iso.substr(0, 19), meant.text.substr(0, 19));
            if (meant.text.size() > 19) {  // milliseconds, within what a day's fraction keeps
                EXPECT_NEAR(std::stod("0" + iso.substr(19)), std::stod("0" + meant.text.substr(19)), 0.0015)
                    << iso;
            }
            return;
        }
        default: {
            ASSERT_EQ(cell.type, "s") << cell.text;
            std::string read = cell.text;
            const std::string mark(platform::csv::kTextMark);
            if (markAllowed && read.starts_with(mark))
                read.erase(0, mark.size());
            const std::string expected = lineFeeds(meant.text);
            EXPECT_TRUE(read == expected)
                << "read " << read.size() << " bytes: " << read.substr(0, 80) << "\nmeant " << expected.size()
                << " bytes: " << expected.substr(0, 80);
        }
    }
}

// Every row's cells as meant: the case's name and its value in its column, nothing else.
void expectCases(const Workbook& book, bool fromCsv, bool cutLongTexts, const std::string& reader) {
    const std::vector<Case> all = cases();
    ASSERT_EQ(book.rows.size(), all.size() + 1) << reader << ": rows split or joined";
    const char* titles[] = {"Caso", "Valor", "Início", "Duração (s)"};
    for (int c = 0; c < 4; ++c)
        expectCell(book.rows[0].at(c), text(titles[c]), fromCsv, reader + " header");
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        const auto& cells = book.rows[i + 1];
        const std::string where = reader + ": " + c.name;
        ASSERT_LE(cells.size(), 4u) << where << ": a field split into more cells";
        expectCell(cells.at(0), text(c.name), fromCsv, where + " (name)");
        Meant meant = c.meant;
        if (meant.text.size() > platform::xlsx::kCellTextLimit) {
            // Calc converts what it read of the CSV to a workbook, whose cells hold 32,767 characters,
            // the CSV's mark in front among them.
            meant.text = cutLongTexts ? platform::xlsx::cellText(meant.text)
                                      : meant.text.substr(0, platform::xlsx::kCellTextLimit - 1);
        }
        for (int column = 1; column < 4 && column < static_cast<int>(cells.size()); ++column)
            expectCell(cells[column], column == valueColumn(c) ? meant : kEmpty, fromCsv, where);
    }
}

// A folder of the test's own, empty, under the build tree: ctest runs the tests side by side.
std::string testFolder() {
    const std::string dir =
        std::string(WORK_DIR) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "calc");
    return dir;
}

TEST(SheetReadBack, CsvReadsAsMeantInTheDefaultPtBrImportAndWhenSplitOnSemicolonsAlone) {
    const std::string dir = testFolder();
    const std::string csv = platform::csv::csvText(caseTable());
    for (const char* reader : {"padrao", "ponto_e_virgula", "estrito"})
        platform::csv::saveText(dir + reader + ".csv", csv);
    const testkit::Calc calc(dir);
    // The pt-BR user's default import: comma, semicolon and tab; no special numbers, no formulas.
    calc.convert({dir + "padrao.csv"}, "xlsx", dir + "calc",
                 testkit::Calc::csvImport("44/59/9", false, false));
    // A spreadsheet that splits on ';' alone and reads everything it can: dates, currency, formulas.
    calc.convert({dir + "ponto_e_virgula.csv"}, "xlsx", dir + "calc",
                 testkit::Calc::csvImport("59", true, true));
    // The default separators with everything detected and formulas evaluated.
    calc.convert({dir + "estrito.csv"}, "xlsx", dir + "calc",
                 testkit::Calc::csvImport("44/59/9", true, true));
    const auto books = testkit::readWorkbooks(
        {dir + "calc/padrao.xlsx", dir + "calc/ponto_e_virgula.xlsx", dir + "calc/estrito.xlsx"});
    expectCases(books.at(0), true, false, "default import");
    expectCases(books.at(1), true, false, "';' alone");
    expectCases(books.at(2), true, false, "all separators, all detected");
}

TEST(SheetReadBack, WorkbookReadsAsMeantInOpenpyxlAndInCalcUnderABoldFrozenHeader) {
    const std::string dir = testFolder();
    EXPECT_EQ(platform::xlsx::saveXlsx(caseTable(), dir + "casos.xlsx", "Casos"), 1) << "one text cut";
    const testkit::Calc calc(dir);
    calc.convert({dir + "casos.xlsx"}, "xlsx", dir + "calc");
    calc.convert({dir + "casos.xlsx"}, "pdf", dir + "calc");
    const auto books = testkit::readWorkbooks({dir + "casos.xlsx", dir + "calc/casos.xlsx"});
    expectCases(books.at(0), false, true, "openpyxl");
    expectCases(books.at(1), false, true, "Calc");

    const Workbook& book = books.at(0);
    EXPECT_EQ(book.frozenAt, "A2");
    for (const SheetCell& title : book.rows.at(0))
        EXPECT_TRUE(title.bold) << title.text;
    ASSERT_EQ(book.widths.size(), 4u);
    EXPECT_GE(book.widths[0], 30) << "\"documento de 70.000 caracteres\" fits";
    EXPECT_LE(book.widths[1], 81) << "a long text does not make a column wider than a screen";
    EXPECT_GE(book.widths[2], 23) << "dd/mm/yyyy hh:mm:ss.000 fits";
    const std::vector<Case> all = cases();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const SheetCell& cell = book.rows[i + 1].at(valueColumn(all[i]));
        if (all[i].kind == ColumnKind::DateTimeMs) {
            EXPECT_EQ(cell.format, "dd/mm/yyyy hh:mm:ss.000");
        } else if (all[i].kind == ColumnKind::Seconds) {
            EXPECT_EQ(cell.format, "0.000");
        } else if (all[i].meant.type == 'd') {
            EXPECT_EQ(cell.format, "dd/mm/yyyy hh:mm:ss");
        }
    }

    // As a Brazilian user's Calc prints it, first page: the header and every case.
    QDir().mkpath(SCREENSHOT_DIR);
    const QString png = QDir(SCREENSHOT_DIR).filePath("workbook-in-calc");
    EXPECT_EQ(QProcess::execute("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile",
                                             QString::fromStdString(dir + "calc/casos.pdf"), png}),
              0);
    EXPECT_TRUE(QFileInfo::exists(png + ".png"));
}

TEST(SheetReadBack, AWorkbookThatCannotBeWrittenSaysWhichFile) {
    try {
        platform::xlsx::saveXlsx(caseTable(), "/nonexistent-folder/x.xlsx", "Casos");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(),
                    ::testing::StartsWith("Não foi possível gravar o arquivo /nonexistent-folder/x.xlsx"));
    }
}

TEST(SheetReadBack, ATextLongerThanACellSaysItWasCutAndHowLongItIs) {
    const std::string held = platform::xlsx::cellText(kDocument);
    EXPECT_EQ(held.substr(0, 100), kDocument.substr(0, 100));
    EXPECT_TRUE(held.ends_with(
        " [… texto cortado: o texto inteiro tem 70000 caracteres e está inteiro na exportação CSV]"))
        << held.substr(held.size() - 120);
    EXPECT_EQ(QString::fromStdString(held).size(), platform::xlsx::kCellTextLimit)
        << "as much as a cell holds";
    // Emoji take two UTF-16 units of a cell; a cut never splits one.
    std::string emoji;
    for (int i = 0; i < 20000; ++i)
        emoji += "\xF0\x9F\x90\x82";
    const QString cut = QString::fromStdString(platform::xlsx::cellText(emoji));
    EXPECT_LE(cut.size(), platform::xlsx::kCellTextLimit);
    EXPECT_FALSE(cut.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(platform::xlsx::cellText("curto"), "curto");
}

}  // namespace
