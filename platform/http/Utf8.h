#pragma once

#include <string>
#include <string_view>

namespace platform::http {

// Replaces every maximal ill-formed subsequence of the bytes by U+FFFD, as Unicode recommends, so the
// result is always valid UTF-8; NUL bytes are replaced as well, so that no text is cut short where it is
// stored. Other valid input comes back unchanged.
std::string toValidUtf8(std::string_view bytes);

}  // namespace platform::http
