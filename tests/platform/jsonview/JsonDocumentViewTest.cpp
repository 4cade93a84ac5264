/*
 * Drives the JSON document window as a user would, with its editor, value tree, find bar and
 * context menu, and checks that they stay in step. A document goes in through setDocument; the
 * outline built for it links editor offsets to tree rows, so a selection on one side can be
 * followed on the other. Later tests cover text that differs from the document, where invisible
 * characters are shown as escapes or long lines are cut, and where offsets must be translated
 * between the two. Changes that reach the tree by way of the editor arrive through Qt events, so
 * tests run the event loop before reading them.
 */
#include "platform/jsonview/JsonDocumentView.h"

#include <Qsci/qscilexerjson.h>
#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/json/ReadableJsonWriter.h"
#include "platform/jsonview/FormatControls.h"
#include "platform/jsonview/ShortenedLines.h"
#include "platform/ui/Screen.h"

namespace platform::jsonview {
namespace {

using Sci = QsciScintillaBase;

// Kept on one line, so the readable layout shown in the editor necessarily differs from the text
// that was given.
const std::string kReceptionDocument =
    R"({"cnpj":[{"cnpj":"12345678000190"}],"recebimento":[{"id":1,"peso":410.5,"ativo":true},)"
    R"({"id":2,"peso":398,"obs":null},{"id":3,"peso":402.25,"obs":"pesagem \"manual\""}],"curral":{}})";

// Gives each test a fresh view that is already on screen, since visibility, focus and the
// colouring of shown lines depend on it.
class JsonDocumentViewTest : public ::testing::Test {
  protected:
    JsonDocumentViewTest() {
        view.resize(1000, 560);
        view.show();
        settle();
    }

    // Sends a raw Scintilla message to the editor. Scintilla counts positions in bytes, as the
    // outline's offsets do, so the two can be compared directly.
    long send(unsigned int message, unsigned long w = 0, long l = 0) const {
        return view.editor()->SendScintilla(message, w, l);
    }
    // Delivers what is queued, then whatever is still pending. Call it after moving the editor's
    // cursor and before looking at the tree.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    std::string selectedText() const { return view.editor()->selectedText().toStdString(); }
    // Goes from the tree's current row to its node and from there to the path, so it needs a valid
    // JSON document in the view.
    std::string currentTreePath() const {
        return view.outline()->path(JsonTreeModel::nodeOf(view.tree()->currentIndex()));
    }
    // Saves a picture for people to look at; nothing compares it. Grabbing also makes the view
    // paint, which the large-document test relies on for its colours.
    void screenshot(const QString& name) {
        settle();
        QDir().mkpath(SCREENSHOT_DIR);
        view.grab().save(QDir(SCREENSHOT_DIR).filePath(name + ".png"));
    }

    JsonDocumentView view{nullptr};
};

TEST_F(JsonDocumentViewTest, ShowsTheReadableLayoutFoldedPerObjectAndArrayWithTheTreeInStep) {
    view.setDocument(kReceptionDocument);

    ASSERT_TRUE(view.isJson());
    EXPECT_EQ(view.documentText(), kReceptionDocument) << "the document as given is kept";
    EXPECT_EQ(view.shownText(), json::writeReadableJson(json::Json::parse(kReceptionDocument)));
    EXPECT_EQ(view.editor()->text().toStdString(), view.shownText());
    EXPECT_TRUE(view.message().isEmpty());
    EXPECT_TRUE(dynamic_cast<QsciLexerJSON*>(view.editor()->lexer()));
    EXPECT_EQ(view.editor()->marginType(0), QsciScintilla::NumberMargin);

    // Each object and array folds on its own line.
    send(Sci::SCI_COLOURISE, 0, -1);
    const json::JsonOutline& outline = *view.outline();
    const int reception = outline.findPath("recebimento");
    const int second = outline.findPath("recebimento[1]");
    // The fold level packs several things into one number, so the header flag has to be masked out
    // to learn whether a line can be folded.
    for (const int node : {0, reception, second})
        EXPECT_NE(send(Sci::SCI_GETFOLDLEVEL, view.lineOfNode(node)) & Sci::SC_FOLDLEVELHEADERFLAG, 0)
            << outline.path(node);
    view.editor()->foldLine(view.lineOfNode(second));
    EXPECT_TRUE(view.lineFolded(view.lineOfNode(second)));
    // Folding hides the lines below the header, starting with the next one, while the sibling
    // element after it stays visible.
    EXPECT_EQ(send(Sci::SCI_GETLINEVISIBLE, view.lineOfNode(second) + 1), 0);
    EXPECT_EQ(send(Sci::SCI_GETLINEVISIBLE, view.lineOfNode(outline.findPath("recebimento[2]"))), 1);

    // The tree: name, kind, value and children of each value.
    const JsonTreeModel& model = *static_cast<JsonTreeModel*>(view.tree()->model());
    // A row is reached through its node index, and its columns through siblings of that one model
    // index.
    const QModelIndex weight = model.indexOfNode(outline.findPath("recebimento[2].peso"));
    EXPECT_EQ(weight.siblingAtColumn(JsonTreeModel::Name).data().toString(), "peso");
    EXPECT_EQ(weight.siblingAtColumn(JsonTreeModel::Kind).data().toString(), "número");
    EXPECT_EQ(weight.siblingAtColumn(JsonTreeModel::Value).data().toString(), "402.25");
    EXPECT_EQ(model.indexOfNode(reception).siblingAtColumn(JsonTreeModel::Children).data().toInt(), 3);
    // An array element has no name, so its position in brackets stands in the name column.
    EXPECT_EQ(model.indexOfNode(second).siblingAtColumn(JsonTreeModel::Name).data().toString(), "[1]");

    // Tree to text: the value's text is selected and shown, folded or not.
    view.tree()->setCurrentIndex(model.indexOfNode(outline.findPath("recebimento[1].peso")));
    // The selection runs from the member's name to the end of its value, not just over the value.
    EXPECT_EQ(selectedText(), "\"peso\":398");
    EXPECT_FALSE(view.lineFolded(view.lineOfNode(second))) << "the fold opens to show the value";
    view.tree()->setCurrentIndex(weight);
    EXPECT_EQ(selectedText(), "\"peso\":402.25");

    // Text to tree: the row of the value under the cursor becomes current.
    const json::OutlineNode& obs = outline.node(outline.findPath("recebimento[2].obs"));
    // Three bytes into the string, showing that a cursor anywhere inside a value counts, not just
    // one at its start.
    send(Sci::SCI_GOTOPOS, obs.valueStart + 3);
    settle();
    EXPECT_EQ(currentTreePath(), "recebimento[2].obs");
    // This is the element's opening brace, which belongs to the element and not to the member
    // inside it.
    send(Sci::SCI_GOTOPOS, outline.node(outline.findPath("cnpj[0]")).valueStart);
    settle();
    EXPECT_EQ(currentTreePath(), "cnpj[0]");

    view.treeButton()->click();
    EXPECT_FALSE(view.treeVisible());
    view.treeButton()->click();
    EXPECT_TRUE(view.treeVisible());
}

TEST_F(JsonDocumentViewTest, ColoursOnlyWhatIsShownSoThatALargeDocumentOpensAtOnce) {
    // Five thousand records make a text in which colouring everything is clearly different from
    // colouring one screen.
    json::Json weighings = json::Json::array();
    for (int i = 0; i < 5000; ++i)
        weighings.push_back({{"id_carcaca_pesagem", 7000000 + i}, {"peso1", 120.25 + i}, {"origem", "B"}});
    view.setDocument(json::Json{{"carcaca_pesagem", weighings}}.dump());
    screenshot("json_view_large");

    const long length = send(Sci::SCI_GETLENGTH);
    // Scintilla keeps the position up to which it has styled, and after the first paint that must
    // still be in the first tenth of the text.
    EXPECT_LT(send(Sci::SCI_GETENDSTYLED), length / 10) << "only the shown lines are coloured";
    send(Sci::SCI_DOCUMENTEND);
    screenshot("json_view_large_end");
    // After the jump to the end, the last record must be coloured too. One byte past start lies
    // inside the quoted name, and valueStart is the first digit of the number.
    const json::OutlineNode& last =
        view.outline()->node(view.outline()->findPath("carcaca_pesagem[4999].peso1"));
    EXPECT_EQ(send(Sci::SCI_GETSTYLEAT, last.start + 1), QsciLexerJSON::Property);
    EXPECT_EQ(send(Sci::SCI_GETSTYLEAT, last.valueStart), QsciLexerJSON::Number);
}

TEST_F(JsonDocumentViewTest, FindBarCountsHighlightsAndMovesBetweenMatches) {
    view.setDocument(kReceptionDocument);
    // The shortcut is sent to the editor, so the editor needs the focus first.
    view.editor()->setFocus();
    QTest::keyClick(view.editor(), Qt::Key_F, Qt::ControlModifier);
    FindBar& bar = *view.findBar();
    ASSERT_TRUE(bar.isVisible()) << "Ctrl+F opens the bar";
    EXPECT_TRUE(bar.textBox()->hasFocus());

    QTest::keyClicks(bar.textBox(), "peso");
    // Matches are counted in the text as shown. The word "pesagem" inside obs is not one of them,
    // as it departs from "peso" at the fourth letter.
    EXPECT_EQ(view.matches().size(), 3U);
    EXPECT_EQ(bar.countLabel()->text(), "1 de 3");
    // Each match is a pair of byte offsets into the shown text, the second one exclusive.
    for (const auto& [start, end] : view.matches()) {
        EXPECT_EQ(view.shownText().substr(start, end - start), "peso");
        EXPECT_NE(send(Sci::SCI_INDICATORALLONFOR, start), 0) << "every match is highlighted";
    }
    QTest::keyClick(bar.textBox(), Qt::Key_F3);
    EXPECT_EQ(bar.countLabel()->text(), "2 de 3");
    EXPECT_EQ(static_cast<std::size_t>(send(Sci::SCI_GETSELECTIONSTART)), view.matches()[1].first);
    // F3 works from the editor as well as from the search box, and carries on from the same match.
    QTest::keyClick(view.editor(), Qt::Key_F3);
    settle();
    EXPECT_EQ(bar.countLabel()->text(), "3 de 3");
    EXPECT_EQ(currentTreePath(), "recebimento[2].peso") << "the tree follows the match";
    QTest::keyClick(bar.textBox(), Qt::Key_F3);
    EXPECT_EQ(bar.countLabel()->text(), "1 de 3") << "past the last match, the first";
    // Shift+F3 goes backwards and wraps the other way, from the first match to the third.
    QTest::keyClick(bar.textBox(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(bar.countLabel()->text(), "3 de 3");

    struct Case {
        const char* text;
        bool matchCase;
        bool wholeWord;
        const char* count;
    };
    // Each search starts at the place of the last match: "PESO" finds the third "peso" first.
    const Case cases[] = {
        {"PESO", false, false, "3 de 3"},           {"PESO", true, false, "Nenhuma ocorrência"},
        {"cnpj", false, false, "1 de 2"},           {"pesagem", false, true, "1 de 1"},
        {"pes", false, true, "Nenhuma ocorrência"}, {"manual", false, false, "1 de 1"},
    };
    // The boxes are set before the text, so the count read at the end belongs to the new text
    // under the case's own options. Both "cnpj" lie before the place where the search starts, so
    // it wraps round and reports the first of the two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bar.matchCaseBox()->setChecked(c.matchCase);
        bar.wholeWordBox()->setChecked(c.wholeWord);
        bar.textBox()->setText(c.text);
        EXPECT_EQ(bar.countLabel()->text(), c.count);
    }
    bar.matchCaseBox()->setChecked(false);
    bar.wholeWordBox()->setChecked(false);
    bar.textBox()->setText("peso");
    QTest::keyClick(bar.textBox(), Qt::Key_F3);
    screenshot("json_view_find");

    // Closing the bar also drops the matches, so a later F3 would not be working from old offsets.
    QTest::keyClick(bar.textBox(), Qt::Key_Escape);
    EXPECT_FALSE(bar.isVisible()) << "Esc closes the bar";
    EXPECT_EQ(send(Sci::SCI_INDICATORALLONFOR, view.matches().empty() ? 0 : view.matches()[0].first), 0);
    EXPECT_TRUE(view.matches().empty());
}

TEST_F(JsonDocumentViewTest, ContextMenuCopiesTheSelectionTheDocumentAndAValuesPath) {
    view.setDocument(kReceptionDocument);
    const int weight = view.outline()->findPath("recebimento[2].peso");
    // The menu is built anew for a node and owned here, so it must live until the action has run.
    // Items are found by object name, which does not depend on the displayed wording.
    const auto trigger = [this](int node, const char* action) {
        const std::unique_ptr<QMenu> menu = view.contextMenu(node);
        QAction* item = menu->findChild<QAction*>(action);
        ASSERT_TRUE(item) << action;
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
    };

    trigger(weight, "CopyPath");
    EXPECT_EQ(ui::clipboardText(), "recebimento[2].peso");
    EXPECT_EQ(view.contextMenu(weight)->findChild<QAction*>("CopyPath")->text(),
              "Copiar caminho (recebimento[2].peso)");
    trigger(view.outline()->findPath("cnpj[0]"), "CopyPath");
    EXPECT_EQ(ui::clipboardText(), "cnpj[0]");
    EXPECT_FALSE(view.contextMenu(0)->findChild<QAction*>("CopyPath")->isEnabled()) << "the root has no path";

    trigger(weight, "CopyDocument");
    // For valid JSON the copied document is the readable layout on screen, not the compact text
    // that was passed in.
    EXPECT_EQ(ui::clipboardText(), view.shownText());

    EXPECT_FALSE(view.contextMenu(weight)->findChild<QAction*>("CopySelection")->isEnabled())
        << "nothing selected";
    // With a value selected the action becomes enabled, and it copies the name along with the
    // value, just as they are selected.
    view.selectNode(weight);
    trigger(weight, "CopySelection");
    EXPECT_EQ(ui::clipboardText(), "\"peso\":402.25");
}

TEST_F(JsonDocumentViewTest, TextThatIsNotJsonIsShownAsItIsWithWhereReadingStopped) {
    const std::string html = "<html>\r\n<body>\r\n<h1>502 Bad Gateway</h1>\r\n</body>\r\n</html>";
    const std::string cut = R"({"recebimento":[{"id":1,"peso":410.5},{"id":2,"pe)";
    struct Case {
        std::string text;
        const char* where;
    };
    // The same view takes the three texts in turn. The cut text is 49 characters long, so reading
    // stops at column 50, one past its end; the overflowing number is reported at its first digit,
    // after the eight characters of {"peso": before it.
    for (const Case& c : {Case{html, "linha 1, coluna 1"}, Case{cut, "linha 1, coluna 50"},
                          Case{R"({"peso":1e400})", "linha 1, coluna 9"}}) {
        SCOPED_TRACE(c.text);
        view.setDocument(c.text);
        EXPECT_FALSE(view.isJson());
        EXPECT_EQ(view.editor()->text().toStdString(), c.text) << "nothing hidden, nothing changed";
        // The lexer is taken away, since colouring this as JSON would make no sense.
        EXPECT_EQ(view.editor()->lexer(), nullptr) << "plain text";
        EXPECT_TRUE(view.messageLabel()->isVisible());
        EXPECT_TRUE(view.message().startsWith("O documento não é um JSON válido"))
            << view.message().toStdString();
        EXPECT_TRUE(view.message().contains(c.where)) << view.message().toStdString();
        EXPECT_FALSE(view.treeVisible());
        // Without an outline there is no current value, and -1 says so.
        EXPECT_EQ(view.currentNode(), -1);
    }
    screenshot("json_view_invalid");

    // An empty document gets a message of its own instead of a reading position.
    view.setDocument("");
    EXPECT_EQ(view.message(), "Documento vazio.");
    // A valid document after the failures shows that message, lexer and tree are set afresh rather
    // than left over.
    view.setDocument(kReceptionDocument);
    EXPECT_TRUE(view.isJson());
    EXPECT_FALSE(view.messageLabel()->isVisible());
    EXPECT_TRUE(view.treeVisible()) << "a valid document brings the tree back";
}

// Runs a function for each event a watched object is sent.
class EventWatch : public QObject {
  public:
    explicit EventWatch(std::function<void(QEvent&)> onEvent) : onEvent_(std::move(onEvent)) {}
    // Returns false so that the event still reaches the widget: the test watches the hiding and
    // must not prevent it.
    bool eventFilter(QObject*, QEvent* event) override {
        onEvent_(*event);
        return false;
    }

  private:
    std::function<void(QEvent&)> onEvent_;
};

// A view shown as a window of its own closes when it is destroyed, and its tree, told that it hides,
// may still ask for the current value's parent: by then the tree's model must no longer reach the
// view's outline, which is freed before the widget closes.
TEST(JsonDocumentViewWindow, IsDestroyedWhileShownWithAValueCurrentInItsTree) {
    // Held by pointer with no parent, so the test itself decides when destruction happens.
    auto view = std::make_unique<JsonDocumentView>(nullptr);
    view->resize(800, 500);
    view->show();
    view->setDocument(kReceptionDocument);
    view->selectNode(view->outline()->findPath("recebimento[2].peso"));
    QCoreApplication::processEvents();
    // Sets the stage: the current row must have a parent, otherwise the tree would have nothing to
    // ask the model for while hiding.
    ASSERT_TRUE(view->tree()->currentIndex().parent().isValid());
    // Taken while the view lives, these references are used inside the event handler during
    // destruction and must not be touched once reset() has returned.
    const auto& model = *static_cast<const JsonTreeModel*>(view->tree()->model());
    QTreeView& tree = *view->tree();
    // Needed alongside the pointer below, which starts as null: without it the last check would
    // also pass if no hide event ever came.
    bool hidden = false;
    const json::JsonOutline* reachedWhenHidden = nullptr;
    EventWatch watch([&](QEvent& event) {
        // The tree gets many other events, on which the outline may rightly still be attached.
        if (event.type() != QEvent::Hide)
            return;
        hidden = true;
        reachedWhenHidden = model.outline();
        // With the outline detached, asking for the parent has to give an invalid index instead of
        // reading freed memory.
        EXPECT_FALSE(tree.currentIndex().parent().isValid());
    });
    tree.installEventFilter(&watch);

    // Destroys the window while it is on screen, which makes the tree receive its hide event
    // before the call returns.
    view.reset();

    EXPECT_TRUE(hidden) << "the window closed as it was destroyed";
    EXPECT_EQ(reachedWhenHidden, nullptr) << "the tree reached the view's freed outline";
}

TEST_F(JsonDocumentViewTest, ScreenshotWithFoldingColoursAndAnActiveFind) {
    json::Json lots = json::Json::array();
    for (int i = 0; i < 6; ++i)
        lots.push_back({{"id_lote_abate", 48210 + i},
                        {"data_abate", "2024-03-25 00:00:00"},
                        {"encerrado", i % 2 == 0},
                        {"observacao", nullptr},
                        {"peso_total", 12840.75 + i}});
    view.setDocument(json::Json{{"cnpj", {{{"cnpj", "12345678000190"}}}}, {"lote_abate", lots}}.dump());
    // Fold levels are worked out together with the colours, and the view colours just what is
    // shown, so the whole text is styled here before lines are folded.
    send(Sci::SCI_COLOURISE, 0, -1);
    view.openFind();
    view.findBar()->textBox()->setText("peso_total");
    // Typing the text has already gone to the first match, so this moves on to the second of six,
    // one per record.
    view.findNext();
    view.tree()->expandAll();
    // The current match lies in lote_abate[1], and the folds are placed on other values, so the
    // highlighted match stays in view.
    view.editor()->foldLine(view.lineOfNode(view.outline()->findPath("cnpj")));
    view.editor()->foldLine(view.lineOfNode(view.outline()->findPath("lote_abate[2]")));
    EXPECT_EQ(view.findBar()->countLabel()->text(), "2 de 6");
    EXPECT_TRUE(view.lineFolded(view.lineOfNode(view.outline()->findPath("lote_abate[2]"))));
    screenshot("json_view_folding_find");
}

TEST(FormatControlsTest, EachInvisibleFormatControlBecomesAVisibleJsonEscapeAndNothingElseChanges) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // Characters beyond U+FFFF need two escapes, as JSON has it: U+E0041 less 0x10000 is 0xD0041,
    // whose upper ten bits give DB40 and lower ten DC41. The neighbours of the covered ranges are
    // listed to catch a range that is one too wide. Broken UTF-8 passes through byte for byte,
    // even directly after a character that was escaped.
    const Case cases[] = {
        {"fatura\u202Efdp.exe", "fatura\\u202Efdp.exe"},                         // right-to-left override
        {"\u202A\u202B\u202C\u202D", "\\u202A\\u202B\\u202C\\u202D"},            // embeddings, pop, override
        {"\u2066a\u2067b\u2068c\u2069", "\\u2066a\\u2067b\\u2068c\\u2069"},      // isolates
        {"1\u200E2\u200F3\u061C4", "1\\u200E2\\u200F3\\u061C4"},                 // marks
        {"a\u200Bb\u2060c\uFEFFd\u00ADe", "a\\u200Bb\\u2060c\\uFEFFd\\u00ADe"},  // zero width, soft hyphen
        {"tag\U000E0041", "tag\\uDB40\\uDC41"},                                  // a tag character
        {"\U000E0001\U000E007F", "\\uDB40\\uDC01\\uDB40\\uDC7F"},                // language tag, cancel tag
        {"a\u180Eb\u2061\u2064c", "a\\u180Eb\\u2061\\u2064c"},  // Mongolian separator, invisible operators
        {"\u206A\u206F\uFFF9\uFFFB", "\\u206A\\u206F\\uFFF9\\uFFFB"},  // deprecated, annotations
        {"\u200A\u2010\u202F\u2065\u2070\uFFFC\u00AE\U000E0002\U000E0080",
         "\u200A\u2010\u202F\u2065\u2070\uFFFC\u00AE\U000E0002\U000E0080"},  // their neighbours stay
        {"Carcaça nº 7 – «ok» \u00A0 😀", "Carcaça nº 7 – «ok» \u00A0 😀"},    // visible text stays
        {"\xE2\x80", "\xE2\x80"},                                            // cut UTF-8 stays
        {"\xE2\x80\xAE\xFF", "\\u202E\xFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeFormatControls(c.text), c.shown) << c.text;
}

TEST_F(JsonDocumentViewTest, FormatControlsShowAsEscapesInTheTextAndTheTreeAndTheValueAndItsPathStay) {
    // Reads as "recibo.pdf" and "conta 1 2": the overrides and isolates reorder what follows them.
    const std::string name = "recibo\u202Efdp.exe";
    const std::string document =
        R"({"arquivos":[{")" + name + R"(":"conta )" + "\u2067" + "2" + "\u2069" + R"( 1"}],"A & B":"x"})";
    view.setDocument(document);
    ASSERT_TRUE(view.isJson());
    // Escaping is a matter of display; the value held by the view keeps the real characters.
    EXPECT_EQ(*view.value(), json::parseJson(document)) << "the value is the document's";

    const std::string text = view.editor()->text().toStdString();
    EXPECT_EQ(text.find("\u202E"), std::string::npos);
    EXPECT_EQ(text.find("\u2067"), std::string::npos);
    EXPECT_NE(text.find(R"("recibo\u202Efdp.exe":"conta \u20672\u2069 1")"), std::string::npos) << text;
    // The escapes used are JSON's own, so the shown text still reads as the same value and can be
    // pasted elsewhere as JSON.
    EXPECT_EQ(json::parseJson(text), *view.value()) << "the text shown is the same JSON value";

    const json::JsonOutline& outline = *view.outline();
    // The path is made with the real character, since paths name the document's members and not
    // their displayed form.
    const std::string path = "arquivos[0][\"" + name + "\"]";
    const int member = outline.findPath(path);
    ASSERT_GE(member, 0);
    const JsonTreeModel& model = *static_cast<JsonTreeModel*>(view.tree()->model());
    const QModelIndex row = model.indexOfNode(member);
    EXPECT_EQ(row.siblingAtColumn(JsonTreeModel::Name).data().toString().toStdString(),
              "recibo\\u202Efdp.exe");
    EXPECT_EQ(row.siblingAtColumn(JsonTreeModel::Value).data().toString().toStdString(),
              R"("conta \u20672\u2069 1")");
    // The tooltip shows the path in escaped form, like the name and value columns.
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString().toStdString(), R"(arquivos[0]["recibo\u202Efdp.exe"])");
    // U+202E takes three bytes in the document but six as an escape, so the selection comes out
    // right only if offsets are moved into the shown text.
    view.selectNode(member);
    EXPECT_EQ(selectedText(), R"("recibo\u202Efdp.exe":"conta \u20672\u2069 1")");

    const std::unique_ptr<QMenu> menu = view.contextMenu(member);
    QAction* copyPath = menu->findChild<QAction*>("CopyPath");
    // The menu's wording is escaped for display, while the clipboard receives the real path, which
    // findPath can resolve.
    EXPECT_EQ(copyPath->text().toStdString(), R"(Copiar caminho (arquivos[0]["recibo\u202Efdp.exe"]))");
    copyPath->trigger();
    EXPECT_EQ(ui::clipboardText(), path) << "the path itself, which finds the value";
    EXPECT_EQ(view.contextMenu(outline.findPath("[\"A & B\"]"))->findChild<QAction*>("CopyPath")->text(),
              "Copiar caminho ([\"A && B\"])")
        << "a name's & is no mnemonic";
    view.tree()->expandAll();
    screenshot("json_view_format_controls");
}

TEST_F(JsonDocumentViewTest, FormatControlsInTextThatIsNotJsonShowAsEscapesWhereReadingStopped) {
    const std::string text = "\u202Eabc\u202E" + std::string("{x");
    view.setDocument(text);
    ASSERT_FALSE(view.isJson());
    // Text that is not JSON is escaped for display as well, while documentText() keeps what was
    // given.
    EXPECT_EQ(view.editor()->text().toStdString(), "\\u202Eabc\\u202E{x");
    EXPECT_EQ(view.documentText(), text);
    EXPECT_EQ(send(Sci::SCI_GETCURRENTPOS), 0) << "reading stopped at the first character";
    const std::string cut = "{\"a\":\"b\u202E\",x}";
    view.setDocument(cut);
    const std::string shown = R"({"a":"b\u202E",x})";
    // The x is at byte 12 of the document and at 15 in the shown text, because the character
    // before it grew from three bytes to six.
    EXPECT_EQ(send(Sci::SCI_GETCURRENTPOS), static_cast<long>(shown.find('x')))
        << "the place where reading stopped, in the text as shown";
    // Without a value the node is -1. Here copying takes the text as given, whereas for valid JSON
    // it takes the shown layout. The temporary menu lives until the end of this statement, after
    // the action has run.
    view.contextMenu(-1)->findChild<QAction*>("CopyDocument")->trigger();
    EXPECT_EQ(ui::clipboardText(), cut) << "the text as it was given";
}

TEST_F(JsonDocumentViewTest, ALineTooLongToShowEndsInANoteAndTheValuesAroundItStayInStep) {
    // Far beyond the limit for one line. The "ç" put before it below takes two bytes, so counting
    // characters instead of bytes would shift the offsets.
    const std::string file(3 * JsonDocumentView::kLongestShownLine + 7, 'Q');
    view.setDocument(json::Json{{"lote", 4000}, {"laudo", "ç" + file}, {"peso", 410.5}}.dump());
    ASSERT_TRUE(view.isJson());
    const json::JsonOutline& outline = *view.outline();
    const int report = outline.findPath("laudo");
    const int weight = outline.findPath("peso");

    const int reportLine = view.lineOfNode(report);
    const long lineLength = send(Sci::SCI_LINELENGTH, reportLine);
    // The 200 spare bytes leave room for the note that stands for the part left out.
    EXPECT_LT(lineLength, static_cast<long>(JsonDocumentView::kLongestShownLine + 200));
    const std::string shownLine = view.editor()->text(reportLine).toStdString();
    EXPECT_NE(shownLine.find("… (mais "), std::string::npos) << shownLine.substr(shownLine.size() - 120);
    EXPECT_NE(shownLine.find(" bytes nesta linha"), std::string::npos);
    // Shortening works inside a line and takes no line away, so line numbers keep matching the
    // document.
    EXPECT_EQ(view.lineOfNode(weight), reportLine + 1);

    view.selectNode(weight);
    EXPECT_EQ(selectedText(), "\"peso\":410.5") << "the values after the line are where they were";
    // Five bytes into the line, past the two spaces of indentation and the opening quote, is
    // inside the name "laudo".
    send(Sci::SCI_GOTOPOS, send(Sci::SCI_POSITIONFROMLINE, reportLine) + 5);
    settle();
    EXPECT_EQ(currentTreePath(), "laudo");
    view.selectNode(report);
    view.copySelection();
    // Compared with == inside EXPECT_TRUE, because a failing EXPECT_EQ would print both of these
    // very long strings.
    EXPECT_TRUE(ui::clipboardText() == "\"laudo\":\"ç" + file + "\"") << "copying takes the value whole";

    const JsonTreeModel& model = *static_cast<JsonTreeModel*>(view.tree()->model());
    const QString cell = model.indexOfNode(report).siblingAtColumn(JsonTreeModel::Value).data().toString();
    // The tree cell is cut on its own, to a far shorter length than a line of the editor.
    EXPECT_LT(cell.size(), 600);
    EXPECT_TRUE(cell.contains("…"));
    send(Sci::SCI_GOTOPOS, send(Sci::SCI_GETLINEENDPOSITION, reportLine));
    screenshot("json_view_long_line");

    view.setDocument(std::string(2 * JsonDocumentView::kLongestShownLine, 'x') + "\r\nsegunda linha");
    ASSERT_FALSE(view.isJson());
    EXPECT_EQ(view.editor()->text(1).toStdString(), "segunda linha");
    EXPECT_LT(send(Sci::SCI_LINELENGTH, 0), static_cast<long>(JsonDocumentView::kLongestShownLine + 200));
    EXPECT_EQ(send(Sci::SCI_GETCURRENTPOS), 0) << "reading stopped at the first character";
}

TEST(ShortenedLinesTest, OffsetsMoveBetweenTheTextAndItsShortenedCopy) {
    const std::string text = "abcdefghi\r\n12\nxyzxyzxyz";
    // The arguments keep 4 bytes at the head and 2 at the tail, and the function turns the number
    // of bytes left out into the note. Of the nine bytes in "abcdefghi", efg is left out and
    // becomes <3>, while the short line "12" stays whole.
    const ShortenedLines lines(text, 4, 2, [](std::size_t left) { return "<" + std::to_string(left) + ">"; });
    EXPECT_EQ(lines.editorText(), "abcd<3>hi\r\n12\nxyzx<3>yz");
    struct Case {
        std::size_t text, editor;
    };
    // abcd [efg] hi \r\n 12 \n xyzx [yzx] yz
    for (const Case c : {Case{0, 0}, Case{4, 4}, Case{6, 4}, Case{7, 7}, Case{9, 9}, Case{14, 14},
                         Case{18, 18}, Case{20, 18}, Case{21, 21}, Case{23, 23}})
        EXPECT_EQ(lines.toEditor(c.text), c.editor) << c.text;
    // An offset in the part left out goes to the start of the note, so 6 gives 4, and an offset
    // inside the note goes back to the start of that part, so 5 and 6 give 4. Here the note is as
    // long as what it replaces, which is why offsets after it are equal on both sides.
    for (const Case c : {Case{3, 3}, Case{4, 5}, Case{4, 6}, Case{7, 7}, Case{14, 14}, Case{18, 20},
                         Case{21, 21}, Case{23, 23}})
        EXPECT_EQ(lines.toText(c.editor), c.text) << c.editor;
    // Five bytes fit exactly into a head of 4 and a tail of 1, so nothing is left out and there is
    // no shortened copy. In the next check a head of 2 bytes would split the two-byte "ç", so it
    // ends after "a".
    EXPECT_TRUE(ShortenedLines("short\nlines", 4, 1, [](std::size_t) { return std::string("!"); }).empty());
    EXPECT_EQ(ShortenedLines("açbcd", 2, 1, [](std::size_t) { return std::string("!"); }).editorText(), "a!d")
        << "a character is kept or left out whole";
}

// The limit is counted in bytes, split between the two ends, and does not include the ellipsis: 8
// keeps four at either side. With 4, each side has two bytes, which is exactly one "ç".
TEST(ShortenedTextTest, KeepsBothEndsOfALongTextAndWholeCharacters) {
    EXPECT_EQ(shortenedText("curto", 10), "curto");
    EXPECT_EQ(shortenedText("0123456789abcdef", 8), "0123…cdef");
    EXPECT_EQ(shortenedText("ççççç", 4), "ç…ç");
}

}  // namespace
}  // namespace platform::jsonview
