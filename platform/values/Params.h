#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/values/Variant.h"

namespace platform::db {

// How a parameter travels to the server; the type picks the server type, so that overloaded
// functions resolve as the module expects.
enum class ParamType { Unknown, Float, Integer, LargeInt, String, Memo, Date, DateTime, Boolean, Blob };

class Param {
  public:
    explicit Param(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    ParamType type() const { return type_; }
    const Variant& value() const { return value_; }
    bool bound() const { return bound_; }
    bool isNull() const { return value_.isNull(); }

    void setFloat(double v) { set(ParamType::Float, v); }
    void setInteger(int v) { set(ParamType::Integer, v); }
    void setLargeInt(std::int64_t v) { set(ParamType::LargeInt, v); }
    void setString(std::string v) { set(ParamType::String, std::move(v)); }
    void setMemo(std::string v) { set(ParamType::Memo, std::move(v)); }
    // The day alone: the time of day is dropped, as a date column of the server would keep it.
    void setDate(DateTime v) { set(ParamType::Date, v.date()); }
    void setDateTime(DateTime v) { set(ParamType::DateTime, v); }
    void setBoolean(bool v) { set(ParamType::Boolean, v); }
    void setBlob(Bytes v) { set(ParamType::Blob, std::move(v)); }
    void setNull(ParamType type = ParamType::Unknown) { set(type, Variant()); }
    // The type follows the value: float, integer, string, date-time, boolean, bytes or null.
    void setValue(const Variant& v);
    // A value that already holds what the type asks for (a field's value for its kind).
    void setTyped(ParamType type, Variant v) { set(type, std::move(v)); }
    void clear() { *this = Param(name_); }

  private:
    void set(ParamType type, Variant v) {
        type_ = type;
        value_ = std::move(v);
        bound_ = true;
    }

    std::string name_;
    ParamType type_ = ParamType::Unknown;
    Variant value_;
    bool bound_ = false;
};

// The parameters of one statement, in the order their names first appear in its text.
class ParamList {
  public:
    int count() const { return static_cast<int>(params_.size()); }
    Param& operator[](int index) { return params_.at(index); }
    const Param& operator[](int index) const { return params_.at(index); }
    Param* find(std::string_view name);
    const Param* find(std::string_view name) const;
    Param& byName(std::string_view name);  // raises DatabaseError when there is none
    auto begin() const { return params_.begin(); }
    auto end() const { return params_.end(); }

    // New names from a changed statement; values of names that remain are kept.
    void rebuild(const std::vector<std::string>& names);

  private:
    std::vector<Param> params_;
};

}  // namespace platform::db
