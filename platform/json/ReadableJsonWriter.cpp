#include "platform/json/ReadableJsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::json {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kSignificantDigits = 15;
// From this magnitude on the general format switches to exponent notation.
constexpr std::int64_t kExponentThreshold = 1'000'000'000'000'000;

// For each byte: 0 when written unchanged, otherwise the letter after the backslash ('u' for \u00XX).
constexpr std::array<char, 256> makeEscapeTable() {
    std::array<char, 256> table{};
    for (int c = 0; c < 0x20; ++c) {
        table[c] = 'u';
    }
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    table['/'] = '/';
    return table;
}

constexpr std::array<char, 256> kEscapes = makeEscapeTable();

// Longest text of a number: "-9223372036854775808", or a general format like "-1.23456789012346e-308".
constexpr std::size_t kLongestNumber = 22;

std::size_t quotedSize(std::string_view text) {
    std::size_t size = text.size() + 2;
    for (const char c : text) {
        const char escape = kEscapes[static_cast<unsigned char>(c)];
        size += escape == 0 ? 0 : escape == 'u' ? 5 : 1;
    }
    return size;
}

std::size_t integerSize(std::uint64_t magnitude) {
    if (magnitude >= static_cast<std::uint64_t>(kExponentThreshold)) {
        return kLongestNumber;
    }
    std::size_t digits = 1;
    for (; magnitude >= 10; magnitude /= 10) {
        ++digits;
    }
    return digits;
}

// At least the size of the text the writer produces for the value, so that the text is written into
// a single allocation: growing a text of tens of megabytes step by step costs more than writing it.
std::size_t sizeBound(const Json& value, int level) {
    if (level >= kMaxJsonDepth) {
        throw JsonError("JSON text cannot hold values nested deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels");
    }
    const std::size_t lineStart = 3 + 2 * static_cast<std::size_t>(level + 1);  // ",", CR LF, blanks
    const std::size_t closing = 2 + 2 * static_cast<std::size_t>(level) + 2;    // CR LF, blanks, brackets
    std::size_t size = 0;
    switch (value.type()) {
        case Json::value_t::object:
            for (const auto& [name, member] : value.items()) {
                size += lineStart + quotedSize(name) + 1 + sizeBound(member, level + 1);
            }
            return size + closing;
        case Json::value_t::array:
            for (const Json& element : value) {
                size += lineStart + sizeBound(element, level + 1);
            }
            return size + closing;
        case Json::value_t::string:
            return quotedSize(value.get_ref<const Json::string_t&>());
        case Json::value_t::number_integer: {
            const auto number = value.get<std::int64_t>();
            return number < 0 ? kLongestNumber : integerSize(static_cast<std::uint64_t>(number));
        }
        case Json::value_t::number_unsigned:
            return integerSize(value.get<std::uint64_t>());
        default:  // floating-point numbers, booleans, null
            return kLongestNumber;
    }
}

class ReadableWriter {
  public:
    explicit ReadableWriter(std::string& out) : out_(out) {}

    void writeValue(const Json& value, int level) {
        switch (value.type()) {
            case Json::value_t::object:
                writeObject(value, level);
                break;
            case Json::value_t::array:
                writeArray(value, level);
                break;
            case Json::value_t::string:
                writeString(value.get_ref<const Json::string_t&>());
                break;
            case Json::value_t::number_integer:
                writeInteger(value.get<std::int64_t>());
                break;
            case Json::value_t::number_unsigned:
                writeUnsigned(value.get<std::uint64_t>());
                break;
            case Json::value_t::number_float:
                writeFloat(value.get<double>());
                break;
            case Json::value_t::boolean:
                out_ += value.get<bool>() ? "true" : "false";
                break;
            case Json::value_t::null:
                out_ += "null";
                break;
            case Json::value_t::binary:
            case Json::value_t::discarded:
                throw JsonError("JSON text cannot hold a value of kind " + std::string(value.type_name()));
        }
    }

  private:
    void writeObject(const Json& object, int level) {
        if (object.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        bool first = true;
        for (const auto& [name, member] : object.items()) {
            startLine(first, level + 1);
            writeString(name);
            out_ += ':';
            writeValue(member, level + 1);
        }
        closeLine(level);
        out_ += '}';
    }

    void writeArray(const Json& array, int level) {
        if (array.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        bool first = true;
        for (const Json& element : array) {
            startLine(first, level + 1);
            writeValue(element, level + 1);
        }
        closeLine(level);
        out_ += ']';
    }

    void startLine(bool& first, int level) {
        if (!first) {
            out_ += ',';
        }
        first = false;
        out_ += kLineEnd;
        indent(level);
    }

    void closeLine(int level) {
        out_ += kLineEnd;
        indent(level);
    }

    void indent(int level) { out_.append(2 * static_cast<std::size_t>(level), ' '); }

    void writeString(std::string_view text) {
        out_ += '"';
        std::size_t runStart = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char escape = kEscapes[static_cast<unsigned char>(text[i])];
            if (escape == 0) {
                continue;
            }
            out_.append(text.data() + runStart, i - runStart);
            writeEscape(escape, static_cast<unsigned char>(text[i]));
            runStart = i + 1;
        }
        out_.append(text.data() + runStart, text.size() - runStart);
        out_ += '"';
    }

    void writeEscape(char escape, unsigned char byte) {
        out_ += '\\';
        out_ += escape;
        if (escape == 'u') {
            constexpr std::string_view kHexDigits = "0123456789abcdef";
            out_ += "00";
            out_ += kHexDigits[byte >> 4];
            out_ += kHexDigits[byte & 0xF];
        }
    }

    void writeInteger(std::int64_t number) {
        if (number <= -kExponentThreshold || number >= kExponentThreshold) {
            writeGeneral(static_cast<double>(number));
            return;
        }
        appendChars(number);
    }

    void writeUnsigned(std::uint64_t number) {
        if (number >= static_cast<std::uint64_t>(kExponentThreshold)) {
            writeGeneral(static_cast<double>(number));
            return;
        }
        appendChars(number);
    }

    void writeFloat(double number) {
        if (!std::isfinite(number)) {
            throw JsonError("JSON text cannot hold the number " + std::to_string(number));
        }
        // Whole numbers are the common case (ids, counts): integer formatting is much faster.
        if (std::fabs(number) < static_cast<double>(kExponentThreshold) && std::trunc(number) == number) {
            appendChars(static_cast<std::int64_t>(number));
            return;
        }
        writeGeneral(number);
    }

    void writeGeneral(double number) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general,
                                          kSignificantDigits);
        out_.append(buffer, result.ptr);
    }

    template <typename Integer>
    void appendChars(Integer number) {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        out_.append(buffer, result.ptr);
    }

    std::string& out_;
};

}  // namespace

std::string writeReadableJson(const Json& value) {
    std::string text;
    text.reserve(sizeBound(value, 0));
    ReadableWriter(text).writeValue(value, 0);
    return text;
}

}  // namespace platform::json
