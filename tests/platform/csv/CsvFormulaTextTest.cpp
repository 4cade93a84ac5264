#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/csv/CsvWriter.h"

namespace platform::csv {
namespace {

using db::Variant;

// A spreadsheet runs a field as a formula when it starts with = + - @, and also when a tab or a
// carriage return comes before one: each such text keeps a leading apostrophe, wherever it comes from.
TEST(CsvFormulaText, EveryTextAFormulaCouldStartWithStaysText) {
    const struct {
        const char* text;
        const char* field;  // as written between the separators
    } cases[] = {
        {"=1+1", "'=1+1"},
        {"+55 11 9999", "'+55 11 9999"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=cmd|' /C calc'!A0", "'\t=cmd|' /C calc'!A0"},
        {"\r=1+1", "\"'\r=1+1\""},
        {"\tpeso", "'\tpeso"},
        {"peso\t=1", "peso\t=1"},
        {"a=b", "a=b"},
        {" =1", "\" =1\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CsvWriter csv;
        csv.addRow(std::vector<Variant>{Variant(std::string(c.text)), Variant(1.5)});
        EXPECT_EQ(csv.text(), "\xEF\xBB\xBF" + std::string(c.field) + ";1,5\r\n");
    }
}

// Numbers are the writer's own texts: a negative one is a number, not a formula.
TEST(CsvFormulaText, NegativeNumbersStayNumbers) {
    CsvWriter csv;
    csv.addRow(std::vector<Variant>{Variant(-2.5), Variant(std::int64_t{-7})});
    EXPECT_EQ(csv.text(), "\xEF\xBB\xBF-2,5;-7\r\n");
}

}  // namespace
}  // namespace platform::csv
