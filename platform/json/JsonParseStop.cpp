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

// nlohmann's message without its "[json.exception.parse_error.101] " and "parse error at line 1, column
// 2: ": the place is said apart.
std::string plainDetail(std::string_view what) {
    if (what.starts_with("[json.exception.")) {
        const std::size_t end = what.find("] ");
        what.remove_prefix(end == std::string_view::npos ? 0 : end + 2);
    }
    if (what.starts_with("parse error")) {
        const std::size_t colon = what.find(": ");
        what.remove_prefix(colon == std::string_view::npos ? 0 : colon + 2);
    }
    return std::string(what);
}

// The library's reader, keeping where it stopped, also for the errors it raises without a place (a
// number too large for a double).
class PlacedDomParser : public nlohmann::detail::json_sax_dom_parser<Json> {
  public:
    explicit PlacedDomParser(Json& value) : json_sax_dom_parser(value, false) {}

    // position counts the bytes read: up to the failing one, or up to the end of an overflowing number.
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error) {
        const bool overflow = error.id == kNumberOverflow;
        failedAt_ =
            overflow ? position - std::min(position, lastToken.size()) : (position == 0 ? 0 : position - 1);
        detail_ = plainDetail(error.what());
        return false;
    }

    std::size_t failedAt() const { return failedAt_; }
    const std::string& detail() const { return detail_; }

  private:
    static constexpr int kNumberOverflow = 406;
    std::size_t failedAt_ = 0;
    std::string detail_;
};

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

// The parser takes a NUL byte for the end of the text, and JSON allows none anywhere: reading stops at
// the first one, or earlier where the text before it is already wrong.
ReadDocument readJsonDocument(std::string_view text) {
    const std::size_t nul = text.find('\0');
    const std::string_view read = text.substr(0, nul);
    const auto nulStop = [&] { return stopAt(text, nul, "NUL byte (U+0000), which JSON text cannot hold"); };
    if (const auto deep = tooDeepAt(read))
        return {
            std::nullopt,
            stopAt(text, *deep, "values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels")};
    Json value;
    PlacedDomParser parser(value);
    if (!Json::sax_parse(read, &parser)) {
        if (nul != std::string_view::npos && parser.failedAt() >= nul)
            return {std::nullopt, nulStop()};
        return {std::nullopt, stopAt(text, parser.failedAt(), parser.detail())};
    }
    if (nul != std::string_view::npos)
        return {std::nullopt, nulStop()};
    return {std::move(value), std::nullopt};
}

}  // namespace platform::json
