#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/json/Json.h"
#include "platform/jsonview/JsonDocumentView.h"

namespace platform::jsonview {
namespace {

class JsonViewMarksAndDepth : public ::testing::Test {
  protected:
    // Inside a window, as the console shows it.
    JsonViewMarksAndDepth() {
        window.resize(800, 500);
        view.resize(800, 500);
        window.show();
        QCoreApplication::processEvents();
    }

    // The lines that carry a mark, as the user sees them painted.
    std::set<int> markedLines() const {
        std::set<int> lines;
        for (int line = 0; line < view.editor()->lines(); ++line)
            if (view.editor()->markersAtLine(line) != 0)
                lines.insert(line);
        return lines;
    }

    QWidget window;
    JsonDocumentView& view = *new JsonDocumentView(&window);
};

// A changed value most often sits on one line of its own: that line is painted, and a value over
// several lines is painted on each of them, and nothing else.
TEST_F(JsonViewMarksAndDepth, AMarkedValuePaintsExactlyTheLinesItTakes) {
    view.setDocument(R"({"peso":410.5,"lote":{"id":4000,"curral":"B"},"obs":null})");
    ASSERT_TRUE(view.isJson());
    const auto& outline = *view.outline();
    const int weight = outline.findPath("peso");
    const int lot = outline.findPath("lote");
    const int note = outline.findPath("obs");
    ASSERT_GE(weight, 0);
    ASSERT_GE(lot, 0);

    view.markNodes({weight}, QColor(255, 236, 150));
    EXPECT_EQ(markedLines(), (std::set<int>{view.lineOfNode(weight)}));

    view.markNodes({lot, note}, QColor(200, 240, 200));
    std::set<int> expected{view.lineOfNode(weight), view.lineOfNode(note)};
    for (int line = view.lineOfNode(lot); line <= view.lineOfNode(lot) + 3; ++line)
        expected.insert(line);
    EXPECT_EQ(markedLines(), expected) << view.shownText();
}

std::string nestedArrays(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}
// depth objects, each the member "n" of the one around it; the innermost empty, or holding a plain value.
std::string nestedObjects(int depth, const std::string& innermost = "") {
    std::string text;
    for (int i = 1; i < depth; ++i)
        text += "{\"n\":";
    text += innermost.empty() ? "{}" : "{\"n\":" + innermost + "}";
    return text + std::string(depth - 1, '}');
}

// A document nested as deep as the limit is shown as JSON; one level more is shown as text, with the
// reason.
TEST_F(JsonViewMarksAndDepth, ADocumentNestedToTheLimitIsShownAndOneLevelMoreIsRefused) {
    const struct {
        std::string text;
        bool json;
    } cases[] = {
        {nestedArrays(json::kMaxJsonDepth), true},
        {nestedObjects(json::kMaxJsonDepth), true},
        {nestedObjects(json::kMaxJsonDepth, "1"), true},
        {"[" + nestedObjects(json::kMaxJsonDepth - 1, "\"peso\"") + "]", true},
        {"{\"a\":" + nestedArrays(json::kMaxJsonDepth - 1) + "}", true},
        {nestedArrays(json::kMaxJsonDepth + 1), false},
        {nestedObjects(json::kMaxJsonDepth + 1), false},
        {nestedObjects(json::kMaxJsonDepth + 1, "1"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 12) + " " + std::to_string(c.text.size()));
        view.setDocument(c.text);
        EXPECT_EQ(view.isJson(), c.json) << view.message().toStdString();
        if (c.json) {
            EXPECT_TRUE(view.message().isEmpty());
            EXPECT_EQ(json::Json::parse(view.shownText()), json::Json::parse(c.text));
        } else {
            EXPECT_TRUE(view.message().contains(QString::number(json::kMaxJsonDepth)))
                << view.message().toStdString();
        }
    }
}

}  // namespace
}  // namespace platform::jsonview
