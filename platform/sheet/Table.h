#pragma once

#include <string>
#include <vector>

#include "platform/values/Variant.h"

namespace platform::sheet {

// How the values of a column are written. A value's own type decides the rest: numbers are numbers,
// date-times dates, texts texts (keys and codes stay text however much they look like numbers).
enum class ColumnKind {
    Value,
    DateTimeMs,  // a date-time to the millisecond
    Seconds,     // a duration: a number of seconds
};

struct Column {
    std::string title;
    ColumnKind kind = ColumnKind::Value;
};

// One export: its columns, named in the interface language, and its rows, one value per column.
struct Table {
    std::vector<Column> columns;
    std::vector<std::vector<db::Variant>> rows;
};

// Integers beyond this lose digits in a spreadsheet's 64-bit floating point, so they are written as text.
constexpr std::int64_t kLargestExactInteger = std::int64_t{1} << 53;

}  // namespace platform::sheet
