#pragma once

#include <string>

#include "platform/sheet/Table.h"

namespace platform::xlsx {

// The longest text a cell holds, in UTF-16 units as spreadsheets count them.
inline constexpr std::size_t kCellTextLimit = 32767;

// Writes the table as a workbook of one sheet, replacing the file: the header row bold and frozen,
// columns as wide as their texts (within bounds), numbers as numbers, date-times as date cells shown
// dd/mm/yyyy hh:mm:ss (with milliseconds for DateTimeMs), durations as numbers of seconds, texts as
// texts (never formulas, with no apostrophe). A text longer than a cell holds is cut and ends saying so
// and how long it is whole. Returns how many texts were cut; throws std::runtime_error naming the file.
int saveXlsx(const sheet::Table& table, const std::string& path, const std::string& sheetName);

// The text as a cell holds it: whole, or cut with the note saying how many characters it has.
std::string cellText(const std::string& text);

}  // namespace platform::xlsx
