#pragma once

#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/json/Json.h"
#include "platform/json/JsonOutline.h"
#include "platform/jsonview/FindBar.h"
#include "platform/jsonview/JsonTreeModel.h"
#include "platform/jsonview/ShortenedLines.h"
#include "platform/jsonview/ViewTexts.h"

class QsciScintilla;
class QsciLexerJSON;

namespace platform::jsonview {

// A document shown for reading: JSON in the readable layout with colours, line numbers and folding
// per object and array, a tree of its values beside it kept in step with the text, a find bar
// (Ctrl+F, F3, Shift+F3) and a context menu that copies the selection, the whole text or a value's
// path. A text that is not JSON is shown as it is, with a message that says where reading stopped.
// The editor colours only what is shown, so a large document opens as fast as plain text.
class JsonDocumentView : public QWidget {
  public:
    explicit JsonDocumentView(QWidget* parent);
    ~JsonDocumentView() override;

    void setDocument(std::string text);
    // The text as it was given.
    const std::string& documentText() const { return document_; }
    // The text as shown: formatted when it is JSON, its format controls escaped. A line longer than
    // kLongestShownLine bytes is shown up to there, with a note of what it leaves out; copying takes it
    // whole.
    std::string shownText() const;
    static constexpr std::size_t kLongestShownLine = 10'000;
    bool isJson() const { return value_.has_value(); }
    const json::Json* value() const { return value_ ? &*value_ : nullptr; }
    const json::JsonOutline* outline() const { return outline_.get(); }
    // Why the text is shown as it is; empty for JSON.
    QString message() const { return message_->text(); }

    QsciScintilla* editor() const { return editor_; }
    QTreeView* tree() const { return tree_; }
    FindBar* findBar() const { return findBar_; }
    QLabel* messageLabel() const { return message_; }
    QToolButton* treeButton() const { return treeButton_; }

    void setTreeVisible(bool visible);
    bool treeVisible() const;
    // What the view says from now on; a window in another language sets its own.
    void setTexts(const ViewTexts& texts);

    // The value at the text's cursor; -1 when the text is not JSON.
    int currentNode() const;
    // Selects the value's text and its row in the tree.
    void selectNode(int node);
    int lineOfNode(int node) const;
    // The line of a byte offset of the text shown (the outline's offsets).
    int lineAt(std::size_t offset) const;
    int nodeAtLine(int line) const;

    void openFind();
    void closeFind();
    void findNext();
    void findPrevious();
    // Byte ranges of the matches of the find bar's criteria in the editor's text (which shortens long
    // lines), in text order.
    const std::vector<std::pair<std::size_t, std::size_t>>& matches() const { return matches_; }
    // 0-based; -1 when none is current.
    int currentMatch() const { return currentMatch_; }

    void copySelection() const;
    void copyDocument() const;
    void copyPath(int node) const;
    // The context menu for a value (-1 for none): copy the selection, the document, the value's path;
    // find; show the tree.
    std::unique_ptr<QMenu> contextMenu(int node);

    // Folds every object and array that holds none of the given values, and opens the way to them.
    void foldAllExcept(const std::vector<int>& nodes);
    bool lineFolded(int line) const;
    // Paints the lines of the given values with the background.
    void markNodes(const std::vector<int>& nodes, const QColor& background);

  private:
    void showJson(const json::Json& value);
    void showPlainText(const std::string& text, const QString& why, std::optional<std::size_t> stop);
    void setEditorText();
    int editorLineAt(std::size_t editorPosition) const;
    // Offsets of the text shown (the outline's) in the editor, which may hold long lines shortened.
    std::size_t editorOffset(std::size_t offset) const;
    std::size_t textOffset(long editorPosition) const;
    void editorCursorMoved();
    void treeCurrentChanged(const QModelIndex& current);
    void searchAgain();
    void goToMatch(int match);
    void showEditorMenu(const QPoint& pos);
    void showTreeMenu(const QPoint& pos);

    std::string document_;
    std::string shown_;
    ShortenedLines shortened_;
    std::optional<json::Json> value_;
    std::unique_ptr<json::JsonOutline> outline_;
    QsciScintilla* editor_;
    QsciLexerJSON* lexer_;
    QTreeView* tree_;
    JsonTreeModel* model_;
    QSplitter* splitter_;
    FindBar* findBar_;
    QLabel* message_;
    QToolButton* treeButton_;
    QToolButton* findButton_;
    ViewTexts texts_;
    std::vector<std::pair<std::size_t, std::size_t>> matches_;
    int currentMatch_ = -1;
    int nextMarker_ = 0;
    bool syncing_ = false;
};

}  // namespace platform::jsonview
