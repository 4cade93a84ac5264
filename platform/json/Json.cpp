#include "platform/json/Json.h"

#include <string>

namespace platform {

Json parseJson(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        throw JsonError(std::string("Invalid JSON text: ") + error.what());
    }
}

}  // namespace platform
