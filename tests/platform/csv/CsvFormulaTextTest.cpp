#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/csv/CsvWriter.h"

namespace platform::csv {
namespace {

using db::Variant;

const std::string kMark(kTextMark);

// A spreadsheet runs a field as a formula when it starts with = + - @, and also when a tab or a
// carriage return comes before one: each such text starts with the invisible text mark, wherever it
// comes from, and a field holding a tab or CR is quoted besides.
TEST(CsvFormulaText, EveryTextAFormulaCouldStartWithStaysText) {
    const struct {
        const char* text;
        std::string field;  // as written between the separators
    } cases[] = {
        {"=1+1", kMark + "=1+1"},
        {"+55 11 9999", kMark + "+55 11 9999"},
        {"-2", kMark + "-2"},
        {"@SUM(A1)", kMark + "@SUM(A1)"},
        {"\t=cmd|' /C calc'!A0", "\"" + kMark + "\t=cmd|' /C calc'!A0\""},
        {"\r=1+1", "\"" + kMark + "\r=1+1\""},
        {"\tpeso", "\"" + kMark + "\tpeso\""},
        {"peso\t=x", "\"peso\t=x\""},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(csvField(Variant(std::string(c.text))), c.field);
    }
}

// Numbers are the writer's own texts: a negative one is a number, not a formula (a decimal comma is
// quoted, since the default import splits on commas too).
TEST(CsvFormulaText, NegativeNumbersStayNumbers) {
    EXPECT_EQ(csvField(Variant(-2.5)), "\"-2,5\"");
    EXPECT_EQ(csvField(Variant(std::int64_t{-7})), "-7");
}

}  // namespace
}  // namespace platform::csv
