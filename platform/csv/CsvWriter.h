#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Variant.h"

namespace platform::csv {

// Text a pt-BR spreadsheet opens without asking: UTF-8 with a byte-order mark, ';' between fields,
// CR LF after each row, numbers with a decimal comma and no grouping, dates "dd/mm/yyyy hh:nn:ss",
// and fields quoted as RFC 4180 says (those holding ';', '"', CR or LF, or blanks at an end, inner
// quotes doubled).
class CsvWriter {
  public:
    CsvWriter();

    void addRow(const std::vector<std::string>& fields);
    void addRow(const std::vector<db::Variant>& values);
    const std::string& text() const { return text_; }

    // One value as a field's text, before quoting: null is empty.
    static std::string fieldText(const db::Variant& value);

  private:
    void addField(std::string_view field, bool first);

    std::string text_;
};

// Writes the text to the file, replacing it; throws std::runtime_error naming the file.
void saveText(const std::string& path, const std::string& text);

}  // namespace platform::csv
