/*
 * Converts a Variant to the kind a caller asks for, and numbers to and from text. Each conversion
 * switches on the kind held: Null gives the empty value of the target, text goes through the
 * strict parsers, and a pair that makes no sense raises ConversionError. toInt builds on toInt64,
 * and toBytes on toString, so a change to either reaches both.
 */
#include "platform/values/Variant.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text/Text.h"
#include "platform/values/Errors.h"

namespace platform::db {
namespace {

std::int64_t roundToInt64(double v) {
    // The bound is 2^63, which no longer fits, while -2^63 still does; hence >= on one side and <
    // on the other. The test must come before the cast, which is undefined for values out of
    // range.
    if (!std::isfinite(v) || v >= 9.2233720368547758e18 || v < -9.2233720368547758e18)
        throw ConversionError("'" + formatFloat(v) + "' is not a valid integer value");
    // In the default rounding mode ties go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<std::int64_t>(std::nearbyint(v));
}

}  // namespace

std::string formatFloat(double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    char buf[64];
    // Whole numbers (keys, counts) take the much cheaper integer form, which writes the same digits.
    if (std::fabs(value) < 1e15 && std::trunc(value) == value)
        return std::to_string(static_cast<std::int64_t>(value));
    // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 is written "0.3". From 1e15 on,
    // the exponent form appears, as in "1e+15". to_chars ignores the locale, and the buffer holds
    // the longest such text, so ec needs no test.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string text(buf, end);
    if (text == "-0")
        text = "0";
    return text;
}

double parseFloat(std::string_view text) {
    const std::string_view s = trimmed(text);
    std::string normalised(s);
    // Thousands separators are not supported: "1.234,5" becomes "1.234.5", where reading stops at
    // the second point and the text is refused.
    for (char& c : normalised)
        if (c == ',')
            c = '.';
    const char* first = normalised.data();
    // from_chars does not accept a leading '+', so it is stepped over.
    if (!normalised.empty() && normalised.front() == '+')
        ++first;
    double value = 0;
    auto [ptr, ec] = std::from_chars(first, normalised.data() + normalised.size(), value);
    // The ptr test refuses trailing characters: "12abc" reads as 12 but stops before the end.
    if (normalised.empty() || ec != std::errc() || ptr != normalised.data() + normalised.size())
        throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

std::int64_t parseInteger(std::string_view text) {
    const std::string_view s = trimmed(text);
    const char* first = s.data();
    if (!s.empty() && s.front() == '+')
        ++first;
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), value);
    // Only whole numbers pass: "1.5" stops at the point, and a number beyond 64 bits sets ec.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size())
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

bool Variant::toBool() const {
    switch (type()) {
        case Type::Null:
            return false;
        case Type::Boolean:
            return std::get<bool>(value_);
        case Type::Integer:
            return std::get<std::int32_t>(value_) != 0;
        case Type::LargeInt:
            return std::get<std::int64_t>(value_) != 0;
        case Type::Float:
            return std::get<double>(value_) != 0;
        case Type::String: {
            // Text is stricter than numbers: "2" raises although the number 2 is true, and an
            // empty text raises although Null is false.
            const std::string& s = std::get<std::string>(value_);
            const std::string lower = lowerCase(trimmed(s));
            if (lower == "true" || lower == "t" || lower == "1")
                return true;
            if (lower == "false" || lower == "f" || lower == "0")
                return false;
            throw ConversionError("'" + s + "' is not a valid boolean value");
        }
        case Type::DateTime:
        case Type::Bytes:
            break;
    }
    throw ConversionError("'" + toString() + "' is not a valid boolean value");
}

std::int64_t Variant::toInt64() const {
    switch (type()) {
        case Type::Null:
            return 0;
        case Type::Boolean:
            return std::get<bool>(value_) ? 1 : 0;
        case Type::Integer:
            return std::get<std::int32_t>(value_);
        case Type::LargeInt:
            return std::get<std::int64_t>(value_);
        case Type::Float:
            // A float is rounded, while the text "2.5" raises in the case below.
            return roundToInt64(std::get<double>(value_));
        case Type::String:
            return parseInteger(std::get<std::string>(value_));
        case Type::DateTime:
            // The day number is rounded too, so an afternoon counts as the next day: 2.75 gives 3.
            return roundToInt64(std::get<DateTime>(value_).days());
        case Type::Bytes:
            break;
    }
    throw ConversionError("a blob is not a valid integer value");
}

std::int32_t Variant::toInt() const {
    const std::int64_t v = toInt64();
    // Refuses a number such as 3000000000, which the cast would otherwise change silently.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw ConversionError("'" + toString() + "' is out of the range of an integer");
    return static_cast<std::int32_t>(v);
}

double Variant::toDouble() const {
    switch (type()) {
        case Type::Null:
            return 0;
        case Type::Boolean:
            return std::get<bool>(value_) ? 1 : 0;
        case Type::Integer:
            return std::get<std::int32_t>(value_);
        case Type::LargeInt:
            // Beyond 2^53 a double cannot hold every integer: 9007199254740993 becomes
            // 9007199254740992. Use toInt64 where all digits matter.
            return static_cast<double>(std::get<std::int64_t>(value_));
        case Type::Float:
            return std::get<double>(value_);
        case Type::String:
            return parseFloat(std::get<std::string>(value_));
        case Type::DateTime:
            return std::get<DateTime>(value_).days();
        case Type::Bytes:
            break;
    }
    throw ConversionError("a blob is not a valid floating point value");
}

std::string Variant::toString() const {
    switch (type()) {
        case Type::Null:
            return {};
        case Type::Boolean:
            // toBool reads both words back, since it ignores case.
            return std::get<bool>(value_) ? "True" : "False";
        case Type::Integer:
            return std::to_string(std::get<std::int32_t>(value_));
        case Type::LargeInt:
            return std::to_string(std::get<std::int64_t>(value_));
        case Type::Float:
            return formatFloat(std::get<double>(value_));
        case Type::String:
            return std::get<std::string>(value_);
        case Type::DateTime:
            return std::get<DateTime>(value_).text();
        case Type::Bytes:
            return std::get<Bytes>(value_).data;
    }
    return {};
}

DateTime Variant::toDateTime() const {
    switch (type()) {
        case Type::Null:
            return DateTime();
        case Type::DateTime:
            return std::get<DateTime>(value_);
        case Type::String:
            return DateTime::parse(std::get<std::string>(value_));
        case Type::Integer:
        case Type::LargeInt:
        case Type::Float:
            // A number is taken as a day count: 2.5 is 1900-01-01 at 12:00.
            return DateTime(toDouble());
        case Type::Boolean:
        case Type::Bytes:
            break;
    }
    throw ConversionError("'" + toString() + "' is not a valid date and time");
}

Bytes Variant::toBytes() const {
    if (type() == Type::Bytes)
        return std::get<Bytes>(value_);
    // Other kinds give the bytes of their text form, and Null gives no bytes.
    return Bytes{toString()};
}

}  // namespace platform::db
