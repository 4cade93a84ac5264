#pragma once

#include <string>

#include "platform/json/Json.h"

namespace platform::json {

// The readable text layout of documents sent to and logged for the plant API: CR LF line ends, two
// blanks per nesting level, no blank around the colon, "{}" and "[]" for empty containers, numbers
// with at most 15 significant digits. Throws JsonError for values JSON text cannot hold (NaN,
// infinities, binary data).
std::string writeReadableJson(const Json& value);

}  // namespace platform::json
