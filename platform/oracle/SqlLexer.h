#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::db {

// Just enough of Oracle's lexical rules to find parameters, names and keywords while leaving
// comments, string literals and quoted names untouched.
struct SqlToken {
    enum class Kind { Space, Comment, String, QuotedName, Word, Number, Param, EscapedColon, Symbol };
    Kind kind;
    std::string text;  // for Param: the name without the colon
};

std::vector<SqlToken> tokenizeSql(std::string_view sql);

// Names of the parameters (":name", ":1") in the order they first appear, each once.
std::vector<std::string> parameterNames(std::string_view sql);

}  // namespace platform::db
