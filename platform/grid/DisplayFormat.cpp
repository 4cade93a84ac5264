/*
 * Splits the format into prefix, thousands flag and decimal count, prints the absolute value with
 * snprintf, then rebuilds the digits with the regional separators and puts the sign between prefix
 * and number.
 */
#include "platform/grid/DisplayFormat.h"

#include <cmath>
#include <cstdio>

namespace platform::ui {

std::string formatDisplay(const std::string& displayFormat, double value) {
    // Without a placeholder the whole format becomes the prefix, and the value follows it with no
    // decimals.
    const size_t numberStart = displayFormat.find_first_of("#0,.");
    const std::string prefix = displayFormat.substr(0, numberStart);
    const std::string number = numberStart == std::string::npos ? "" : displayFormat.substr(numberStart);
    const size_t point = number.find('.');
    int decimals = 0;
    if (point != std::string::npos)
        for (size_t i = point + 1; i < number.size() && (number[i] == '0' || number[i] == '#'); ++i)
            ++decimals;
    const bool thousands = number.substr(0, point).find(',') != std::string::npos;

    char digits[64];
    std::snprintf(digits, sizeof digits, "%.*f", decimals, std::fabs(value));
    const std::string text = digits;
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string out;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A separator goes in wherever a multiple of three digits is left: 1234567 gives
        // 1.234.567.
        if (thousands && i > 0 && (whole.size() - i) % 3 == 0)
            out += kThousandSeparator;
        out += whole[i];
    }
    if (dot != std::string::npos)
        out += kDecimalSeparator + text.substr(dot + 1);
    // A value that rounds to zero loses its sign: -0.004 with two decimals gives 0,00.
    const bool negative = value < 0 && out.find_first_not_of("0.,") != std::string::npos;
    return prefix + (negative ? "-" : "") + out;
}

}  // namespace platform::ui
