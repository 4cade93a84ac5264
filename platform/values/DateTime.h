#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace platform::db {

// A point in time counted in days since 1899-12-30; the fraction is the time of day, so
// "date + 1" is tomorrow and "date - 0.125" is three hours earlier.
class DateTime {
  public:
    struct Parts {
        int year = 1899, month = 12, day = 30;
        int hour = 0, minute = 0, second = 0, millisecond = 0;
    };

    constexpr DateTime() = default;
    constexpr explicit DateTime(double days) : days_(days) {}

    static DateTime fromParts(const Parts& parts);
    static DateTime fromDate(int year, int month, int day) { return fromParts({year, month, day}); }
    static DateTime now();  // local clock of this machine

    // "yyyy-mm-dd[ hh:mm:ss[.fff]]" as the server writes it.
    static DateTime parseIso(std::string_view text);
    // "dd/mm/yyyy[ hh:nn[:ss]]" (the module's short date format) or the ISO form above.
    static DateTime parse(std::string_view text);

    constexpr double days() const { return days_; }
    Parts parts() const;
    DateTime date() const;  // the same day at midnight

    std::string isoText() const;    // "yyyy-mm-dd hh:mm:ss[.fff]"
    std::string shortDate() const;  // "dd/mm/yyyy"
    std::string text() const;       // "dd/mm/yyyy", followed by " hh:nn:ss" unless midnight

    friend constexpr DateTime operator+(DateTime d, double days) { return DateTime(d.days_ + days); }
    friend constexpr DateTime operator-(DateTime d, double days) { return DateTime(d.days_ - days); }
    friend constexpr double operator-(DateTime a, DateTime b) { return a.days_ - b.days_; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) = default;

  private:
    static DateTime fromValidParts(const Parts& parts);

    double days_ = 0;
};

}  // namespace platform::db
