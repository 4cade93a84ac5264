#pragma once

#include <string>
#include <string_view>

namespace platform::jsonview {

// Whether a code point is an invisible format control: the bidirectional embeddings, overrides and
// isolates (U+202A-202E, U+2066-2069), the marks (U+200E, U+200F, U+061C), zero-width characters
// (U+200B-200D, U+2060-2064, U+FEFF), the soft hyphen, the deprecated format characters
// (U+206A-206F), the Mongolian vowel separator, interlinear annotations (U+FFF9-FFFB) and the tag
// characters (U+E0001, U+E0020-E007F). Each can make a value read as another.
bool isFormatControl(char32_t c);

// The UTF-8 text with each format control written as a visible JSON escape ("\u202E"; a tag character
// as its surrogate pair), so that a JSON text stays the same value. Everything else is unchanged,
// invalid UTF-8 included; a text without any is returned as it came, uncopied.
std::string escapeFormatControls(std::string text);

}  // namespace platform::jsonview
