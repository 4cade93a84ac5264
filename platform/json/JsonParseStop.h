#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/Json.h"

namespace platform::json {

// Where reading a text as JSON stopped: byte offset, 1-based line and column (in bytes), and the
// parser's own description.
struct ParseStop {
    std::size_t offset = 0;
    int line = 1;
    int column = 1;
    std::string detail;
};

// A text read as one JSON value, or where reading it stopped, whatever the text: nesting deeper than
// kMaxJsonDepth stops it where it goes too deep, a NUL byte where it stands, a number too large for a
// double where the number starts.
struct ReadDocument {
    std::optional<Json> value;
    std::optional<ParseStop> stop;
};

ReadDocument readJsonDocument(std::string_view text);

}  // namespace platform::json
