#include "platform/json/ReadableJsonWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

namespace platform::json {
namespace {

constexpr int kSignificantDigits = 15;
// From this magnitude on the general format switches to exponent notation.
constexpr std::int64_t kExponentThreshold = 1'000'000'000'000'000;
// Longest text of a number: "-9223372036854775808", or a general format like "-1.23456789012346e-308".
constexpr std::size_t kLongestNumber = 24;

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

// ",", CR LF and the blanks of the deepest level: each line start is one copy of a part of it.
constexpr std::size_t kLongestLineStart = 3 + 2 * kMaxJsonDepth;
constexpr std::array<char, kLongestLineStart> makeLineStart() {
    std::array<char, kLongestLineStart> text{};
    text.fill(' ');
    text[0] = ',';
    text[1] = '\r';
    text[2] = '\n';
    return text;
}

constexpr std::array<char, kLongestLineStart> kLineStart = makeLineStart();

// An array's first elements stand for the others when its size is estimated: a document's arrays hold
// records of one shape.
constexpr std::size_t kSampledElements = 8;

// About the size of the value's text, so that the text is usually written into a single allocation:
// growing a text of tens of megabytes step by step costs more than writing it. Strings without
// escapes are counted exactly, numbers by a typical length, a long array from its first elements. Nothing
// past the depth limit is counted: the writer refuses it.
std::size_t estimatedSize(const Json& value, int level) {
    if (level >= kMaxJsonDepth) {
        return 0;
    }
    const std::size_t lineStart = 3 + 2 * static_cast<std::size_t>(level + 1);
    const std::size_t closing = 2 + 2 * static_cast<std::size_t>(level) + 2;
    switch (value.type()) {
        case Json::value_t::object: {
            std::size_t size = closing;
            for (const auto& [name, member] : *value.get_ptr<const Json::object_t*>()) {
                size += lineStart + name.size() + 3 + estimatedSize(member, level + 1);
            }
            return size;
        }
        case Json::value_t::array: {
            const Json::array_t& elements = *value.get_ptr<const Json::array_t*>();
            const std::size_t sampled = std::min(elements.size(), kSampledElements);
            std::size_t sampleSize = 0;
            for (std::size_t i = 0; i < sampled; ++i) {
                sampleSize += lineStart + estimatedSize(elements[i], level + 1);
            }
            return closing + (sampled == 0 ? 0 : sampleSize * elements.size() / sampled);
        }
        case Json::value_t::string:
            return value.get_ptr<const Json::string_t*>()->size() + 2;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return 8;
        default:  // floating-point numbers, booleans, null
            return 12;
    }
}

// The digits of a number in scientific notation and the power of ten of the first one.
struct Decimal {
    std::array<char, 24> digits;
    int count = 0;
    int exponent = 0;
};

char* writeGeneralExactly(char* out, double number) {
    return std::to_chars(out, out + kLongestNumber, number, std::chars_format::general, kSignificantDigits)
        .ptr;
}

// printf's "%.15g" of a finite number that is not whole, from its shortest round-trip digits, which
// are much cheaper to compute than a fixed precision. Where those are 15 or fewer, "%.15g" writes the
// same digits, as a double holds more than 15 of them; where more, rounding them to 15 gives
// "%.15g"'s, except when the 16th is a final 5: that may be a tie the exact value breaks either way.
// That rare case and the subnormal numbers, which hold fewer digits, take the exact routine.
char* writeGeneral(char* out, double number) {
    if (std::fabs(number) < std::numeric_limits<double>::min()) {
        return writeGeneralExactly(out, number);
    }
    std::array<char, 32> text{};
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), number, std::chars_format::scientific);
    const char* at = text.data();
    if (*at == '-') {
        *out++ = *at++;
    }
    Decimal decimal;
    for (; *at != 'e'; ++at) {
        if (*at != '.') {
            decimal.digits[decimal.count++] = *at;
        }
    }
    ++at;  // 'e'
    const bool negativeExponent = *at++ == '-';
    std::from_chars(at, written.ptr, decimal.exponent);
    if (negativeExponent) {
        decimal.exponent = -decimal.exponent;
    }

    if (decimal.count > kSignificantDigits) {
        if (decimal.count == kSignificantDigits + 1 && decimal.digits[kSignificantDigits] == '5') {
            return writeGeneralExactly(out, std::fabs(number));
        }
        const bool roundUp = decimal.digits[kSignificantDigits] >= '5';
        decimal.count = kSignificantDigits;
        int last = kSignificantDigits - 1;
        for (; roundUp && last >= 0 && decimal.digits[last] == '9'; --last) {
            decimal.digits[last] = '0';
        }
        if (roundUp && last < 0) {
            decimal.digits[0] = '1';
            ++decimal.exponent;
        } else if (roundUp) {
            ++decimal.digits[last];
        }
    }
    while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0') {
        --decimal.count;
    }

    const char* digits = decimal.digits.data();
    const int count = decimal.count;
    const int exponent = decimal.exponent;
    if (exponent < -4 || exponent >= kSignificantDigits) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digits + count, out);
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) {
            *out++ = '0';
        }
        return std::to_chars(out, out + 4, magnitude).ptr;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(digits, digits + count, out);
    }
    const int wholeDigits = exponent + 1;
    for (int i = 0; i < wholeDigits; ++i) {
        *out++ = i < count ? digits[i] : '0';
    }
    if (count > wholeDigits) {
        *out++ = '.';
        out = std::copy(digits + wholeDigits, digits + count, out);
    }
    return out;
}

// Writes straight into the text, reserved once from the estimate, which it lengthens a slice at a
// time: a slice's filling brings its memory into the processor's cache before it is written, where
// lengthening the text to the whole estimate at once would fill tens of megabytes first and write them
// again, from memory, afterwards.
class ReadableWriter {
  public:
    ReadableWriter(std::string& text, std::size_t expectedSize) : text_(text) {
        text_.reserve(expectedSize);
        at_ = end_ = text_.data();
        adviseLargePages();
    }
    ReadableWriter(const ReadableWriter&) = delete;
    ReadableWriter& operator=(const ReadableWriter&) = delete;

    void finish() { text_.resize(written()); }

    void writeValue(const Json& value, int level) {
        switch (value.type()) {
            case Json::value_t::object:
                writeObject(*value.get_ptr<const Json::object_t*>(), level);
                break;
            case Json::value_t::array:
                writeArray(*value.get_ptr<const Json::array_t*>(), level);
                break;
            case Json::value_t::string:
                writeString(*value.get_ptr<const Json::string_t*>());
                break;
            case Json::value_t::number_integer:
                writeInteger(*value.get_ptr<const Json::number_integer_t*>());
                break;
            case Json::value_t::number_unsigned:
                writeUnsigned(*value.get_ptr<const Json::number_unsigned_t*>());
                break;
            case Json::value_t::number_float:
                writeFloat(*value.get_ptr<const Json::number_float_t*>());
                break;
            case Json::value_t::boolean:
                append(*value.get_ptr<const Json::boolean_t*>() ? "true" : "false");
                break;
            case Json::value_t::null:
                append("null");
                break;
            case Json::value_t::binary:
            case Json::value_t::discarded:
                throw JsonError("JSON text cannot hold a value of kind " + std::string(value.type_name()));
        }
    }

  private:
    static constexpr std::size_t kSliceSize = 16 * 1024;
    static constexpr std::size_t kLargeText = 8 * 1024 * 1024;

    // A text of many megabytes is new memory, each page of which costs the system a fault when first
    // written: asking for large pages there spares most of them. Only a hint; smaller texts and
    // systems without large pages go on as before.
    void adviseLargePages() {
        if (text_.capacity() < kLargeText) {
            return;
        }
        const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<std::uintptr_t>(text_.data());
        const std::uintptr_t first = (start + pageSize - 1) / pageSize * pageSize;
        const std::uintptr_t last = (start + text_.capacity()) / pageSize * pageSize;
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }

    std::size_t written() const { return static_cast<std::size_t>(at_ - text_.data()); }

    // Makes room for `size` more bytes.
    void reserve(std::size_t size) {
        if (static_cast<std::size_t>(end_ - at_) < size) {
            lengthen(size);
        }
    }

    void lengthen(std::size_t size) {
        const std::size_t used = written();
        text_.resize(used + std::max(size, kSliceSize));
        at_ = text_.data() + used;
        end_ = text_.data() + text_.size();
    }

    void append(std::string_view part) {
        reserve(part.size());
        at_ = std::copy(part.begin(), part.end(), at_);
    }

    void put(char c) {
        reserve(1);
        *at_++ = c;
    }

    // An object or array at level n is the (n + 1)th level of nesting, as the parser counts: refused past
    // the limit before the functions that write its children recurse.
    static void checkContainerLevel(int level) {
        if (level >= kMaxJsonDepth) {
            throw JsonError("JSON text cannot hold values nested deeper than " +
                            std::to_string(kMaxJsonDepth) + " levels");
        }
    }

    void writeObject(const Json::object_t& members, int level) {
        checkContainerLevel(level);
        if (members.empty()) {
            append("{}");
            return;
        }
        put('{');
        bool first = true;
        for (const auto& [name, member] : members) {
            startLine(first, level + 1);
            writeString(name);
            put(':');
            writeValue(member, level + 1);
        }
        closeLine(level);
        put('}');
    }

    void writeArray(const Json::array_t& elements, int level) {
        checkContainerLevel(level);
        if (elements.empty()) {
            append("[]");
            return;
        }
        put('[');
        bool first = true;
        for (const Json& element : elements) {
            startLine(first, level + 1);
            writeValue(element, level + 1);
        }
        closeLine(level);
        put(']');
    }

    // A comma unless first, CR LF, two blanks per level.
    void startLine(bool& first, int level) {
        const std::size_t skipped = first ? 1 : 0;
        first = false;
        append({kLineStart.data() + skipped, 3 + 2 * static_cast<std::size_t>(level) - skipped});
    }

    void closeLine(int level) { append({kLineStart.data() + 1, 2 + 2 * static_cast<std::size_t>(level)}); }

    void writeString(std::string_view text) {
        put('"');
        const char* run = text.data();
        const char* const last = run + text.size();
        for (const char* c = run; c != last; ++c) {
            const char escape = kEscapes[static_cast<unsigned char>(*c)];
            if (escape == 0) {
                continue;
            }
            append({run, c});
            reserve(6);
            writeEscape(escape, static_cast<unsigned char>(*c));
            run = c + 1;
        }
        append({run, last});
        put('"');
    }

    void writeEscape(char escape, unsigned char byte) {
        *at_++ = '\\';
        *at_++ = escape;
        if (escape == 'u') {
            constexpr std::string_view kHexDigits = "0123456789abcdef";
            *at_++ = '0';
            *at_++ = '0';
            *at_++ = kHexDigits[byte >> 4];
            *at_++ = kHexDigits[byte & 0xF];
        }
    }

    void writeInteger(std::int64_t number) {
        if (number <= -kExponentThreshold || number >= kExponentThreshold) {
            writeNotWhole(static_cast<double>(number));
            return;
        }
        appendChars(number);
    }

    void writeUnsigned(std::uint64_t number) {
        if (number >= static_cast<std::uint64_t>(kExponentThreshold)) {
            writeNotWhole(static_cast<double>(number));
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
        writeNotWhole(number);
    }

    // Numbers the integer form does not write: fractions and magnitudes from 1e15 on.
    void writeNotWhole(double number) {
        reserve(kLongestNumber);
        at_ = writeGeneral(at_, number);
    }

    template <typename Integer>
    void appendChars(Integer number) {
        reserve(kLongestNumber);
        at_ = std::to_chars(at_, at_ + kLongestNumber, number).ptr;
    }

    std::string& text_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace

std::string writeReadableJson(const Json& value) {
    // Reserved memory that is never written costs nothing: the estimate is taken generously.
    const std::size_t estimate = estimatedSize(value, 0);
    std::string text;
    ReadableWriter writer(text, estimate + estimate / 4);
    writer.writeValue(value, 0);
    writer.finish();
    return text;
}

}  // namespace platform::json
