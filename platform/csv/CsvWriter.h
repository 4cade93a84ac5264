#pragma once

#include <string>

#include "platform/sheet/Table.h"
#include "platform/values/Variant.h"

namespace platform::csv {

// CSV that a pt-BR spreadsheet reads cell by cell as meant, whether its import splits on ';' alone or
// on comma, semicolon and tab (LibreOffice's default): UTF-8 with a byte-order mark, ';' between
// fields, CR LF after each row. Every field, the header's too, takes one rule:
// - a field holding ';', ',', a tab, '"', CR or LF, or blanks at an end, is quoted (RFC 4180);
// - numbers have a decimal comma and no grouping; date-times are ISO 8601 with a 'T'
//   ("2027-01-04T10:22:08", ".250" for milliseconds), the one form every import tried reads as a
//   date; durations are numbers of seconds;
// - a text that an import could read as something else (a number, date, time, currency, fraction or
//   truth value: any text with a digit, or "VERDADEIRO") or run as a formula (leading '=', '+', '-',
//   '@', their full-width forms, tab, CR or LF) starts with an invisible WORD JOINER (U+2060), which
//   keeps it text without showing anything.
std::string csvText(const sheet::Table& table);

// One value as its field is written, quoted where needed; null is empty.
std::string csvField(const db::Variant& value, sheet::ColumnKind kind = sheet::ColumnKind::Value);

// The mark that keeps a text text in every import.
inline constexpr std::string_view kTextMark = "\xE2\x81\xA0";

// Writes the text to the file, replacing it; throws std::runtime_error naming the file.
void saveText(const std::string& path, const std::string& text);

}  // namespace platform::csv
