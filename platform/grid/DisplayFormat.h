#pragma once

#include <string>

namespace platform::ui {

// The module's regional settings: a Brazilian workstation.
inline constexpr char kThousandSeparator = '.';
inline constexpr char kDecimalSeparator = ',';

// A number written by a display format such as "Total:,0" or "#,##0.00": the text before the first
// digit placeholder is kept as written, a ',' in the number asks for thousand separators and the
// placeholders after '.' give the decimals.
std::string formatDisplay(const std::string& displayFormat, double value);

}  // namespace platform::ui
