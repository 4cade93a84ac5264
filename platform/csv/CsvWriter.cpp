/*
 * Builds semicolon-separated text in memory, row by row, and can write a finished text to disk in
 * one go. Typed values are first turned into field texts by fieldText, while rows of strings go in
 * as given. Both kinds then pass through addField, which adds separators and quotes, and end with
 * CR LF. Text is only appended, so rows keep the order of the calls.
 */
#include "platform/csv/CsvWriter.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace platform::csv {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSeparator = ";";
constexpr std::string_view kLineEnd = "\r\n";

bool needsQuotes(std::string_view field) {
    if (field.find_first_of(";\"\r\n") != std::string_view::npos)
        return true;
    return !field.empty() && (field.front() == ' ' || field.back() == ' ');
}

// A text from outside (an answer, a key) that a spreadsheet would read as a formula is kept as text:
// a leading apostrophe, as spreadsheets themselves write it.
std::string asPlainText(std::string text) {
    // The empty check must come first, since front() needs a character. "=1+1" becomes "'=1+1".
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        text.insert(0, 1, '\'');
    return text;
}

std::string dateTimeText(db::DateTime value) {
    const db::DateTime::Parts p = value.parts();
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour,
                  p.minute, p.second);
    return text;
}

}  // namespace

CsvWriter::CsvWriter() : text_(kByteOrderMark) {}

std::string CsvWriter::fieldText(const db::Variant& value) {
    switch (value.type()) {
        case db::Variant::Type::Null:
            return {};
        // Numbers skip asPlainText, so a negative one keeps its sign in front and still reads as a
        // number: -1.5 gives "-1,5", with no apostrophe.
        case db::Variant::Type::Float: {
            std::string number = db::formatFloat(value.toDouble());
            for (char& c : number)
                if (c == '.')
                    c = ',';
            return number;
        }
        case db::Variant::Type::DateTime:
            return dateTimeText(value.toDateTime());
        case db::Variant::Type::Boolean:
            return value.toBool() ? "1" : "0";
        case db::Variant::Type::String:
            return asPlainText(value.toString());
        default:
            return value.toString();
    }
}

void CsvWriter::addField(std::string_view field, bool first) {
    if (!first)
        text_ += kSeparator;
    if (!needsQuotes(field)) {
        text_ += field;
        return;
    }
    // Only inner quotes need doubling once the field is enclosed: a"b;c is written as "a""b;c".
    text_ += '"';
    for (const char c : field) {
        if (c == '"')
            text_ += '"';
        text_ += c;
    }
    text_ += '"';
}

void CsvWriter::addRow(const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        addField(fields[i], i == 0);
    text_ += kLineEnd;
}

void CsvWriter::addRow(const std::vector<db::Variant>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        addField(fieldText(values[i]), i == 0);
    text_ += kLineEnd;
}

void saveText(const std::string& path, const std::string& text) {
    // Binary mode keeps the CR LF pairs as they are on platforms that translate line ends.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // One test covers both a failed open and a failed write.
    if (!file)
        throw std::runtime_error("Não foi possível gravar o arquivo " + path);
}

}  // namespace platform::csv
