/*
 * Checks toValidUtf8 through pairs of input bytes and expected text, all run by one parameterised
 * test. One group must come back unchanged; in the other each broken stretch must turn into U+FFFD
 * while the text around it stays.
 */
#include "platform/http/Utf8.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace platform::http {
namespace {

constexpr const char* kFffd = "\xEF\xBF\xBD";

struct Utf8Case {
    std::string bytes;
    std::string expected;
};

// PrintToString quotes the input and escapes unprintable bytes, so that broken input stays legible
// in a failure message.
void PrintTo(const Utf8Case& utf8Case, std::ostream* out) {
    *out << testing::PrintToString(utf8Case.bytes);
}

class ToValidUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(ToValidUtf8, ReplacesEachMaximalIllFormedSubsequence) {
    EXPECT_EQ(toValidUtf8(GetParam().bytes), GetParam().expected);
}

// The last four bytes encode U+10FFFF, the highest code point, and must still pass.
INSTANTIATE_TEST_SUITE_P(WellFormed, ToValidUtf8,
                         testing::Values(Utf8Case{"", ""}, Utf8Case{"{\"result\":1}", "{\"result\":1}"},
                                         Utf8Case{"Integração € \xF0\x9D\x84\x9E \xF4\x8F\xBF\xBF",
                                                  "Integração € \xF0\x9D\x84\x9E \xF4\x8F\xBF\xBF"}));

// A cut-off but valid beginning counts as one error, so E2 82 gives one U+FFFD, while in C0 AF no
// byte can begin or continue a sequence and each gives its own. In the last case F1 80 80, E1 80
// and C2 give three before the b. The literal before "A" is split because A is a hex digit and
// would otherwise join the escape.
INSTANTIATE_TEST_SUITE_P(
    IllFormed, ToValidUtf8,
    testing::Values(
        Utf8Case{"Integra\xE7\xE3o", std::string("Integra") + kFffd + kFffd + "o"},  // Latin-1
        Utf8Case{std::string("n\0l\0", 4),
                 std::string("n") + kFffd + "l" + kFffd},  // text columns take no NUL
        Utf8Case{"\x80", kFffd}, Utf8Case{"\xFF\xFE", std::string(kFffd) + kFffd},
        Utf8Case{"\xE2\x82", kFffd},  // cut short at the end
        Utf8Case{"\xE2\x82"
                 "A",
                 std::string(kFffd) + "A"},                                        // cut short before ASCII
        Utf8Case{"\xC0\xAF", std::string(kFffd) + kFffd},                          // overlong
        Utf8Case{"\xE0\x80\x80", std::string(kFffd) + kFffd + kFffd},              // overlong
        Utf8Case{"\xED\xA0\x80", std::string(kFffd) + kFffd + kFffd},              // surrogate
        Utf8Case{"\xF4\x90\x80\x80", std::string(kFffd) + kFffd + kFffd + kFffd},  // above U+10FFFF
        // The example of the Unicode standard on substituting maximal subparts.
        Utf8Case{"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
                 std::string("a") + kFffd + kFffd + kFffd + "b" + kFffd + "c" + kFffd + kFffd + "d"}));

}  // namespace
}  // namespace platform::http
