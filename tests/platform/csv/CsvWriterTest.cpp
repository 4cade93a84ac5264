/*
 * Checks the CSV writer at three levels: the text of one field for a value and its column kind, a
 * whole table with its headings, and the bytes that reach a file. Single fields are compared with
 * literal texts, while the table goes through a small reader defined here, so separators, quoting
 * and line ends are judged by what a reading program gets back. The reader leaves the text mark in
 * the fields, so a marked text is expected with the mark in front.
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
using sheet::ColumnKind;
using sheet::Table;
using ::testing::ElementsAre;

const std::string kMark(kTextMark);

// Reads CSV text as a program does: ';' between fields, CR LF between rows, quoted fields with doubled
// quotes inside. The text must start with the UTF-8 byte-order mark.
std::vector<std::vector<std::string>> readBack(const std::string& text) {
    // With position 0, rfind tests the start only and does not search the rest of a long text.
    if (text.rfind("\xEF\xBB\xBF", 0) != 0)
        throw std::runtime_error("no byte-order mark");
    // One empty row is there to be filled from the start. Each line end closes the last field and
    // opens another row, so there is always a row for rows.back().
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 3; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The first quote of a pair adds one quote and skips the second, so "a""b" reads as
            // a"b. A quote without a second one after it ends the quoted part. Separators and line
            // ends inside quotes are plain text.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            // A moved-from string has no guaranteed content, so the clear() after it is what makes
            // the next field start empty.
            rows.back().push_back(std::move(field));
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Steps over the LF of the pair. A CR without an LF after it does not end the row and
            // stays in the field.
            ++i;
            rows.back().push_back(std::move(field));
            field.clear();
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    // For "1;2" with its line end, the rows are {1, 2} and an empty one, dropped here. Without the
    // final line end, the row being read would be dropped instead, so a writer that forgot it
    // shows up as a missing row.
    rows.pop_back();  // after the last row's line end
    return rows;
}

// Numbers and dates are written bare, or quoted for a decimal comma, while texts that look like a
// number, a date, a truth value or a formula get the mark, inside the quotes if there are any.
// Integers are bare up to 9007199254740992, which is 2^53. The next one gets the mark, since a
// double cannot hold it exactly.
TEST(CsvWriter, FieldsAreWrittenByOneRule) {
    struct Case {
        Variant value;
        ColumnKind kind;
        std::string field;
    } cases[] = {
        {410.25, ColumnKind::Value, "\"410,25\""},  // a decimal comma, which the comma separator would split
        {-0.5, ColumnKind::Value, "\"-0,5\""},
        {1234.0, ColumnKind::Value, "1234"},
        {1e20, ColumnKind::Value, "1e+20"},
        {Variant(7), ColumnKind::Value, "7"},
        {Variant(std::int64_t{9007199254740992}), ColumnKind::Value, "9007199254740992"},
        {Variant(std::int64_t{9007199254740993}), ColumnKind::Value, kMark + "9007199254740993"},
        {Variant(), ColumnKind::Value, ""},
        {Variant(""), ColumnKind::Value, ""},
        {DateTime::fromParts({2024, 3, 5, 7, 8, 9}), ColumnKind::Value, "2024-03-05T07:08:09"},
        {DateTime::fromParts({2027, 1, 4, 10, 22, 8, 250}), ColumnKind::DateTimeMs,
         "2027-01-04T10:22:08.250"},
        {0.75, ColumnKind::Seconds, "\"0,75\""},
        {"Abates SIF", ColumnKind::Value, "Abates SIF"},
        {"ação", ColumnKind::Value, "ação"},
        {"peso; tara \"líquida\"\r\nsegunda", ColumnKind::Value, "\"peso; tara \"\"líquida\"\"\r\nsegunda\""},
        {"tab\there", ColumnKind::Value, "\"tab\there\""},
        {"a,=1+1", ColumnKind::Value, "\"" + kMark + "a,=1+1\""},
        {" margem ", ColumnKind::Value, "\" margem \""},
        {"007", ColumnKind::Value, kMark + "007"},
        {"1.234", ColumnKind::Value, kMark + "1.234"},
        {"2024-03-05", ColumnKind::Value, kMark + "2024-03-05"},
        {"=1+1", ColumnKind::Value, kMark + "=1+1"},
        {"-5 kg", ColumnKind::Value, kMark + "-5 kg"},
        {"@SUM(A1)", ColumnKind::Value, kMark + "@SUM(A1)"},
        {"+x", ColumnKind::Value, kMark + "+x"},
        {"\xEF\xBC\x9DSUM(A1)", ColumnKind::Value, kMark + "\xEF\xBC\x9DSUM(A1)"},  // full-width '='
        {"\xEF\xBC\x91", ColumnKind::Value, kMark + "\xEF\xBC\x91"},                // full-width '1'
        {"\t=x", ColumnKind::Value, "\"" + kMark + "\t=x\""},
        {"\r=x", ColumnKind::Value, "\"" + kMark + "\r=x\""},
        {"Verdadeiro", ColumnKind::Value, kMark + "Verdadeiro"},
        {"a=b", ColumnKind::Value, "a=b"},
    };
    // The value is printed with a failure, as the loop would otherwise not tell which case it was.
    for (const Case& c : cases)
        EXPECT_EQ(csvField(c.value, c.kind), c.field) << c.value.toString();
}

TEST(CsvWriter, HeaderAndRowsReadBackWhole) {
    // Over 70000 characters in one field, with quotes inside, so both a length limit and a missed
    // doubling of quotes would show.
    const std::string document = "{\"lote\":[" + std::string(70000, '1') + "]}";
    const Table table{{{"Id"}, {"Data/Hora do envio"}, {"1ª pesagem"}, {"Mensagem Retorno"}},
                      {{1234.0, DateTime::fromParts({2024, 3, 5, 7, 8, 9}), "=2+2", document},
                       {Variant(), Variant(), Variant(), "fim"}}};
    const std::string text = csvText(table);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    // The heading that starts with a digit gets the mark just as a value does, and the three null
    // values come back as empty fields, not as missing ones.
    EXPECT_THAT(readBack(text),
                ElementsAre(ElementsAre("Id", "Data/Hora do envio", kMark + "1ª pesagem", "Mensagem Retorno"),
                            ElementsAre("1234", "2024-03-05T07:08:09", kMark + "=2+2", kMark + document),
                            ElementsAre("", "", "", "fim")));
    // Two headings over one value: the row is refused, not written short.
    EXPECT_THROW(csvText({{{"a"}, {"b"}}, {{1.0}}}), std::logic_error) << "a row short of a value";
}

TEST(CsvWriter, SavesTheTextAsItIsAndSaysWhichFileItCouldNotWrite) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kravo_csv_test.csv";
    saveText(path.string(), "\xEF\xBB\xBF\"a;b\";ç\r\n");
    // Opened as binary so that no platform turns CR LF into LF while reading, which would hide a
    // change made in writing.
    std::ifstream file(path, std::ios::binary);
    const std::string read((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, "\xEF\xBB\xBF\"a;b\";ç\r\n");
    std::filesystem::remove(path);

    try {
        saveText("/nonexistent-folder/x.csv", "x");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Não foi possível gravar o arquivo /nonexistent-folder/x.csv");
    }
}

}  // namespace
}  // namespace platform::csv
