/*
 * Converts between a day count held as a double, calendar parts and text. The parsers fill a
 * Parts, check it with validParts and hand it on to become a day number plus a fraction of a day;
 * parts() goes the other way, and the text functions and date() start from its result. Text that
 * does not parse and parts outside the calendar raise ConversionError.
 */
#include "platform/values/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/values/Errors.h"

namespace platform::db {
namespace {

constexpr long long kMsPerDay = 86'400'000;
// Days from 1970-01-01 to 1899-12-30.
constexpr long long kEpochOffset = -25'569;

// Civil calendar <-> day count since 1970-01-01 (proleptic Gregorian).
long long daysFromCivil(int y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // leaves the offsets of the other months the same in every year.
    y -= m <= 2;
    // An era is 400 years, or 146097 days, after which the calendar repeats. Subtracting 399 makes
    // the division round down for negative years: year -1 belongs to era -1, not 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Day of a year that starts on March 1 as day 0. The 153/5 term gives the days before a month:
    // April is month 1 and gives (153 + 2) / 5 = 31, the length of March.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01, so the result is 0 on the
    // latter.
    return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; dividing 146096 directly would give 400.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Month 0 is March, so 9 is December and 10 wraps to January, which civilFromDays counts into
    // the next year below.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool validParts(const DateTime::Parts& p) {
    static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > kMonthDays[p.month - 1])
        return false;
    // The table above admits February 29 in any year; this leaves it to leap years, such as 2000
    // but not 1900.
    const bool leap = (p.year % 4 == 0 && p.year % 100 != 0) || p.year % 400 == 0;
    if (p.month == 2 && p.day == 29 && !leap)
        return false;
    return p.hour >= 0 && p.hour < 24 && p.minute >= 0 && p.minute < 60 && p.second >= 0 && p.second < 60 &&
           p.millisecond >= 0 && p.millisecond < 1000;
}

// Reads exactly `width` digits (or 1..width when width is negative) at pos.
bool readNumber(std::string_view s, size_t& pos, int minDigits, int maxDigits, int& out) {
    // Stops at maxDigits or at the first other character. The callers ask for 9 digits at most, so
    // the int cannot overflow. On failure pos may already have moved, so a caller has to give up
    // the text.
    int digits = 0;
    out = 0;
    while (pos < s.size() && digits < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
        out = out * 10 + (s[pos++] - '0');
        ++digits;
    }
    return digits >= minDigits;
}

bool expect(std::string_view s, size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// Time part "hh:mm[:ss[.fff]]" starting at pos; a missing time is midnight.
bool readTime(std::string_view s, size_t& pos, DateTime::Parts& p, bool secondsRequired) {
    if (pos == s.size())
        return true;
    if (!expect(s, pos, ' ') && !expect(s, pos, 'T'))
        return false;
    if (!readNumber(s, pos, 1, 2, p.hour) || !expect(s, pos, ':') || !readNumber(s, pos, 2, 2, p.minute))
        return false;
    if (expect(s, pos, ':')) {
        if (!readNumber(s, pos, 2, 2, p.second))
            return false;
        if (expect(s, pos, '.')) {
            int fraction = 0;
            const size_t start = pos;
            if (!readNumber(s, pos, 1, 9, fraction))
                return false;
            // The digits are scaled to milliseconds by how many were read: "5" becomes 500 and
            // "1234" becomes 123.4, rounded to 123.
            double scaled = fraction;
            for (size_t i = pos - start; i < 3; ++i)
                scaled *= 10;
            for (size_t i = 3; i < pos - start; ++i)
                scaled /= 10;
            p.millisecond = static_cast<int>(std::lround(scaled));
            // ".9996" rounds to 1000, which validParts would refuse; it is held at 999 rather than
            // carried into the seconds.
            if (p.millisecond == 1000)
                p.millisecond = 999;
        }
    } else if (secondsRequired) {
        return false;
    }
    return true;
}

// "yyyy-mm-dd hh:mm:ss", the server's text of every timestamp without a fraction of a second, read
// without the general routine's steps; false for any other text.
bool readPlainTimestamp(std::string_view s, DateTime::Parts& p) {
    // The length is tested first, since the fixed positions read here and below exist only in a
    // text of 19 characters.
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return false;
    bool digits = true;
    const auto number = [s, &digits](size_t at, size_t count) {
        int value = 0;
        for (size_t i = at; i < at + count; ++i) {
            // Unsigned arithmetic turns a character below '0' into a huge number, so the single
            // comparison with 9 rejects both sides.
            const unsigned digit = static_cast<unsigned char>(s[i]) - unsigned{'0'};
            digits = digits && digit <= 9;
            value = value * 10 + static_cast<int>(digit);
        }
        return value;
    };
    p = {number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2), 0};
    return digits;
}

[[noreturn]] void invalid(std::string_view text) {
    throw ConversionError("'" + std::string(text) + "' is not a valid date and time");
}

}  // namespace

DateTime DateTime::fromParts(const Parts& p) {
    if (!validParts(p)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
        throw ConversionError(std::string("invalid date and time ") + buf);
    }
    return fromValidParts(p);
}

// Requires parts that passed validParts. 1900-01-01 12:00 gives day -25567 + 25569 = 2 and the
// fraction 0.5, so 2.5.
DateTime DateTime::fromValidParts(const Parts& p) {
    const long long day = daysFromCivil(p.year, p.month, p.day) - kEpochOffset;
    const long long ms = ((p.hour * 60LL + p.minute) * 60 + p.second) * 1000 + p.millisecond;
    return DateTime(static_cast<double>(day) + static_cast<double>(ms) / kMsPerDay);
}

DateTime DateTime::now() {
    const auto tp = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    // tm counts years from 1900 and months from 0, hence the additions below; the milliseconds
    // come from the clock, as tm has none.
    localtime_r(&secs, &local);
    return fromParts({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec, static_cast<int>(ms % 1000)});
}

DateTime DateTime::parseIso(std::string_view s) {
    Parts p;
    // A text of the plain shape with impossible parts, such as month 13, goes on to the general
    // routine, which raises the error.
    if (readPlainTimestamp(s, p) && validParts(p))
        return fromValidParts(p);
    size_t pos = 0;
    if (!readNumber(s, pos, 4, 4, p.year) || !expect(s, pos, '-') || !readNumber(s, pos, 2, 2, p.month) ||
        !expect(s, pos, '-') || !readNumber(s, pos, 2, 2, p.day) || !readTime(s, pos, p, true) ||
        pos != s.size() || !validParts(p))
        invalid(s);
    return fromParts(p);
}

DateTime DateTime::parse(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    // A '-' in fifth place marks the ISO form: "2024-03-05" has it there, while "05/03/2024" and
    // "5/3/2024" do not.
    if (s.size() >= 5 && s[4] == '-')
        return parseIso(s);
    Parts p;
    size_t pos = 0;
    // Day and month may have one digit, and the time may stop at the minutes; the ISO form allows
    // neither.
    if (!readNumber(s, pos, 1, 2, p.day) || !expect(s, pos, '/') || !readNumber(s, pos, 1, 2, p.month) ||
        !expect(s, pos, '/') || !readNumber(s, pos, 4, 4, p.year) || !readTime(s, pos, p, false) ||
        pos != s.size() || !validParts(p))
        invalid(s);
    return fromParts(p);
}

DateTime::Parts DateTime::parts() const {
    // Rounding to whole milliseconds removes the tiny error of a fraction such as 1/3 of a day,
    // which could otherwise show one unit too little.
    const long long totalMs = std::llround(days_ * kMsPerDay);
    long long day = totalMs / kMsPerDay;
    long long ms = totalMs % kMsPerDay;
    // Division truncates towards zero, so a time before day 0 needs a borrow: -0.25 gives day 0
    // and -21,600,000 ms, corrected to day -1 at 18:00.
    if (ms < 0) {
        ms += kMsPerDay;
        --day;
    }
    Parts p;
    civilFromDays(day + kEpochOffset, p.year, p.month, p.day);
    p.millisecond = static_cast<int>(ms % 1000);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.minute = static_cast<int>(ms / 60'000 % 60);
    p.hour = static_cast<int>(ms / 3'600'000);
    return p;
}

DateTime DateTime::date() const {
    // Going through parts() keeps dates before day 0 on their own day: -0.25 becomes -1, where
    // truncating would give 0.
    const Parts p = parts();
    return fromDate(p.year, p.month, p.day);
}

std::string DateTime::isoText() const {
    const Parts p = parts();
    char buf[40];
    if (p.millisecond)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second, p.millisecond);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
    return buf;
}

std::string DateTime::shortDate() const {
    const Parts p = parts();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
    return buf;
}

std::string DateTime::text() const {
    const Parts p = parts();
    if (p.hour == 0 && p.minute == 0 && p.second == 0)
        return shortDate();
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", p.hour, p.minute, p.second);
    return shortDate() + buf;
}

}  // namespace platform::db
