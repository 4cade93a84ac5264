#include "platform/json/JsonParseStop.h"

#include <algorithm>

namespace platform::json {
namespace {

ParseStop stopAt(std::string_view text, std::size_t offset, std::string detail) {
    offset = std::min(offset, text.size());
    ParseStop stop{offset, 1, 1, std::move(detail)};
    const std::string_view before = text.substr(0, offset);
    stop.line += static_cast<int>(std::ranges::count(before, '\n'));
    const std::size_t lineStart = before.rfind('\n');
    stop.column = static_cast<int>(offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1)) + 1;
    return stop;
}

// nlohmann's message without its "[json.exception.parse_error.101] parse error at line 1, column 2: ".
std::string plainDetail(const std::string& what) {
    const std::size_t colon = what.find(": ");
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// Where nesting first goes deeper than the limit, strings skipped. Checked before parsing, since the
// parser's callback, which could refuse it on the way, makes reading many times slower.
std::optional<std::size_t> tooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxJsonDepth)
                return i;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace

ReadDocument readJsonDocument(std::string_view text) {
    if (const auto deep = tooDeepAt(text))
        return {
            std::nullopt,
            stopAt(text, *deep, "values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels")};
    try {
        return {Json::parse(text), std::nullopt};
    } catch (const Json::parse_error& error) {
        // byte is 1-based: the character at which the parser gave up.
        return {std::nullopt, stopAt(text, error.byte == 0 ? 0 : error.byte - 1, plainDetail(error.what()))};
    }
}

}  // namespace platform::json
