#include "platform/json/Json.h"

#include <algorithm>
#include <string>

namespace platform::json {
namespace {

using ParseEvent = Json::parse_event_t;

bool startsValue(ParseEvent event) {
    return event == ParseEvent::object_start || event == ParseEvent::array_start;
}

// Refuses nesting past the limit while the text is read, before the value is built: the values that
// use it recurse.
void checkDepth(int depth, ParseEvent event) {
    // depth counts the containers already open, so the outermost one starts at 0. The 512th nested
    // container starts at 511 and passes; the 513th is refused.
    if (startsValue(event) && depth >= kMaxJsonDepth) {
        throw JsonError("Invalid JSON text: values nested deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels");
    }
}

// The parser takes a NUL byte for the end of the text: "[1]", NUL and more would read as "[1]".
void checkNoNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        throw JsonError("Invalid JSON text: NUL byte (U+0000) at byte " + std::to_string(nul + 1));
    }
}

template <typename Callback>
Json parseWith(std::string_view text, Callback callback) {
    checkNoNul(text);
    try {
        return Json::parse(text.begin(), text.end(), callback);
    } catch (const Json::exception& error) {
        throw JsonError(std::string("Invalid JSON text: ") + error.what());
    }
}

}  // namespace

Json parseJson(std::string_view text) {
    return parseWith(text, [](int depth, ParseEvent event, const Json&) {
        checkDepth(depth, event);
        return true;
    });
}

// With the name "a", {"a":1,"b":[2]} gives {"a":1} and [1,2] gives []. A name the text lacks is
// simply absent from the result, and a top-level scalar is kept.
Json parseJsonMembers(std::string_view text, std::initializer_list<std::string_view> names) {
    bool topIsArray = false;
    return parseWith(text, [&](int depth, ParseEvent event, const Json& parsed) {
        checkDepth(depth, event);
        if (depth == 0 && event == ParseEvent::array_start) {
            topIsArray = true;
        }
        // Depth 0 is the top value itself and anything past 1 lies inside a member or element,
        // whose fate was settled at depth 1.
        if (depth != 1) {
            return true;
        }
        if (event == ParseEvent::key) {
            // Returning false for a key drops its value along with it.
            return std::ranges::find(names, parsed.get_ref<const Json::string_t&>()) != names.end();
        }
        return !(topIsArray && (startsValue(event) || event == ParseEvent::value));
    });
}

}  // namespace platform::json
