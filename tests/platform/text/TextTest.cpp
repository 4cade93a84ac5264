#include <gtest/gtest.h>

#include <string>

#include "platform/text/Text.h"

// Names, keywords and typed words change case in A-Z only: a UTF-8 letter keeps its bytes, so
// "Código" never turns into an invalid sequence or a different name.
TEST(Text, CaseChangesOnlyAsciiLetters) {
    const struct {
        std::string text, lower, upper;
    } cases[] = {
        {"Id_Integracao_API", "id_integracao_api", "ID_INTEGRACAO_API"},
        {"Código", "código", "CóDIGO"},
        {"SÃO joão 1-2", "sÃo joão 1-2", "SÃO JOãO 1-2"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::lowerCase(c.text), c.lower);
        EXPECT_EQ(platform::upperCase(c.text), c.upper);
    }
}

TEST(Text, ComparesIgnoringTheCaseOfAsciiLettersOnly) {
    EXPECT_TRUE(platform::equalsIgnoreCase("Data_Base", "DATA_BASE"));
    EXPECT_TRUE(platform::equalsIgnoreCase("", ""));
    EXPECT_FALSE(platform::equalsIgnoreCase("data_base", "data_bases"));
    EXPECT_FALSE(platform::equalsIgnoreCase("old_", "old"));
    EXPECT_FALSE(platform::equalsIgnoreCase("código", "CÓDIGO"));  // Ó is not an ASCII letter
}

TEST(Text, TrimsBlanksAndControlCharactersAtBothEnds) {
    const struct {
        std::string text, trimmed;
    } cases[] = {
        {"  OU ", "OU"}, {"\t12,5\r\n", "12,5"}, {"a b", "a b"}, {" \x01\n ", ""},
        {"", ""},        {"ção ", "ção"},  // bytes above 127 are text, not blanks
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::trimmed(c.text), c.trimmed) << c.text;
}

TEST(Text, QuotesDoublingTheQuoteInside) {
    const struct {
        std::string text;
        char quote;
        std::string quoted;
    } cases[] = {
        {"O'Brien", '\'', "'O''Brien'"},
        {"x' OR '1'='1", '\'', "'x'' OR ''1''=''1'"},
        {"", '\'', "''"},
        {"Nome \"A\"", '"', "\"Nome \"\"A\"\"\""},
        {"it's", '"', "\"it's\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::quoted(c.text, c.quote), c.quoted) << c.text;
}
