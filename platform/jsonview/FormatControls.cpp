/*
 * Finds invisible format controls in UTF-8 text and replaces them with backslash-u escapes. One
 * pass tests each byte against a short set of lead bytes, decodes only at a match, and asks the
 * code point test whether to escape. Untouched text is copied in runs between escapes, so
 * malformed bytes pass through as they came.
 */
#include "platform/jsonview/FormatControls.h"

#include <cstdint>

namespace platform::jsonview {
namespace {

// A decoded code point and the number of bytes it took; 0 bytes for what is not well-formed UTF-8.
struct Decoded {
    char32_t code = 0;
    int length = 0;
};

Decoded decode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    // The bound is tested before the byte is read, so a sequence cut off by the end of the text
    // fails here.
    const auto continuation = [&](std::size_t i) { return at + i < text.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF && continuation(1))
        return {static_cast<char32_t>((lead & 0x1F) << 6 | (byte(1) & 0x3F)), 2};
    if (lead >= 0xE0 && lead <= 0xEF && continuation(1) && continuation(2))
        return {static_cast<char32_t>((lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F)), 3};
    if (lead >= 0xF0 && lead <= 0xF4 && continuation(1) && continuation(2) && continuation(3))
        return {static_cast<char32_t>((lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                                      (byte(3) & 0x3F)),
                4};
    return {};
}

void appendEscape(std::string& out, std::uint32_t unit) {
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHexDigits[(unit >> shift) & 0xF];
}

// Lead bytes of the format controls' UTF-8 forms: any other byte is copied without decoding.
bool mayLeadFormatControl(unsigned char byte) {
    // Must cover isFormatControl: a code point added there whose lead byte is missing here would
    // never be escaped.
    return byte == 0xC2 || byte == 0xD8 || byte == 0xE1 || byte == 0xE2 || byte == 0xEF || byte == 0xF3;
}

}  // namespace

bool isFormatControl(char32_t c) {
    return c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

std::string escapeFormatControls(std::string text) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!mayLeadFormatControl(static_cast<unsigned char>(text[at])))
            continue;
        const Decoded decoded = decode(text, at);
        if (decoded.length == 0 || !isFormatControl(decoded.code))
            continue;
        if (out.empty())
            out.reserve(text.size() + 64);
        out.append(text, copied, at - copied);
        if (decoded.code > 0xFFFF) {
            const char32_t offset = decoded.code - 0x10000;
            appendEscape(out, 0xD800 + (offset >> 10));
            appendEscape(out, 0xDC00 + (offset & 0x3FF));
        } else {
            appendEscape(out, decoded.code);
        }
        // One less than the length, as the loop's own increment adds the last step.
        at += static_cast<std::size_t>(decoded.length) - 1;
        copied = at + 1;
    }
    // An escape moves copied to 2 or more, even for a control at the very start, so zero means
    // none was found.
    if (copied == 0)
        return text;
    out.append(text, copied, std::string::npos);
    return out;
}

}  // namespace platform::jsonview
