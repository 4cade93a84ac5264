#pragma once

// Include before Qt, whose "slots" keyword would clash with the translation's member of that name.
#include <cctype>
#include <string>

#include "platform/db/Query.h"
#include "platform/oracle/OracleTranslation.h"

// A statement as the driver sends it, its parameters written in as literals.
inline std::string withLiterals(platform::db::Query& q) {
    const platform::db::PgStatement s = platform::db::translateOracle(q.sql().text(), q.params());
    std::string sql = s.sql;
    for (size_t n = s.slots.size(); n >= 1; --n) {
        const platform::db::BindSlot& slot = s.slots[n - 1];
        const std::string literal =
            slot.fixedText ? *slot.fixedText : platform::db::sqlLiteral(q.params().byName(slot.param));
        const std::string placeholder = "$" + std::to_string(n);
        for (size_t at = sql.find(placeholder); at != std::string::npos;
             at = sql.find(placeholder, at + literal.size()))
            if (at + placeholder.size() >= sql.size() ||
                !std::isdigit(static_cast<unsigned char>(sql[at + placeholder.size()])))
                sql.replace(at, placeholder.size(), literal);
    }
    return sql;
}
