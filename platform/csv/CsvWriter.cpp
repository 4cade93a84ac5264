/*
 * Turns a table into CSV text and writes text to a file. The value's type picks the writer of its
 * field: texts go through the marking step and then the quoting step, numbers through quoting
 * alone, while plain integers, dates and truth values hold nothing that needs either. The text is
 * built whole in memory, so a malformed row raises its error before there is anything to save.
 */
#include "platform/csv/CsvWriter.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/text/Text.h"

namespace platform::csv {
namespace {

using sheet::ColumnKind;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kSeparator = ';';
constexpr std::string_view kLineEnd = "\r\n";

// What some import splits on or reads as a field's end.
bool needsQuotes(std::string_view field) {
    if (field.find_first_of(";,\t\"\r\n") != std::string_view::npos)
        return true;
    // A blank at either end is quoted because an import may trim it. An empty field stays bare.
    return !field.empty() && (field.front() == ' ' || field.back() == ' ');
}

// Quotes inside the field are doubled: a"b becomes "a""b" with its outer quotes.
std::string quoted(std::string_view field) {
    if (!needsQuotes(field))
        return std::string(field);
    std::string text = "\"";
    for (const char c : field) {
        if (c == '"')
            text += '"';
        text += c;
    }
    text += '"';
    return text;
}

// '=', '+', '-', '@' as full-width forms (U+FF1D, U+FF0B, U+FF0D, U+FF20).
constexpr std::array<std::string_view, 4> kFullWidthSigns = {"\xEF\xBC\x9D", "\xEF\xBC\x8B", "\xEF\xBC\x8D",
                                                             "\xEF\xBC\xA0"};

bool startsWithFormulaSign(std::string_view text) {
    if (!text.empty() && std::string_view("=+-@\t\r\n").find(text.front()) != std::string_view::npos)
        return true;
    for (const std::string_view sign : kFullWidthSigns)
        if (text.starts_with(sign))
            return true;
    return false;
}

// Works on UTF-8 bytes. A full-width 5 is EF BC 95: the first two bytes match and 95 lies between
// 90 and 99. The size check comes before the third byte is read, so a text cut short after EF BC
// is not overrun.
bool hasDigit(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            return true;
        // Full-width digits, U+FF10 to U+FF19.
        if (text.substr(i, 2) == "\xEF\xBC" && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 2]) >= 0x90 &&
            static_cast<unsigned char>(text[i + 2]) <= 0x99)
            return true;
    }
    return false;
}

bool isTruthWord(std::string_view text) {
    for (const char* word : {"TRUE", "FALSE", "VERDADEIRO", "VERDADERO", "FALSO"})
        if (equalsIgnoreCase(text, word))
            return true;
    return false;
}

// The mark goes on before quoting, so it ends up inside the quotes as the field's first character.
// An empty text gets neither mark nor quotes.
std::string textField(std::string_view text) {
    if (startsWithFormulaSign(text) || hasDigit(text) || isTruthWord(text))
        return quoted(std::string(kTextMark) + std::string(text));
    return quoted(text);
}

// Does not pass through textField(), whose mark would turn the number into text. The decimal comma
// makes needsQuotes() true, so 1234.5 is written as "1234,5" with the quotes.
std::string numberField(double value) {
    std::string number = db::formatFloat(value);
    for (char& c : number)
        if (c == '.')
            c = ',';
    return quoted(number);
}

std::string integerField(std::int64_t value) {
    // Beyond this limit in either direction the value is written as text; its digits earn it the
    // mark, so an import does not round it.
    if (value > sheet::kLargestExactInteger || value < -sheet::kLargestExactInteger)
        return textField(std::to_string(value));
    return std::to_string(value);
}

std::string dateTimeField(db::DateTime value, bool milliseconds) {
    const db::DateTime::Parts p = value.parts();
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    std::string field = text;
    if (milliseconds) {
        std::snprintf(text, sizeof text, ".%03d", p.millisecond);
        field += text;
    }
    return field;
}

}  // namespace

std::string csvField(const db::Variant& value, ColumnKind kind) {
    switch (value.type()) {
        case db::Variant::Type::Null:
            return {};
        case db::Variant::Type::Float:
            // Infinities and NaN have no numeric form in the file, so they are written as text.
            return std::isfinite(value.toDouble()) ? numberField(value.toDouble())
                                                   : textField(value.toString());
        case db::Variant::Type::Integer:
        case db::Variant::Type::LargeInt:
            return integerField(value.toInt64());
        case db::Variant::Type::DateTime:
            return dateTimeField(value.toDateTime(), kind == ColumnKind::DateTimeMs);
        case db::Variant::Type::Boolean:
            return value.toBool() ? "1" : "0";
        default:
            return textField(value.toString());
    }
}

std::string csvText(const sheet::Table& table) {
    std::string text(kByteOrderMark);
    // Each field is followed by a separator, so the last one is dropped here. Only one goes: a row
    // of "a" and null gives "a;;" and ends as "a;", which keeps the empty field. The byte-order
    // mark makes back() valid even with no columns.
    const auto endRow = [&] {
        if (text.back() == kSeparator)
            text.pop_back();
        text += kLineEnd;
    };
    for (const sheet::Column& column : table.columns)
        text += textField(column.title) + kSeparator;
    endRow();
    for (const auto& row : table.rows) {
        if (row.size() != table.columns.size())
            throw std::logic_error("an export row has " + std::to_string(row.size()) + " values for " +
                                   std::to_string(table.columns.size()) + " columns");
        for (std::size_t c = 0; c < row.size(); ++c)
            text += csvField(row[c], table.columns[c].kind) + kSeparator;
        endRow();
    }
    return text;
}

void saveText(const std::string& path, const std::string& text) {
    // Binary mode keeps the CR LF ends as they are on platforms that translate line ends.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file)
        throw std::runtime_error("Não foi possível gravar o arquivo " + path);
}

}  // namespace platform::csv
