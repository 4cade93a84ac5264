/*
 * Cuts SQL text into a flat list of tokens and finds the parameters named in it. The scanner walks
 * the text once: next() picks a token's kind from its first characters and finds its end, and the
 * following token starts exactly there, so no character is skipped. An unclosed quote or comment
 * runs to the end of the text instead of raising. parameterNames() reads the same tokens, so a
 * ":name" inside a string, a quoted name or a comment is not taken for a parameter.
 */
#include "platform/oracle/SqlLexer.h"

#include <cctype>

#include "platform/text/Text.h"
#include "platform/values/Params.h"

namespace platform::db {
namespace {

// The cast matters: the <cctype> functions are undefined for a negative char, which a byte above
// 0x7F may be.
bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c));
}
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c));
}
// Bytes from 0x80 up count as letters, so a UTF-8 name stays one word instead of falling apart
// into symbols.
bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Reads one token at a time; each scan starts at the token's first character and returns the
// position after its last.
class SqlScanner {
  public:
    explicit SqlScanner(std::string_view s) : s_(s) {}

    std::vector<SqlToken> tokens() {
        std::vector<SqlToken> tokens;
        size_t i = 0;
        while (i < s_.size()) {
            const auto [kind, end] = next(i);
            // A parameter's text is its name, without the colon.
            const size_t from = kind == SqlToken::Kind::Param ? i + 1 : i;
            tokens.push_back({kind, std::string(s_.substr(from, end - from))});
            i = end;
        }
        return tokens;
    }

  private:
    using Kind = SqlToken::Kind;
    struct Scanned {
        Kind kind;
        size_t end;
    };

    // Past the end this gives '\0', which matches none of the characters looked for, so looking
    // ahead needs no bounds check.
    char at(size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

    size_t skipWhile(size_t i, bool (*accepts)(char)) const {
        while (i < s_.size() && accepts(s_[i]))
            ++i;
        return i;
    }

    // The order of the tests decides: "::" comes before the parameter test, so "x::date" does not
    // yield a parameter "date". Each branch ends beyond i, which is what lets the loop in tokens()
    // finish.
    Scanned next(size_t i) const {
        const char c = s_[i];
        if (isSpace(c))
            return {Kind::Space, skipWhile(i, isSpace)};
        if (c == '-' && at(i + 1) == '-')
            return {Kind::Comment, lineCommentEnd(i)};
        if (c == '/' && at(i + 1) == '*')
            return {Kind::Comment, blockCommentEnd(i)};
        if (c == '\'' || c == '"')
            return {c == '\'' ? Kind::String : Kind::QuotedName, quotedEnd(i)};
        if (c == ':' && at(i + 1) == ':')
            return {Kind::EscapedColon, i + 2};
        if (c == ':' && isNameChar(at(i + 1)))
            return {Kind::Param, skipWhile(i + 1, isNameChar)};
        if (isNameStart(c))
            return {Kind::Word, skipWhile(i, isNameChar)};
        if (isDigit(c) || (c == '.' && isDigit(at(i + 1))))
            return {Kind::Number, numberEnd(i)};
        return {Kind::Symbol, i + 1};
    }

    size_t lineCommentEnd(size_t i) const {
        const size_t newline = s_.find('\n', i);
        // The newline stays outside the comment and starts the next Space token.
        return newline == std::string_view::npos ? s_.size() : newline;
    }

    size_t blockCommentEnd(size_t i) const {
        const size_t close = s_.find("*/", i + 2);
        return close == std::string_view::npos ? s_.size() : close + 2;
    }

    // A doubled quote inside stands for one; an unclosed quote runs to the end.
    size_t quotedEnd(size_t i) const {
        const char quote = s_[i];
        for (++i; i < s_.size(); ++i) {
            if (s_[i] != quote)
                continue;
            if (at(i + 1) != quote)
                return i + 1;
            ++i;
        }
        return s_.size();
    }

    size_t numberEnd(size_t i) const {
        i = skipWhile(i, [](char c) { return isDigit(c) || c == '.'; });
        if (at(i) != 'e' && at(i) != 'E')
            return i;
        size_t exponent = i + 1;
        if (at(exponent) == '+' || at(exponent) == '-')
            ++exponent;
        // An "e" without digits after it is no exponent: "1e-5" is one number, while "1else" gives
        // the number 1 and the word "else".
        return isDigit(at(exponent)) ? skipWhile(exponent, isDigit) : i;
    }

    std::string_view s_;
};

}  // namespace

std::vector<SqlToken> tokenizeSql(std::string_view s) {
    return SqlScanner(s).tokens();
}

std::vector<std::string> parameterNames(std::string_view sql) {
    std::vector<std::string> names;
    for (const SqlToken& t : tokenizeSql(sql)) {
        if (t.kind != SqlToken::Kind::Param)
            continue;
        bool seen = false;
        // Names are compared without regard to case and the first spelling is kept: ":Id" followed
        // by ":ID" yields just "Id".
        for (const std::string& n : names)
            seen = seen || equalsIgnoreCase(n, t.text);
        if (!seen)
            names.push_back(t.text);
    }
    return names;
}

}  // namespace platform::db
