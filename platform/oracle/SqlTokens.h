#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/oracle/SqlLexer.h"

// Reading and writing token lists: what the translation's rules share.
namespace platform::db {

using Tokens = std::vector<SqlToken>;

bool isWord(const SqlToken& t, std::string_view word);
bool isSymbol(const SqlToken& t, char c);
bool isBlank(const SqlToken& t);

// Index of the next token at or after i that is not blank, or t.size().
size_t significant(std::span<const SqlToken> t, size_t i);
// End of the significant tokens before `end`: t[result - 1] is the last token that is not blank.
size_t significantBack(std::span<const SqlToken> t, size_t end);
bool followedBy(std::span<const SqlToken> t, size_t i, char symbol);
Tokens trimmed(std::span<const SqlToken> t);

// Index of the ")" that closes the "(" at `open`; raises DatabaseError when there is none.
size_t matchingParen(std::span<const SqlToken> t, size_t open);

SqlToken word(std::string text);
SqlToken space();

// Splits at depth-0 occurrences of a separator; the separators are dropped.
template <typename IsSeparator>
std::vector<Tokens> splitTopLevel(std::span<const SqlToken> t, IsSeparator isSeparator) {
    std::vector<Tokens> parts(1);
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (isSymbol(t[i], '('))
            ++depth;
        if (isSymbol(t[i], ')'))
            --depth;
        if (depth == 0 && isSeparator(t, i)) {
            parts.emplace_back();
            continue;
        }
        parts.back().push_back(t[i]);
    }
    return parts;
}

}  // namespace platform::db
