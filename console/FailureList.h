#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/values/DateTime.h"

// The failures of a period (failed or still pending entries) over every resource the user sees,
// grouped by API and resource, the group with the newest failure first, each with its counts, its
// newest error and its newest entries: what the "Falhas" window lists. Counted by the server from
// its day counts, so a month costs the same at any size of the log.
struct FailureEntry {
    std::int64_t id = 0;
    platform::db::DateTime created;
    std::string identifier;
    std::string key;
    std::string situation;
    bool pending = false;
    std::string message;  // its first 200 characters
};

struct FailureGroup {
    std::int64_t apiId = 0;
    std::string api;
    std::int64_t resourceId = 0;
    std::string resource;
    long long failures = 0;
    long long pending = 0;
    platform::db::DateTime newest;
    std::string newestError;
    std::vector<FailureEntry> entries;  // the newest, at most kFailuresListedPerResource
};

// How many of each resource's newest failures are listed; the log viewer lists the rest.
inline constexpr int kFailuresListedPerResource = 100;

// Reads them through the connection of the alias (the windows' read connection, on a standby too).
std::vector<FailureGroup> readFailures(platform::db::DateTime from, platform::db::DateTime to,
                                       const std::string& alias);
