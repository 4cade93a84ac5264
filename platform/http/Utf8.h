#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces every maximal ill-formed subsequence of the bytes by U+FFFD, as Unicode recommends, so the
// result is always valid UTF-8. Valid input comes back unchanged.
std::string toValidUtf8(std::string_view bytes);

}  // namespace platform
