#pragma once

#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// Objects keep their members in insertion order: documents are written in the order they are built.
using Json = nlohmann::ordered_json;

class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws JsonError when the text is not one complete JSON value.
Json parseJson(std::string_view text);

}  // namespace platform
