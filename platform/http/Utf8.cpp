#include "platform/http/Utf8.h"

#include <cstddef>

namespace platform::http {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

struct SequenceShape {
    std::size_t length;  // 0: the byte cannot start a sequence
    // Allowed range of the second byte; the later ones are always 80..BF.
    unsigned char secondLow;
    unsigned char secondHigh;
};

// Well-formed byte sequences by their first byte (Unicode Table 3-7), NUL excluded: C strings and text
// columns end at it.
SequenceShape shapeOf(unsigned char lead) {
    if (lead == 0) {
        return {0, 0, 0};
    }
    if (lead < 0x80) {
        return {1, 0, 0};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (lead == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    if (lead == 0xED) {
        return {3, 0x80, 0x9F};
    }
    if (lead >= 0xE1 && lead <= 0xEF) {
        return {3, 0x80, 0xBF};
    }
    if (lead == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return {4, 0x80, 0xBF};
    }
    if (lead == 0xF4) {
        return {4, 0x80, 0x8F};
    }
    return {0, 0, 0};
}

struct Sequence {
    std::size_t length;
    bool wellFormed;  // when false, length covers the maximal subpart to replace (at least one byte)
};

Sequence measureSequence(std::string_view bytes) {
    const SequenceShape shape = shapeOf(static_cast<unsigned char>(bytes[0]));
    if (shape.length == 0) {
        return {1, false};
    }
    std::size_t i = 1;
    for (; i < shape.length && i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const unsigned char low = i == 1 ? shape.secondLow : 0x80;
        const unsigned char high = i == 1 ? shape.secondHigh : 0xBF;
        if (byte < low || byte > high) {
            return {i, false};
        }
    }
    return {i, i == shape.length};
}

}  // namespace

std::string toValidUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const Sequence sequence = measureSequence(bytes);
        text.append(sequence.wellFormed ? bytes.substr(0, sequence.length) : kReplacementCharacter);
        bytes.remove_prefix(sequence.length);
    }
    return text;
}

}  // namespace platform::http
