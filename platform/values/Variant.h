#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/values/DateTime.h"

namespace platform::db {

// Raw bytes of a blob, kept apart from text so that a blob never passes for a string by accident.
struct Bytes {
    std::string data;
    friend bool operator==(const Bytes&, const Bytes&) = default;
};

// A value of any kind the database layer hands out, with checked conversions: a conversion that
// cannot be made raises ConversionError instead of guessing.
class Variant {
  public:
    enum class Type { Null, Boolean, Integer, LargeInt, Float, String, DateTime, Bytes };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool v) : value_(v) {}
    Variant(int v) : value_(static_cast<std::int32_t>(v)) {}
    Variant(std::int64_t v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(const char* v) : value_(std::string(v)) {}
    Variant(DateTime v) : value_(v) {}
    Variant(Bytes v) : value_(std::move(v)) {}

    Type type() const { return static_cast<Type>(value_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Null converts to false, 0, 0.0, "" and day 0, as the module's code expects of an empty field.
    bool toBool() const;
    std::int32_t toInt() const;  // floats round half to even; out of range raises
    std::int64_t toInt64() const;
    double toDouble() const;
    std::string toString()
        const;  // floats with up to 15 significant digits and '.', dates "dd/mm/yyyy hh:nn:ss"
    DateTime toDateTime() const;
    Bytes toBytes() const;

    // Same type and value; Null equals only Null.
    friend bool operator==(const Variant&, const Variant&) = default;

  private:
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, DateTime, Bytes>
        value_;
};

// Text form of a float as the module writes numbers: up to 15 significant digits, '.' as separator.
std::string formatFloat(double value);
// Parses a number written with '.' or ',' as decimal separator; raises ConversionError otherwise.
double parseFloat(std::string_view text);
std::int64_t parseInteger(std::string_view text);

}  // namespace platform::db
