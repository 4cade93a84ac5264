/*
 * Checks that values in a JSON document can be addressed by paths such as recebimento[2].peso,
 * that those paths lead to exact places in the written text, that failed reading reports a line
 * and a column, and that two documents are compared in terms of the same paths. A value is first
 * written by writeReadableJson, and the outline is then built from the value and that text
 * together, so both must belong to the same document. The diff tests look the reported paths up in
 * outlines of the two sides, which ties the path syntax of both together.
 */
#include "platform/json/JsonOutline.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/json/JsonDiff.h"
#include "platform/json/JsonParseStop.h"
#include "platform/json/ReadableJsonWriter.h"

namespace platform::json {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The third element carries the awkward cases: a string with escaped quotes, and a member name
// with a space, which cannot follow a dot and so takes the form ["a b"] in its path.
const Json kReceptionDocument = Json::parse(R"({
  "cnpj": [{"cnpj": "12345678000190"}],
  "recebimento": [
    {"id": 1, "peso": 410.5},
    {"id": 2, "peso": 398},
    {"id": 3, "peso": 402.25, "obs": "linha \"2\"", "a b": true}
  ],
  "vazio": {},
  "nulo": null
})");

// Collects paths by rising node index, so a comparison with ElementsAre also checks that nodes are
// numbered in document order, parents before their children.
std::vector<std::string> allPaths(const JsonOutline& outline) {
    std::vector<std::string> paths;
    for (int i = 0; i < outline.size(); ++i)
        paths.push_back(outline.path(i));
    return paths;
}

TEST(JsonOutline, NamesEveryValueByItsPathInDocumentOrder) {
    const std::string text = writeReadableJson(kReceptionDocument);
    const JsonOutline outline(kReceptionDocument, text);

    EXPECT_THAT(
        allPaths(outline),
        ElementsAre("", "cnpj", "cnpj[0]", "cnpj[0].cnpj", "recebimento", "recebimento[0]",
                    "recebimento[0].id", "recebimento[0].peso", "recebimento[1]", "recebimento[1].id",
                    "recebimento[1].peso", "recebimento[2]", "recebimento[2].id", "recebimento[2].peso",
                    "recebimento[2].obs", "recebimento[2][\"a b\"]", "vazio", "nulo"));
    // A path that leads nowhere gives -1, so the index is asserted before it is handed to node().
    const int weight = outline.findPath("recebimento[2].peso");
    ASSERT_GE(weight, 0);
    EXPECT_EQ(outline.node(weight).kind, NodeKind::Number);
    EXPECT_EQ(outline.node(weight).value, "402.25");
    EXPECT_EQ(outline.node(outline.findPath("recebimento")).children.size(), 3U);
    // The value of a string node is its JSON text, with the quotes and the escapes, not the
    // decoded string.
    EXPECT_EQ(outline.node(outline.findPath("recebimento[2].obs")).value, R"("linha \"2\"")");
    // The array has three elements, so index 3 is the first one past its end.
    EXPECT_EQ(outline.findPath("recebimento[3]"), -1);
}

TEST(JsonOutline, PlacesEachValueInTheTextAndFindsTheValueAtAnOffset) {
    const std::string text = writeReadableJson(kReceptionDocument);
    const JsonOutline outline(kReceptionDocument, text);

    // Starts at 1 because node 0 is the root, which has no name and an empty path; its place is
    // checked by nodeAt(0) at the end.
    for (int i = 1; i < outline.size(); ++i) {
        const OutlineNode& node = outline.node(i);
        SCOPED_TRACE(outline.path(i));
        // The range from valueStart up to, but not including, end must hold the value without its
        // member name. A range that takes in a comma or the name makes the parse throw and the
        // test fail.
        const Json value = Json::parse(text.substr(node.valueStart, node.end - node.valueStart));
        EXPECT_EQ(value.is_object(), node.kind == NodeKind::Object);
        EXPECT_EQ(value.is_array(), node.kind == NodeKind::Array);
        // A range one digit short can still parse, 398 becoming 39, so scalars are also compared
        // with the node's own value. Both sides are parsed and dumped, which levels out
        // differences in how the same value is spelled.
        if (!value.is_structured()) {
            EXPECT_EQ(value.dump(), Json::parse(node.value).dump());
        }
        EXPECT_EQ(outline.nodeAt(node.start), i) << "the member's name belongs to its value";
        // The end offset is exclusive, so end - 1 is the last character that belongs to the value.
        EXPECT_EQ(outline.nodeAt(node.end - 1), i);
    }
    const int second = outline.findPath("recebimento[1]");
    // The slice begins at the brace, without the indentation before it. The element sits two
    // levels deep, so its closing brace is indented by four spaces and its members by six.
    EXPECT_EQ(text.substr(outline.node(second).valueStart,
                          outline.node(second).end - outline.node(second).valueStart),
              "{\r\n      \"id\":2,\r\n      \"peso\":398\r\n    }");
    // Between two elements (the comma and the line end) is the array's own text.
    EXPECT_EQ(outline.nodeAt(outline.node(second).end), outline.findPath("recebimento"));
    // Offset 0 is the opening brace of the document, which belongs to the root itself.
    EXPECT_EQ(outline.nodeAt(0), 0);
}

TEST(JsonParseStop, SaysWhereReadingStopped) {
    struct Case {
        std::string text;
        int line;
        int column;
        // A case that leaves this out accepts whatever wording the detail has, since finding an
        // empty string succeeds at position 0.
        std::string says = {};
    };
    // Lines and columns count from 1. In {"a":[1,2,} the stray brace is the 11th character, hence
    // column 11; an overflowing number is reported at its first character, and text that ends too
    // early one place past its end. Texts with a NUL are built with an explicit length, as the
    // plain constructor would stop at the NUL. In the last case the wrong brace comes before the
    // NUL, so the brace is what gets reported.
    const Case cases[] = {
        {"<html>\r\n<body>Erro 502</body>", 1, 1},
        {"{\r\n  \"a\":1,\r\n  \"b\":\r\n", 4, 1},
        {"{\"a\":[1,2,}", 1, 11},
        {"{\"a\":1}\n  x", 2, 3},
        {"{\r\n  \"peso\":1e400\r\n}", 2, 10, "number overflow parsing '1e400'"},
        {"[1,-2.5E+999]", 1, 4, "overflow"},
        {std::string("[1]\0[2]", 7), 1, 4, "NUL"},
        {std::string("[\"a\0b\"]", 7), 1, 4, "NUL"},
        {std::string("[1,\0", 4), 1, 4, "NUL"},
        {std::string("[1,}\0", 5), 1, 4, "unexpected '}'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ReadDocument read = readJsonDocument(c.text);
        // Both are assertions because the checks below dereference the stop.
        ASSERT_FALSE(read.value);
        ASSERT_TRUE(read.stop);
        EXPECT_EQ(read.stop->line, c.line);
        EXPECT_EQ(read.stop->column, c.column);
        EXPECT_FALSE(read.stop->detail.empty());
        // The detail is meant for people, so the JSON library's bracketed exception prefix must
        // not be left in it.
        EXPECT_EQ(read.stop->detail.find("[json.exception"), std::string::npos);
        EXPECT_NE(read.stop->detail.find(c.says), std::string::npos) << read.stop->detail;
    }
    EXPECT_TRUE(readJsonDocument("{\"a\":[1,2]}").value);
    // The text is well formed, but 600 nested arrays go past the nesting limit, and the message
    // has to name that limit.
    const ReadDocument deep = readJsonDocument(std::string(600, '[') + std::string(600, ']'));
    ASSERT_TRUE(deep.stop);
    EXPECT_NE(deep.stop->detail.find("512"), std::string::npos);
}

TEST(JsonDiff, PathsOfChangedAddedAndRemovedValues) {
    // Works on a copy, so the original stays available as the side to compare against.
    Json after = kReceptionDocument;
    after["recebimento"][0]["peso"] = 411;
    after["recebimento"][2]["obs"] = "outra";
    after["recebimento"].push_back({{"id", 4}});
    after["recebimento"].push_back({{"id", 5}});
    // Removes a member inside an element that stays, so the removal is reported at
    // recebimento[1].peso and not at the element.
    after["recebimento"][1].erase("peso");
    // Emptying the array is reported as the removal of cnpj[0] alone: the array that remains is
    // not called changed, and the members inside the removed element are not listed.
    after["cnpj"] = Json::array();
    // The slash keeps this name from following a dot, so its path is quoted, and at the top level
    // it starts directly with the bracket.
    after["novo/membro"] = 1;

    const std::vector<JsonChange> changes = diffJson(kReceptionDocument, after);

    std::vector<std::string> described;
    for (const JsonChange& c : changes)
        described.push_back(std::string(c.kind == ChangeKind::Changed ? "~"
                                        : c.kind == ChangeKind::Added ? "+"
                                                                      : "-") +
                            c.path);
    // Compared without regard to order, so the test does not fix the order in which diffJson
    // visits members. The two appended objects show up as one entry each, without entries for
    // their id members.
    EXPECT_THAT(described,
                testing::UnorderedElementsAre("-cnpj[0]", "~recebimento[0].peso", "-recebimento[1].peso",
                                              "~recebimento[2].obs", "+recebimento[3]", "+recebimento[4]",
                                              "+[\"novo/membro\"]"));
    EXPECT_EQ(diffSummary(changes), "2 alterados, 3 incluídos, 2 removidos");
    // Every path names a value of the side it belongs to.
    const std::string before = writeReadableJson(kReceptionDocument), current = writeReadableJson(after);
    const JsonOutline beforeOutline(kReceptionDocument, before), currentOutline(after, current);
    // An added value exists only in the later document, while changed and removed ones are looked
    // up in the earlier one, where they must exist.
    for (const JsonChange& c : changes)
        EXPECT_GE((c.kind == ChangeKind::Added ? currentOutline : beforeOutline).findPath(c.path), 0)
            << c.path;
}

TEST(JsonDiff, SummaryCountsInTheSingularAndThePlural) {
    EXPECT_THAT(diffJson(kReceptionDocument, kReceptionDocument), IsEmpty());
    // Zero takes the plural, as in Portuguese counts of this form; the singular is kept for
    // exactly one.
    EXPECT_EQ(diffSummary({}), "0 alterados, 0 incluídos, 0 removidos");
    EXPECT_EQ(diffSummary({{ChangeKind::Changed, "a"}, {ChangeKind::Changed, "b"}, {ChangeKind::Added, "c"}}),
              "2 alterados, 1 incluído, 0 removidos");
    EXPECT_EQ(diffSummary({{ChangeKind::Removed, "a"}}), "0 alterados, 0 incluídos, 1 removido");
}

}  // namespace
}  // namespace platform::json
