#pragma once

#include <span>
#include <vector>

#include "platform/oracle/SqlLexer.h"

namespace platform::db {

// Rewrites Oracle's "(+)" outer joins as LEFT JOINs, in every query block of a statement (subqueries
// and the branches of UNION, MINUS and INTERSECT included). The tables no mark names are CROSS JOINed
// first; each marked table follows once the tables its ON clause names are joined. What has no such
// rewriting (a mark beside OR, marks of two tables in one condition, joins that name each other) is
// refused with a DatabaseError that says why.
std::vector<SqlToken> rewriteOuterJoins(std::span<const SqlToken> block);

}  // namespace platform::db
