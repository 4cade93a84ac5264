/*
 * Splits a SQL statement into tokens in one left-to-right pass and draws the distinct parameter
 * names from them. Each branch of the scanner consumes at least one character, so the loop ends on
 * malformed input too, and the tokens cover the whole text in order. Because quotes and comments
 * become single tokens, a colon inside them is not taken for a parameter.
 */
#include "platform/db/SqlLexer.h"

#include <cctype>

#include "platform/db/Params.h"
#include "platform/text/Text.h"

namespace platform::db {
namespace {

// The cast matters in both helpers: the character tests are undefined for a negative char, which a
// non-ASCII byte can be.
bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
           static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::vector<SqlToken> tokenizeSql(std::string_view s) {
    using Kind = SqlToken::Kind;
    std::vector<SqlToken> tokens;
    size_t i = 0;
    auto push = [&](Kind kind, size_t start, size_t end) {
        tokens.push_back({kind, std::string(s.substr(start, end - start))});
    };
    while (i < s.size()) {
        const size_t start = i;
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
                ++i;
            push(Kind::Space, start, i);
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n')
                ++i;
            push(Kind::Comment, start, i);
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t close = s.find("*/", i + 2);
            i = close == std::string_view::npos ? s.size() : close + 2;
            push(Kind::Comment, start, i);
        } else if (c == '\'' || c == '"') {
            ++i;
            while (i < s.size()) {
                // A doubled quote is content: in 'it''s' the scan skips both middle quotes and
                // stops after the last one. Without a closing quote the token takes the rest of
                // the text.
                if (s[i] == c) {
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == '\'' ? Kind::String : Kind::QuotedName, start, i);
        } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            // Both colons are taken together; otherwise the second one in "x::int" would start a
            // parameter named int.
            i += 2;
            push(Kind::EscapedColon, start, i);
        } else if (c == ':' && i + 1 < s.size() && isNameChar(s[i + 1])) {
            ++i;
            while (i < s.size() && isNameChar(s[i]))
                ++i;
            // The only token whose text differs from the source: the colon is dropped, so ":ID"
            // yields "ID".
            push(Kind::Param, start + 1, i);
        } else if (isNameStart(c) || static_cast<unsigned char>(c) >= 0x80) {
            while (i < s.size() && isNameChar(s[i]))
                ++i;
            push(Kind::Word, start, i);
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'))
                ++i;
            // The exponent is joined only when a digit follows: "2e-3" is one number, while "2e"
            // gives the number 2 and the word e.
            if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
                size_t j = i + 1;
                if (j < s.size() && (s[j] == '+' || s[j] == '-'))
                    ++j;
                if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
                    i = j;
                    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                        ++i;
                }
            }
            push(Kind::Number, start, i);
        } else {
            ++i;
            push(Kind::Symbol, start, i);
        }
    }
    return tokens;
}

// Names keep their order and the spelling of their first use; ":Id" followed by ":ID" yields just
// "Id".
std::vector<std::string> parameterNames(std::string_view sql) {
    std::vector<std::string> names;
    for (const SqlToken& t : tokenizeSql(sql)) {
        if (t.kind != SqlToken::Kind::Param)
            continue;
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || equalsIgnoreCase(n, t.text);
        if (!seen)
            names.push_back(t.text);
    }
    return names;
}

}  // namespace platform::db
