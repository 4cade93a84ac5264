#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Text routines on ASCII only, for names, keywords and typed words: bytes outside A-Z and a-z keep
// their case, so accented letters and UTF-8 sequences stay as written, whatever the locale.
namespace platform {

constexpr char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), lowerAscii);
    return out;
}

inline std::string upperCase(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), upperAscii);
    return out;
}

inline bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// The text without the blanks and control characters (bytes up to ' ') at its two ends; a view into
// the text given.
constexpr std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The text between two quote characters, each quote inside doubled: an SQL literal ('...') or a
// quoted name ("...").
inline std::string quoted(std::string_view text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        if (c == quote)
            out += quote;
    }
    return out + quote;
}

}  // namespace platform
