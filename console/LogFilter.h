#pragma once

#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/values/DateTime.h"

// A search of the log viewer as it was bound: a period with a situation and a company, the same with
// a text inside the documents sent or received, or a key (or its beginning) in the resource's whole
// log.
struct LogFilter {
    enum class Kind { Period, Key, Text };
    struct Period {
        platform::db::DateTime start, end;
    };
    Kind kind;
    Period period;
    int error, ok;
    double company;
    std::string key;
    std::string text;
};

// The statements of a search of that kind, line by line, each with the filter's lines: the page of
// entries, their sub-items, their ties, and the count of the entries it finds up to one more than
// exactCountLimit.
struct LogSearchStatements {
    std::vector<std::string> entries, subItems, links, total;
    // The entries it finds above the newest listed (:id_listado), counted up to one more than
    // exactCountLimit: those written since it ran.
    std::vector<std::string> newEntries;
};
LogSearchStatements logSearchStatements(LogFilter::Kind kind, long long exactCountLimit);

// Binds the filter and the resource to a statement of the search.
void bindFilter(platform::db::Query& statement, const LogFilter& filter, double resourceId);
