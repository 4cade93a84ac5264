#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform::json {

// Objects keep their members in insertion order: documents are written in the order they are built.
using Json = nlohmann::ordered_json;

class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Deep enough for any document of the module, shallow enough for the functions that recurse over values.
inline constexpr int kMaxJsonDepth = 512;

// Throws JsonError when the text is not one complete JSON value (numbers out of range and NUL bytes
// included), or when it nests deeper than kMaxJsonDepth.
Json parseJson(std::string_view text);
// As parseJson, keeping of an object only the named members and of an array no elements, so that a
// few members of a large text are read without building the rest.
Json parseJsonMembers(std::string_view text, std::initializer_list<std::string_view> names);

}  // namespace platform::json
