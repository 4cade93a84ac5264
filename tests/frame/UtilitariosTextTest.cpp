/*
 * Checks two text routines: AlternaBlocoSQL when block markers are incomplete, and SubstituiTudo,
 * which works in a single pass from left to right.
 */
#include <gtest/gtest.h>

#include "frame/U_Utilitarios.h"

using platform::db::Query;

// The text routines need neither a database nor Qt.

TEST(AlternaBlocoSQLTest, BlocksWithoutBothMarkersStayAsTheyAre) {
    const char* texts[] = {
        "select 1 from dual\n/*API(I)*/ and x = :X\n",
        "select 1 from dual\nand x = :X /*API(F)*/\n",
        "select 1 from dual /*API(F)*/ and x = :X /*API(I)*/\n",
    };
    for (const char* text : texts) {
        Query q;
        q.sql().setText(text);
        AlternaBlocoSQL(q, {"API"}, false);
        EXPECT_EQ(q.sql().text(), text);
    }
}

TEST(SubstituiTudoTest, ReplacesEveryOccurrenceOnce) {
    const struct {
        const char *text, *sought, *replacement, *expected;
    } cases[] = {
        {"a:b:c", ":", "::", "a::b::c"}, {"::x::", "::", ":", ":x:"},
        {"aaa", "a", "aa", "aaaaaa"},  // replaced text is not scanned again
        {"abc", "", "x", "abc"},         {"*BDE*LANG*BDE*", "*BDE*", "", "LANG"},
    };
    // An empty sought text leaves "abc" unchanged, and in "::x::" each pair shrinks to one colon,
    // giving ":x:".
    for (const auto& c : cases)
        EXPECT_EQ(SubstituiTudo(c.text, c.sought, c.replacement), c.expected) << c.text;
}
