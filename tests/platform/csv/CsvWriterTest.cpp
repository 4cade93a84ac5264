/*
 * Writes rows of typed values as CSV and reads them back with a small parser, so the checks are on
 * what a spreadsheet would show. Numbers are expected with a decimal comma, dates as
 * day/month/year with time, and null as an empty field. Exact bytes are compared where quoting,
 * the byte-order mark or the saved file matter.
 */
#include "platform/csv/CsvWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::csv {
namespace {

using db::DateTime;
using db::Variant;
using ::testing::ElementsAre;

// Reads CSV text as a spreadsheet does: ';' between fields, CR LF between rows, quoted fields with
// doubled quotes inside. The text must start with the UTF-8 byte-order mark.
std::vector<std::vector<std::string>> readBack(const std::string& text) {
    if (text.rfind("\xEF\xBB\xBF", 0) != 0)
        throw std::runtime_error("no byte-order mark");
    // Starts with one open row. Each CR LF outside quotes closes the field and the row and opens
    // the next, so text that ends with a line end leaves one empty row to drop.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 3; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // This branch comes first, so ';' and CR LF inside quotes are kept as data. For a
            // doubled quote, ++i steps over the second one: "" gives one quote and the field stays
            // open.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            rows.back().push_back(std::move(field));
            // A moved-from string has an unspecified value, so it is cleared before the next field
            // is collected.
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            rows.back().push_back(std::move(field));
            field.clear();
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    rows.pop_back();  // after the last row's line end
    return rows;
}

TEST(CsvWriter, ValuesReadBackAsAPtBrSpreadsheetReadsThem) {
    CsvWriter csv;
    csv.addRow(std::vector<std::string>{"Id", "Situação", "Data/Hora do envio", "Mensagem Retorno"});
    csv.addRow({Variant(1234.0), Variant("ERRO"), Variant(DateTime::fromParts({2024, 3, 5, 7, 8, 9})),
                Variant("peso; tara \"líquida\"\r\nsegunda linha")});
    csv.addRow(
        {Variant(410.25), Variant(), Variant(DateTime::fromParts({2024, 12, 31})), Variant(" margem ")});
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; it would come back as ...992 if
    // the integer passed through one.
    csv.addRow({Variant(-0.5), Variant(std::int64_t{9007199254740993}), Variant(7), Variant("")});

    const std::string& text = csv.text();
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_THAT(readBack(text),
                ElementsAre(ElementsAre("Id", "Situação", "Data/Hora do envio", "Mensagem Retorno"),
                            ElementsAre("1234", "ERRO", "05/03/2024 07:08:09",
                                        "peso; tara \"líquida\"\r\nsegunda linha"),
                            ElementsAre("410,25", "", "31/12/2024 00:00:00", " margem "),
                            ElementsAre("-0,5", "9007199254740993", "7", "")));
    // Quoted only where a field needs it.
    EXPECT_NE(
        text.find("\r\n1234;ERRO;05/03/2024 07:08:09;\"peso; tara \"\"líquida\"\"\r\nsegunda linha\"\r\n"),
        std::string::npos);
}

TEST(CsvWriter, TextsThatASpreadsheetWouldRunAsFormulasStayText) {
    CsvWriter csv;
    // Texts that begin with =, +, - or @ get a leading apostrophe. "a=b" does not begin with such
    // a sign, and -3.0 is a number, so both stay without one.
    csv.addRow({Variant("=HYPERLINK(\"http://x\")"), Variant("+1"), Variant("-2"), Variant("@SUM(A1)"),
                Variant("a=b"), Variant(-3.0)});
    EXPECT_THAT(readBack(csv.text()), ElementsAre(ElementsAre("'=HYPERLINK(\"http://x\")", "'+1", "'-2",
                                                              "'@SUM(A1)", "a=b", "-3")));
}

TEST(CsvWriter, SavesTheTextAsItIsAndSaysWhichFileItCouldNotWrite) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kravo_csv_test.csv";
    CsvWriter csv;
    csv.addRow(std::vector<std::string>{"a;b", "ç"});
    saveText(path.string(), csv.text());
    // Opened in binary mode so that the CR LF is compared as written, with no line-end translation
    // on reading.
    std::ifstream file(path, std::ios::binary);
    const std::string read((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, "\xEF\xBB\xBF\"a;b\";ç\r\n");
    std::filesystem::remove(path);

    try {
        saveText("/nonexistent-folder/x.csv", csv.text());
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Não foi possível gravar o arquivo /nonexistent-folder/x.csv");
    }
}

}  // namespace
}  // namespace platform::csv
