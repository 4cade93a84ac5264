#pragma once

#include <string>
#include <string_view>

// HMAC-SHA256 of a message under a key, in lower-case hexadecimal.
std::string hmacSha256Hex(std::string_view key, std::string_view message);
// RFC 4648 base64.
std::string base64(std::string_view bytes);
