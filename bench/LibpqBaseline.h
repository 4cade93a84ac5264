#pragma once

#include <libpq-fe.h>

#include <cstddef>

// The plain-libpq side of a comparison: every value of a result read as the text the server sent.
inline size_t readEveryValue(const PGresult* r) {
    size_t chars = 0;
    for (int row = 0; row < PQntuples(r); ++row)
        for (int column = 0; column < PQnfields(r); ++column)
            chars += PQgetlength(r, row, column) + (PQgetvalue(r, row, column)[0] == '1');
    return chars;
}
