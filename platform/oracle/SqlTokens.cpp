/*
 * Tests, searches and builds tokens for the code that rewrites SQL. The searching functions step
 * over spaces and comments, so a rule matches however the statement is laid out. A forward search
 * that finds nothing returns t.size(), which the caller must check before indexing.
 */
#include "platform/oracle/SqlTokens.h"

#include <algorithm>

#include "platform/text/Text.h"
#include "platform/values/Errors.h"
#include "platform/values/Params.h"

namespace platform::db {

using Kind = SqlToken::Kind;

bool isWord(const SqlToken& t, std::string_view word) {
    return t.kind == Kind::Word && equalsIgnoreCase(t.text, word);
}

bool isSymbol(const SqlToken& t, char c) {
    return t.kind == Kind::Symbol && t.text.size() == 1 && t.text[0] == c;
}

bool isBlank(const SqlToken& t) {
    return t.kind == Kind::Space || t.kind == Kind::Comment;
}

size_t significant(std::span<const SqlToken> t, size_t i) {
    while (i < t.size() && isBlank(t[i]))
        ++i;
    return i;
}

size_t significantBack(std::span<const SqlToken> t, size_t end) {
    while (end > 0 && isBlank(t[end - 1]))
        --end;
    return end;
}

bool followedBy(std::span<const SqlToken> t, size_t i, char symbol) {
    const size_t next = significant(t, i + 1);
    return next < t.size() && isSymbol(t[next], symbol);
}

Tokens trimmed(std::span<const SqlToken> t) {
    const size_t first = significant(t, 0);
    // In a list of blanks alone, first is t.size() and the backward search gives 0; the maximum
    // makes that an empty range, not a reversed one.
    const size_t last = std::max(first, significantBack(t, t.size()));
    return Tokens(t.begin() + first, t.begin() + last);
}

size_t matchingParen(std::span<const SqlToken> t, size_t open) {
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (isSymbol(t[i], '('))
            ++depth;
        // Parentheses within strings or comments are not Symbol tokens and do not count. In
        // "(a(b)c)" the depth goes 1, 2, 1, 0, so the last one is returned.
        if (isSymbol(t[i], ')') && --depth == 0)
            return i;
    }
    throw DatabaseError("Unbalanced parentheses in SQL statement");
}

SqlToken word(std::string text) {
    return {Kind::Word, std::move(text)};
}

SqlToken space() {
    return {Kind::Space, " "};
}

}  // namespace platform::db
