#pragma once

#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace platform::json {

enum class ChangeKind { Changed, Added, Removed };

// One difference between two documents, at a path written as JsonOutline writes paths.
struct JsonChange {
    ChangeKind kind;
    std::string path;
};

// The structural differences that turn before into after (RFC 6902's patch, as nlohmann-json
// computes it): members and elements added, removed or with another value. An array that grew shows
// its new elements at their indices.
std::vector<JsonChange> diffJson(const Json& before, const Json& after);

// "2 alterados, 1 incluído, 0 removidos".
std::string diffSummary(const std::vector<JsonChange>& changes);

}  // namespace platform::json
