/*
 * Covers the throwing readers: parseJson, which returns a whole value, and parseJsonMembers, which
 * keeps just the named top-level members. The same bad texts are given to both, since leaving
 * members out must not make the second one more lenient about syntax or nesting. Texts produced by
 * writeReadableJson must read back as the value they came from.
 */
#include "platform/json/Json.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/json/ReadableJsonWriter.h"

namespace platform::json {
namespace {

TEST(ParseJson, KeepsMemberOrderOfTheText) {
    const Json answer = parseJson(R"({"status":"OK","result":1})");

    ASSERT_TRUE(answer.is_object());
    // Sorted by name, "result" would come first, so finding "status" at the front shows that the
    // order of the text is kept.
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
    // Several of these hold a good "result" before the fault, so a reader that stopped once it had
    // the member would wrongly accept them. Texts with a NUL are given their length, 10, 25 and 2
    // bytes, so that the NUL and what follows it are part of the string.
    for (const std::string& text : std::initializer_list<std::string>{
             "", "   ", "{", "[1,]", "{'result':1}", "{\"result\":1} x", "Erro", "{\"result\":1e400}",
             "[-1e999]", std::string("{\"a\":\"b\0\"}", 10),
             std::string("{\"result\":1}\0{\"result\":0}", 25), std::string("7\0", 2)}) {
        EXPECT_THROW(parseJson(text), JsonError) << text;
        EXPECT_THROW(parseJsonMembers(text, {"result"}), JsonError) << text;
    }
}

// The enclosing object is a level of its own: nested("status", 2) gives {"status":[[]]}, which is
// three levels deep.
std::string nested(const std::string& member, int depth) {
    return "{\"" + member + "\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST(ParseJson, RefusesValuesNestedPastTheLimitInsteadOfCrashing) {
    // With the object, this comes to exactly kMaxJsonDepth levels, the deepest that is accepted.
    EXPECT_NO_THROW(parseJson(nested("status", kMaxJsonDepth - 1)));
    EXPECT_THROW(parseJson(nested("status", kMaxJsonDepth + 1)), JsonError);
    EXPECT_THROW(parseJson(nested("status", 60'000)), JsonError);
    // The deep member is not among the names to keep, yet it still has to be read through, so the
    // limit applies to it as well.
    EXPECT_THROW(parseJsonMembers(nested("outro", 60'000), {"result", "status"}), JsonError);
}

TEST(ParseJsonMembers, KeepsOnlyTheNamedMembersOfAnObject) {
    const std::string bulky = R"({"lotes":[{"id":1},{"id":2}],"status":{"ok":[1,2]},"result":1,"x":"y"})";

    // The members come back in the order of the text, not of the list of names, and a kept member
    // keeps everything inside it.
    EXPECT_EQ(parseJsonMembers(bulky, {"result", "status"}),
              Json::parse(R"({"status":{"ok":[1,2]},"result":1})"));
    // Names are matched against the top-level object alone. A top-level array comes back empty,
    // even though its element has a "result", and a scalar comes back as it is.
    EXPECT_EQ(parseJsonMembers(R"([{"result":1}])", {"result"}), Json::array());
    EXPECT_EQ(parseJsonMembers("7", {"result"}), 7);
    // The fault lies in a member that would be dropped, after the wanted one has been read, and
    // must still be reported.
    EXPECT_THROW(parseJsonMembers(R"({"result":1,"lixo":[1,}")", {"result"}), JsonError);
}

}  // namespace
}  // namespace platform::json
