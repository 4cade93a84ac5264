/*
 * Checks that parsing keeps the members in text order, undoes what the readable writer produced,
 * and throws JsonError unless the text is exactly one JSON value.
 */
#include "platform/json/Json.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/json/ReadableJsonWriter.h"

namespace platform {
namespace {

TEST(ParseJson, KeepsMemberOrderOfTheText) {
    const Json answer = parseJson(R"({"status":"OK","result":1})");

    ASSERT_TRUE(answer.is_object());
    // A parser that sorted its keys would put "result" first.
    EXPECT_EQ(answer.begin().key(), "status");
    EXPECT_EQ(answer["result"], 1);
}

TEST(ParseJson, ReadsBackWhatTheWriterWrote) {
    const Json document = {{"texto", "aspas \" barra / invertida \\ \b\t\n\f\r \x01 ação"},
                           {"numeros", Json::array({0, -17, 2.5, 1e20, 0.0001})},
                           {"vazios", Json::array({Json::object(), Json::array()})},
                           {"aninhado", {{"nulo", nullptr}, {"verdade", true}}}};

    EXPECT_EQ(parseJson(writeReadableJson(document)), document);
}

TEST(ParseJson, RejectsTextThatIsNotOneJsonValue) {
    // Covers empty and blank text, unfinished or non-standard syntax, and a valid value with text
    // after it.
    for (const std::string text : {"", "   ", "{", "[1,]", "{'result':1}", "{\"result\":1} x", "Erro"}) {
        EXPECT_THROW(parseJson(text), JsonError) << text;
    }
}

}  // namespace
}  // namespace platform
