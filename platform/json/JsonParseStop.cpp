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

}  // namespace

ReadDocument readJsonDocument(std::string_view text) {
    bool tooDeep = false;
    try {
        Json value =
            Json::parse(text.begin(), text.end(), [&](int depth, Json::parse_event_t event, const Json&) {
                if ((event == Json::parse_event_t::object_start ||
                     event == Json::parse_event_t::array_start) &&
                    depth >= kMaxJsonDepth) {
                    tooDeep = true;
                    throw JsonError("too deep");
                }
                return true;
            });
        return {std::move(value), std::nullopt};
    } catch (const Json::parse_error& error) {
        // byte is 1-based: the character at which the parser gave up.
        return {std::nullopt, stopAt(text, error.byte == 0 ? 0 : error.byte - 1, plainDetail(error.what()))};
    } catch (const JsonError&) {
        if (!tooDeep)
            throw;
        return {std::nullopt,
                ParseStop{0, 1, 1, "values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"}};
    }
}

}  // namespace platform::json
