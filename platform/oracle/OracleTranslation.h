#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/Params.h"

namespace platform::db {

// One placeholder $n of a translated statement: a parameter of the statement, or a value that the
// translation itself moved out of the text (a role password).
struct BindSlot {
    std::string param;
    std::optional<std::string> fixedText;
};

struct PgStatement {
    std::string sql;
    std::vector<BindSlot> slots;  // slots[0] is $1
};

// Rewrites one Oracle statement or anonymous block into PostgreSQL. Only what PostgreSQL cannot take
// as written is rewritten; the server provides the rest. Parameters become $n placeholders, except
// inside a block of several statements, where they are written as literals (a DO block takes none).
PgStatement translateOracle(std::string_view oracleSql, const ParamList& params);

// A parameter as an SQL literal of its type ("NULL" for null or an empty text).
std::string sqlLiteral(const Param& param);

}  // namespace platform::db
