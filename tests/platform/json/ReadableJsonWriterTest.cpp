/*
 * Fixes the exact text that writeReadableJson produces: layout, escapes, number format and the
 * values it refuses. Small values run through one parameterised comparison, fractions are compared
 * with snprintf over a large repeatable sample, and whole documents are compared with text spelled
 * out here. The nesting tests also run the readers, because writer and readers must agree on the
 * deepest value they handle. A change to the writer's format will therefore show up here as an
 * exact text difference.
 */
#include "platform/json/ReadableJsonWriter.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/json/Json.h"
#include "platform/json/JsonParseStop.h"

namespace platform::json {
namespace {

// Golden texts are written with plain line feeds for readability; the layout ends lines with CR LF.
std::string withCrLf(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

// Two spaces are added per level, no space follows the colon, and each element takes a line of its
// own. Empty objects and arrays stay on one line as {} and [], wherever they occur.
TEST(ReadableJsonWriter, LaysOutNestedDocument) {
    Json document = Json::object();
    document["cnpj"] = Json::array({Json{{"cnpj", "12345678000190"}}});
    document["lote"] = Json{{"id_lote_abate", 42},
                            {"encerrado", true},
                            {"observacao", nullptr},
                            {"curral", Json::object()},
                            {"peso", 251.75}};
    document["carcaca_pesagem"] = Json::array();
    document["matriz"] = Json::array({Json::array({1, 2.5}), Json::array(), Json::object(), "fim"});

    EXPECT_EQ(writeReadableJson(document), withCrLf(R"({
  "cnpj":[
    {
      "cnpj":"12345678000190"
    }
  ],
  "lote":{
    "id_lote_abate":42,
    "encerrado":true,
    "observacao":null,
    "curral":{},
    "peso":251.75
  },
  "carcaca_pesagem":[],
  "matriz":[
    [
      1,
      2.5
    ],
    [],
    {},
    "fim"
  ]
})"));
}

// The names are inserted against alphabetical order, so sorting them would fail the comparison.
TEST(ReadableJsonWriter, KeepsMembersInInsertionOrder) {
    Json document = Json::object();
    document["zeta"] = 1;
    document["alfa"] = 2;

    EXPECT_EQ(writeReadableJson(document), "{\r\n  \"zeta\":1,\r\n  \"alfa\":2\r\n}");
}

struct TextCase {
    Json value;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase. It makes a parameter appear as compact JSON in test output.
void PrintTo(const TextCase& textCase, std::ostream* out) {
    *out << textCase.value.dump();
}

class ReadableJsonScalar : public testing::TestWithParam<TextCase> {};

TEST_P(ReadableJsonScalar, IsWrittenAsExpected) {
    EXPECT_EQ(writeReadableJson(GetParam().value), GetParam().expected);
}

// Scalars and empty containers are also documents on their own, written without a line end after
// them.
INSTANTIATE_TEST_SUITE_P(TopLevel, ReadableJsonScalar,
                         testing::Values(TextCase{Json::object(), "{}"}, TextCase{Json::array(), "[]"},
                                         TextCase{nullptr, "null"}, TextCase{false, "false"},
                                         TextCase{"texto", "\"texto\""}));

// A slash is escaped as \/, and control characters without a short form use four hex digits, while
// 0x7f and UTF-8 letters pass through unchanged. The NUL case is built with a length of 4, since a
// plain literal would end before it.
INSTANTIATE_TEST_SUITE_P(
    Escapes, ReadableJsonScalar,
    testing::Values(TextCase{"aspas \" aqui", R"("aspas \" aqui")"},
                    TextCase{"barra \\ invertida", R"("barra \\ invertida")"},
                    TextCase{"2024/03/25", R"("2024\/03\/25")"}, TextCase{"\b\t\n\f\r", R"("\b\t\n\f\r")"},
                    TextCase{std::string("nul\0", 4), R"("nul\u0000")"},
                    TextCase{"\x01\x1b\x1f", R"("\u0001\u001b\u001f")"}, TextCase{"\x7f", "\"\x7f\""},
                    TextCase{"Integração não informada", "\"Integração não informada\""}));

INSTANTIATE_TEST_SUITE_P(
    Numbers, ReadableJsonScalar,
    testing::Values(TextCase{0, "0"}, TextCase{-17, "-17"}, TextCase{123456, "123456"}, TextCase{1.0, "1"},
                    TextCase{100.0, "100"}, TextCase{-0.0, "0"}, TextCase{2.5, "2.5"},
                    TextCase{-0.125, "-0.125"}, TextCase{0.1 + 0.2, "0.3"},
                    TextCase{1.0 / 3.0, "0.333333333333333"}, TextCase{2.0 / 3.0 * 1000, "666.666666666667"},
                    TextCase{123456789012345.0, "123456789012345"},
                    TextCase{999999999999999, "999999999999999"}, TextCase{1e15, "1e+15"},
                    TextCase{-1e15, "-1e+15"}, TextCase{1e20, "1e+20"},
                    TextCase{std::int64_t{1234567890123456789}, "1.23456789012346e+18"},
                    TextCase{std::numeric_limits<std::uint64_t>::max(), "1.84467440737096e+19"},
                    TextCase{0.0001, "0.0001"}, TextCase{0.00001, "1e-05"}, TextCase{1.5e-7, "1.5e-07"}));

// Fractions are written as printf's "%.15g" writes them, whatever the route to the digits: numbers
// whose shortest form has more than 15 digits, ties at the 16th, carries into a new digit, and
// numbers drawn from every magnitude.
TEST(ReadableJsonWriter, WritesFractionsAsPrintfWithFifteenDigits) {
    // Two rounding examples from the list: 0.99999999999999989 has seventeen digits and rounds up
    // through all its nines to 1, and 1e15 + 0.5 is not whole, so it takes the fraction route and
    // comes out as 1e+15.
    std::vector<double> numbers = {0.1 + 0.2,
                                   118.5 + 3 * 0.35,
                                   0.30000000000000004,
                                   9.9999999999999995,
                                   0.99999999999999989,
                                   1.0000000000000002,
                                   1.234567890123455,
                                   2.0000000000000004e-5,
                                   99999.999999999985,
                                   1.5e300,
                                   4.9406564584124654e-324,
                                   2.2250738585072014e-308,
                                   -123.456,
                                   1e15 + 0.5,
                                   5e-5};
    // The seed is fixed and the standard defines this generator's sequence, so a failing number
    // turns up again on the next run.
    std::mt19937_64 random(20240325);
    for (int i = 0; i < 100'000; ++i) {
        // Reinterpreting 64 random bits spreads the exponents evenly, which drawing from a numeric
        // range would not do. Bit patterns that mean NaN or infinity are dropped, as the writer
        // refuses them.
        const double number = std::bit_cast<double>(random());
        if (std::isfinite(number)) {
            numbers.push_back(number);
        }
        // These two draws add ordinary decimals, which random bit patterns hardly ever produce:
        // sums in steps of 0.35 and numbers with up to six decimals.
        numbers.push_back(118.5 + static_cast<double>(random() % 100'000) * 0.35);
        numbers.push_back(static_cast<double>(random() % 1'000'000'000) / 1e6);
    }
    for (const double number : numbers) {
        // Whole numbers from 1e15 up are not skipped, so 1.5e300 is still compared.
        if (std::trunc(number) == number && std::fabs(number) < 1e15) {
            continue;  // whole numbers take the integer form
        }
        char expected[40];
        std::snprintf(expected, sizeof expected, "%.15g", number);
        // An assertion stops at the first mismatch instead of reporting thousands, and the
        // hexadecimal form shows the exact double, which fifteen decimal digits cannot.
        ASSERT_EQ(writeReadableJson(Json(number)), expected) << std::hexfloat << number;
    }
}

// Names go through the same escaping as string values, the slash included.
TEST(ReadableJsonWriter, EscapesMemberNames) {
    EXPECT_EQ(writeReadableJson(Json{{"a/b", 1}}), "{\r\n  \"a\\/b\":1\r\n}");
}

TEST(ReadableJsonWriter, RefusesNumbersJsonCannotHold) {
    // JSON has no spelling for these numbers, so the writer throws rather than produce text that
    // the readers would refuse.
    for (const double number :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(writeReadableJson(Json{{"peso", number}}), JsonError) << number;
    }
}

TEST(ReadableJsonWriter, RefusesValuesNestedPastTheLimitInsteadOfCrashing) {
    // Built from the inside outwards, moving the value so far into a new outer array. Moving
    // avoids copying the whole nest at each of the 100,000 steps, and parsing could not supply
    // such a value because the readers refuse it.
    Json deep = Json::array();
    for (int level = 0; level < 100'000; ++level) {
        Json outer = Json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    Json answer = Json::object();
    answer["status"] = std::move(deep);

    EXPECT_THROW(writeReadableJson(answer), JsonError);
}

// The writer counts levels as the readers do: what they read at the limit is written, one level
// more is refused by all three, whether the innermost value is a number or an empty array.
TEST(ReadableJsonWriter, WritesValuesNestedUpToTheLimitTheReadersAccept) {
    // Wraps the innermost value in the given number of arrays: nested(2, 1) is [[1]].
    const auto nested = [](int levels, Json innermost) {
        for (int level = 0; level < levels; ++level) {
            innermost = Json::array({std::move(innermost)});
        }
        return innermost;
    };
    // One array short of the limit, the number stands at level kMaxJsonDepth - 1 and is indented
    // by two spaces for each of those levels.
    const std::string text = writeReadableJson(nested(kMaxJsonDepth - 1, 1));
    EXPECT_NE(text.find("\r\n" + std::string(2 * (kMaxJsonDepth - 1), ' ') + "1\r\n"), std::string::npos)
        << "the innermost value on its own line, indented to its level";
    // A number adds no level but an empty array does. So kMaxJsonDepth arrays around 1 and
    // kMaxJsonDepth - 1 arrays around [] are equally deep and both accepted, and one more array
    // tips either over the limit.
    for (const auto& [levels, innermost, atTheLimit] :
         {std::tuple{kMaxJsonDepth, Json(1), true}, std::tuple{kMaxJsonDepth - 1, Json::array(), true},
          std::tuple{kMaxJsonDepth + 1, Json(1), false}, std::tuple{kMaxJsonDepth, Json::array(), false}}) {
        const Json value = nested(levels, innermost);
        // The text for the readers comes from dump(), because the writer being tested refuses the
        // values past the limit and could not supply it.
        const std::string compact = value.dump();
        SCOPED_TRACE(std::to_string(levels) + " arrays around " + innermost.dump());
        EXPECT_EQ(readJsonDocument(compact).value.has_value(), atTheLimit);
        if (atTheLimit) {
            EXPECT_EQ(parseJson(writeReadableJson(value)), value);
        } else {
            EXPECT_THROW(parseJson(compact), JsonError);
            EXPECT_THROW(writeReadableJson(value), JsonError);
        }
    }
}

// A document larger than its estimated size (an array whose first elements are small) is written
// whole: the text grows where the estimate fell short.
TEST(ReadableJsonWriter, WritesDocumentsLargerThanTheirFirstElementsSuggest) {
    // Eight short elements come first, at 6 characters a line, followed by a thousand of 1007
    // characters each, so a size guessed from the start falls short by far.
    Json elements = Json::array();
    for (int i = 0; i < 8; ++i) {
        elements.push_back(1);
    }
    std::string expected = "[";
    for (int i = 0; i < 8; ++i) {
        expected += "\r\n  1,";
    }
    for (int i = 0; i < 1000; ++i) {
        // The letter changes from element to element, so a block written twice, lost or out of
        // place changes the text.
        const std::string text(1000, static_cast<char>('a' + i % 26));
        elements.push_back(text);
        expected += "\r\n  \"" + text + "\",";
    }
    elements.push_back("\x01\"");
    expected += "\r\n  \"\\u0001\\\"\"\r\n]";
    EXPECT_EQ(writeReadableJson(elements), expected);
}

}  // namespace
}  // namespace platform::json
