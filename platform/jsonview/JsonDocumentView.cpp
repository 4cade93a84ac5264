/*
 * Turns a given string into a read-only, searchable display: setDocument parses it and hands over
 * to showJson or showPlainText, which both fill the editor through setEditorText. Three texts are
 * in play: document_ as given, shown_ with format controls escaped, and the editor's copy, where
 * long lines are cut. The outline's offsets belong to shown_ and matches_ to the editor's copy;
 * editorOffset and textOffset translate between the two. Editor cursor and tree row follow each
 * other under the syncing_ flag. The model borrows the outline, so it must let go before the
 * outline is freed.
 */
#include "platform/jsonview/JsonDocumentView.h"

#include <Qsci/qscilexerjson.h>
#include <Qsci/qsciscintilla.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/json/JsonParseStop.h"
#include "platform/json/ReadableJsonWriter.h"
#include "platform/jsonview/FormatControls.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/Screen.h"

namespace platform::jsonview {

using json::JsonOutline;
using json::NodeKind;

namespace {

using Sci = QsciScintillaBase;

// Scintilla leaves indicators 0 to 7 to lexers, so the view's own start at 8.
constexpr int kMatchIndicator = 8;
constexpr int kCurrentMatchIndicator = 9;
constexpr int kStopIndicator = 10;
// Scintilla draws its fold symbols with markers 25 to 31, so 24 is the highest free one here. The
// range gives markNodes five backgrounds per document.
constexpr int kFirstMarker = 20;
constexpr int kLastMarker = 24;
// Margin 0 holds the line numbers and margin 1 is set to zero width, which leaves 2 for the fold
// boxes.
constexpr int kFoldMargin = 2;
// The reader quotes what it read of the value where it stopped, which may be megabytes.
constexpr std::size_t kLongestMessageDetail = 400;
// What a shortened line shows of its end, so that the end of its value is seen and selected as such.
constexpr std::size_t kShownLineEnd = 64;

// Shared by the lexer, the line number margin and the plain text display, so that all three look
// alike. The style hint makes Qt pick another monospaced font where this family is not installed.
QFont textFont() {
    QFont font("DejaVu Sans Mono");
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(9);
    return font;
}

void colourLexer(QsciLexerJSON& lexer) {
    const QFont font = textFont();
    lexer.setDefaultFont(font);
    // Style -1 means every style, so this must come before the bold font for keywords, which it
    // would otherwise overwrite.
    lexer.setFont(font, -1);
    QFont bold = font;
    bold.setBold(true);
    lexer.setFont(bold, QsciLexerJSON::Keyword);
    lexer.setHighlightComments(false);
    lexer.setHighlightEscapeSequences(true);
    lexer.setFoldCompact(false);
    const QColor string(163, 21, 21);
    lexer.setColor(QColor(0, 0, 0), QsciLexerJSON::Default);
    lexer.setColor(QColor(0, 0, 160), QsciLexerJSON::Property);
    lexer.setColor(string, QsciLexerJSON::String);
    lexer.setColor(string, QsciLexerJSON::IRI);
    lexer.setColor(string, QsciLexerJSON::IRICompact);
    lexer.setColor(QColor(180, 90, 0), QsciLexerJSON::EscapeSequence);
    lexer.setColor(QColor(9, 134, 88), QsciLexerJSON::Number);
    lexer.setColor(QColor(111, 0, 138), QsciLexerJSON::Keyword);
    lexer.setColor(QColor(96, 96, 96), QsciLexerJSON::Operator);
    lexer.setColor(QColor(200, 0, 0), QsciLexerJSON::Error);
}

// Sets up the look of one indicator; nothing is drawn until fillIndicator gives it a range.
void defineIndicator(QsciScintilla& editor, int number, int style, const QColor& colour, int alpha) {
    editor.SendScintilla(Sci::SCI_INDICSETSTYLE, static_cast<unsigned long>(number),
                         static_cast<long>(style));
    // Scintilla takes colours with red in the lowest byte, the reverse of the usual RGB order:
    // (255, 200, 0) becomes 255 + 200 * 256 = 51455.
    editor.SendScintilla(Sci::SCI_INDICSETFORE, static_cast<unsigned long>(number),
                         static_cast<long>(colour.red() | (colour.green() << 8) | (colour.blue() << 16)));
    editor.SendScintilla(Sci::SCI_INDICSETALPHA, static_cast<unsigned long>(number),
                         static_cast<long>(alpha));
    // Drawn beneath the characters, so that a strong fill does not cover the text it marks.
    editor.SendScintilla(Sci::SCI_INDICSETUNDER, static_cast<unsigned long>(number), 1L);
}

// Start and length are bytes of the editor's text, not of shown_; callers holding an outline
// offset translate it with editorOffset first.
void fillIndicator(QsciScintilla& editor, int number, std::size_t start, std::size_t length) {
    // The fill call names no indicator and works on the current one, so this selection has to come
    // right before it.
    editor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(number));
    editor.SendScintilla(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start),
                         static_cast<long>(length));
}

void clearIndicator(QsciScintilla& editor, int number) {
    editor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(number));
    editor.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0UL, editor.SendScintilla(Sci::SCI_GETLENGTH));
}

bool isContainer(const json::OutlineNode& node) {
    return node.kind == NodeKind::Object || node.kind == NodeKind::Array;
}

}  // namespace

// Builds the widgets once and leaves them empty; the lexer is prepared here but attached by
// showJson, since plain text is shown without one. The order matters in places: the model is set
// before the column widths and the selection signal, and setTexts comes last because it touches
// the buttons, the find bar, the model and the tree.
JsonDocumentView::JsonDocumentView(QWidget* parent) : QWidget(parent) {
    setObjectName("JsonDocumentView");
    ui::showToolTipsAsPlainText();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* strip = new QWidget(this);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 2, 4, 2);
    treeButton_ = new QToolButton(strip);
    treeButton_->setObjectName("TreeButton");
    treeButton_->setCheckable(true);
    treeButton_->setChecked(true);
    treeButton_->setAutoRaise(true);
    findButton_ = new QToolButton(strip);
    findButton_->setObjectName("FindButton");
    findButton_->setAutoRaise(true);
    stripLayout->addWidget(treeButton_);
    stripLayout->addWidget(findButton_);
    stripLayout->addStretch();
    layout->addWidget(strip);

    message_ = new QLabel(this);
    message_->setObjectName("DocumentMessage");
    message_->setTextFormat(Qt::PlainText);  // quotes the text where reading stopped
    message_->setWordWrap(true);
    message_->setContentsMargins(6, 4, 6, 4);
    message_->setStyleSheet("background: rgb(255, 244, 196); color: rgb(120, 60, 0);");
    message_->hide();
    layout->addWidget(message_);

    findBar_ = new FindBar(this);
    findBar_->hide();
    layout->addWidget(findBar_);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    editor_ = new QsciScintilla(splitter_);
    editor_->setObjectName("DocumentText");
    editor_->setUtf8(true);
    editor_->setReadOnly(true);
    editor_->setEolMode(QsciScintilla::EolWindows);
    editor_->setWrapMode(QsciScintilla::WrapNone);
    editor_->setMarginType(0, QsciScintilla::NumberMargin);
    editor_->setMarginLineNumbers(0, true);
    editor_->setMarginsFont(textFont());
    editor_->setMarginWidth(1, 0);
    editor_->setFolding(QsciScintilla::BoxedTreeFoldStyle, kFoldMargin);
    editor_->setCaretLineVisible(true);
    editor_->setCaretLineBackgroundColor(QColor(240, 244, 255));
    editor_->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    // With tracking on, the scroll width grows to the widest line displayed so far. It starts from
    // 1 so that a document of short lines gets no needless horizontal scrolling.
    editor_->SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1UL);
    editor_->SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1UL);
    // The text is replaced by the program and never edited by the user, so an undo history would
    // merely hold a further copy of it.
    editor_->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0UL);
    lexer_ = new QsciLexerJSON(editor_);
    colourLexer(*lexer_);
    defineIndicator(*editor_, kMatchIndicator, Sci::INDIC_ROUNDBOX, QColor(255, 200, 0), 110);
    defineIndicator(*editor_, kCurrentMatchIndicator, Sci::INDIC_FULLBOX, QColor(255, 120, 0), 160);
    defineIndicator(*editor_, kStopIndicator, Sci::INDIC_SQUIGGLE, QColor(220, 0, 0), 255);
    editor_->setContextMenuPolicy(Qt::CustomContextMenu);

    model_ = new JsonTreeModel(this);
    tree_ = new QTreeView(splitter_);
    tree_->setObjectName("DocumentTree");
    // Has to precede the column widths, since a header without a model has no sections to resize,
    // and the selection connection below, since setModel gives the view a new selection model.
    tree_->setModel(model_);
    tree_->setUniformRowHeights(true);
    tree_->setAlternatingRowColors(true);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->header()->setStretchLastSection(false);
    tree_->setColumnWidth(JsonTreeModel::Name, 170);
    tree_->setColumnWidth(JsonTreeModel::Kind, 64);
    tree_->setColumnWidth(JsonTreeModel::Value, 130);
    tree_->setColumnWidth(JsonTreeModel::Children, 46);
    splitter_->addWidget(editor_);
    splitter_->addWidget(tree_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    layout->addWidget(splitter_, 1);

    connect(treeButton_, &QToolButton::toggled, this, [this](bool on) { tree_->setVisible(on); });
    connect(findButton_, &QToolButton::clicked, this, [this] { openFind(); });
    connect(editor_, &QsciScintilla::cursorPositionChanged, this, [this] { editorCursorMoved(); });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { treeCurrentChanged(current); });
    connect(editor_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showEditorMenu(pos); });
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showTreeMenu(pos); });

    findBar_->onCriteriaChanged = [this] { searchAgain(); };
    findBar_->onNext = [this] { findNext(); };
    findBar_->onPrevious = [this] { findPrevious(); };
    findBar_->onClose = [this] { closeFind(); };
    const auto shortcut = [this](const QKeySequence& keys, void (JsonDocumentView::*action)()) {
        auto* s = new QShortcut(keys, this);
        // The keys work while the focus is in this view or one of its children, so that several
        // views in one window do not compete for them.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, action] { (this->*action)(); });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &JsonDocumentView::openFind);
    shortcut(QKeySequence(Qt::Key_F3), &JsonDocumentView::findNext);
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), &JsonDocumentView::findPrevious);
    setTexts(texts_);
}

// Also called by the constructor with texts_ itself. A message already on display keeps its
// wording, because it was composed when the document was set.
void JsonDocumentView::setTexts(const ViewTexts& texts) {
    texts_ = texts;
    treeButton_->setText(texts_.tree);
    treeButton_->setToolTip(texts_.treeHint);
    findButton_->setText(texts_.find);
    findButton_->setToolTip(texts_.findHint);
    findBar_->setTexts(texts_);
    model_->setTexts(texts_);
    // Cells take some of their words from the texts too, while the model announces a change of its
    // headers alone; the repaint makes the visible cells ask again.
    tree_->viewport()->update();
}

// The members go before the children: a shown window closes only after its outline is freed, and its
// tree still asks the model then.
JsonDocumentView::~JsonDocumentView() {
    model_->setOutline(nullptr);
}

// Replaces the document and everything derived from it. Afterwards value_ and outline_ are either
// both set, for JSON, or both empty, which the other methods rely on when they test one of them.
void JsonDocumentView::setDocument(std::string text) {
    const ui::BusyCursor busy;  // a document of millions of values takes a moment
    document_ = std::move(text);
    matches_.clear();
    currentMatch_ = -1;
    // The model holds a bare pointer to the outline, so it is emptied before the outline goes.
    model_->setOutline(nullptr);
    outline_.reset();
    value_.reset();
    // An empty string satisfies all_of as well, so it takes this branch together with text made of
    // nothing but blanks, and the reader is not asked.
    const bool blank = std::ranges::all_of(
        document_, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    if (blank) {
        showPlainText(document_, "Documento vazio.", std::nullopt);
        return;
    }
    json::ReadDocument read = json::readJsonDocument(document_);
    if (read.value) {
        showJson(*read.value);
        value_ = std::move(read.value);
        return;
    }
    // Relies on the reader filling in stop whenever it returns no value.
    const json::ParseStop& stop = *read.stop;
    // The detail is quoted from the document and goes in last: a "%1" inside it would be replaced
    // by any arg that followed. It is cut before it is escaped, so that megabytes are not escaped
    // for a short message.
    showPlainText(document_,
                  texts_.notJson.arg(stop.line)
                      .arg(stop.column)
                      .arg(QString::fromStdString(
                          escapeFormatControls(shortenedText(stop.detail, kLongestMessageDetail)))),
                  stop.offset);
}

// The steps build on each other: shown_ is made first, the outline takes its offsets from it, and
// setEditorText loads it.
void JsonDocumentView::showJson(const json::Json& value) {
    shown_ = escapeFormatControls(json::writeReadableJson(value));
    outline_ = std::make_unique<JsonOutline>(value, shown_);
    message_->clear();
    message_->hide();
    if (editor_->lexer() != lexer_)
        editor_->setLexer(lexer_);
    setEditorText();
    // Given to the model after the text is loaded. A cursor signal raised during the loading meets
    // a model without an outline, gets an invalid index and selects no row.
    model_->setOutline(outline_.get());
    tree_->expand(model_->indexOfNode(0));
    // showPlainText hides the tree without touching the button's check mark, so the reader's
    // choice is restored here from the button.
    tree_->setVisible(treeButton_->isChecked());
    treeButton_->setEnabled(true);
}

// The stop is a byte offset into text, or nullopt when there is no place to point at.
void JsonDocumentView::showPlainText(const std::string& text, const QString& why,
                                     std::optional<std::size_t> stop) {
    shown_ = escapeFormatControls(text);
    // A different size shows that something was escaped. Escaping just the part before the stop
    // and measuring it gives the new place: if escapes add 4 bytes before offset 10, the stop
    // becomes 14.
    if (stop && shown_.size() != text.size())
        stop = escapeFormatControls(text.substr(0, *stop)).size();
    message_->setText(why);
    message_->show();
    // The lexer comes off before setFont, because QScintilla ignores the editor's own font while a
    // lexer is attached.
    if (editor_->lexer())
        editor_->setLexer(nullptr);
    editor_->setFont(textFont());
    setEditorText();
    tree_->hide();
    treeButton_->setEnabled(false);
    if (stop) {
        // Marked after setEditorText, which clears the old text with its indicators and rebuilds
        // the table that editorOffset reads.
        const std::size_t at = editorOffset(*stop);
        fillIndicator(*editor_, kStopIndicator, at, 1);
        editor_->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(at));
    }
}

// Loads shown_ into the editor, with overlong lines cut. Everything tied to the previous text goes
// with it: markers, cursor position and the count of markers handed out.
void JsonDocumentView::setEditorText() {
    shortened_ = ShortenedLines(shown_, kLongestShownLine, kShownLineEnd,
                                [this](std::size_t left) { return texts_.lineCut.arg(left).toStdString(); });
    // When no line was cut, shown_ is loaded directly and no second copy is made. Otherwise the
    // reference points into shortened_, so it must not be used after releaseEditorText.
    const std::string& text = shortened_.empty() ? shown_ : shortened_.editorText();
    // Scintilla ignores clearing and appending while read-only is on, so it is lifted for the
    // exchange and set again afterwards.
    editor_->SendScintilla(Sci::SCI_SETREADONLY, 0UL);
    editor_->SendScintilla(Sci::SCI_CLEARALL);
    editor_->SendScintilla(Sci::SCI_MARKERDELETEALL, static_cast<unsigned long>(-1));
    // The length is passed explicitly, so a zero byte in the text does not end it early.
    editor_->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
    shortened_.releaseEditorText();
    editor_->SendScintilla(Sci::SCI_SETREADONLY, 1UL);
    editor_->SendScintilla(Sci::SCI_GOTOPOS, 0UL);
    nextMarker_ = 0;
    const long lines = editor_->SendScintilla(Sci::SCI_GETLINECOUNT);
    // The width is that of a row of nines, one more than the line count has digits: 1234 lines
    // give "99999".
    editor_->setMarginWidth(0, QString(QString::number(lines).size() + 1, '9'));
}

std::string JsonDocumentView::shownText() const {
    return shown_;
}

// Works through the button, whose toggled signal shows or hides the tree; the check mark and the
// tree thus change together.
void JsonDocumentView::setTreeVisible(bool visible) {
    treeButton_->setChecked(visible);
}

bool JsonDocumentView::treeVisible() const {
    // Asks for the explicit hidden flag rather than isVisible, which would be false as long as the
    // window itself is not shown.
    return !tree_->isHidden();
}

int JsonDocumentView::lineAt(std::size_t offset) const {
    return editorLineAt(editorOffset(offset));
}

int JsonDocumentView::editorLineAt(std::size_t editorPosition) const {
    return static_cast<int>(
        editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(editorPosition)));
}

std::size_t JsonDocumentView::editorOffset(std::size_t offset) const {
    return shortened_.toEditor(offset);
}

// Scintilla answers some position queries with -1. Such a value is raised to 0, since the cast to
// an unsigned type would turn it into a huge offset.
std::size_t JsonDocumentView::textOffset(long editorPosition) const {
    return shortened_.toText(static_cast<std::size_t>(std::max(editorPosition, 0L)));
}

// Counts from valueStart, where selectNode uses n.start. foldAllExcept hands this line to
// Scintilla as the fold header of a container. Gives -1 without an outline; the node itself is not
// range checked.
int JsonDocumentView::lineOfNode(int node) const {
    return outline_ ? lineAt(outline_->node(node).valueStart) : -1;
}

// The line's start is translated into shown_ first, because both the skipping of indentation and
// the outline's lookup work on that text.
int JsonDocumentView::nodeAtLine(int line) const {
    if (!outline_)
        return -1;
    const long start = editor_->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // The first non-blank character of the line is where its value (or member) starts.
    std::size_t at = textOffset(start);
    while (at < shown_.size() && shown_[at] == ' ')
        ++at;
    return outline_->nodeAt(at);
}

int JsonDocumentView::currentNode() const {
    if (!outline_)
        return -1;
    return outline_->nodeAt(textOffset(editor_->SendScintilla(Sci::SCI_GETCURRENTPOS)));
}

// Numbers outside the outline are ignored, so -1 from a failed lookup may be passed straight in.
void JsonDocumentView::selectNode(int node) {
    if (!outline_ || node < 0 || node >= outline_->size())
        return;
    const json::OutlineNode& n = outline_->node(node);
    // Selecting text and changing the current row both raise signals. While this is set,
    // editorCursorMoved and treeCurrentChanged return at once; otherwise each side would answer
    // the other's change.
    syncing_ = true;
    // Opens any fold that hides the line before the selection is scrolled to.
    editor_->SendScintilla(Sci::SCI_ENSUREVISIBLEENFORCEPOLICY, static_cast<unsigned long>(lineAt(n.start)));
    // The anchor goes to the end and the caret to the start. Scrolling to the caret then shows
    // where a long value begins, and currentNode, which reads the caret, looks inside the value
    // instead of just past it.
    editor_->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(editorOffset(n.end)),
                           static_cast<long>(editorOffset(n.start)));
    editor_->SendScintilla(Sci::SCI_SCROLLCARET);
    const QModelIndex index = model_->indexOfNode(node);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        tree_->expand(up);
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
    syncing_ = false;
}

// Moves the tree to the value under the cursor but leaves the editor's selection alone, so that a
// reader can click and drag freely. The opposite direction, treeCurrentChanged, does select the
// value's text.
void JsonDocumentView::editorCursorMoved() {
    if (syncing_ || !outline_)
        return;
    syncing_ = true;
    const QModelIndex index = model_->indexOfNode(currentNode());
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        tree_->expand(up);
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
    syncing_ = false;
}

void JsonDocumentView::treeCurrentChanged(const QModelIndex& current) {
    if (syncing_ || !current.isValid())
        return;
    selectNode(JsonTreeModel::nodeOf(current));
}

void JsonDocumentView::openFind() {
    findBar_->open();
    searchAgain();
}

// Drops the matches along with their highlights. The selection stays where it is, which lets a
// later F3 resume from it.
void JsonDocumentView::closeFind() {
    findBar_->hide();
    clearIndicator(*editor_, kMatchIndicator);
    clearIndicator(*editor_, kCurrentMatchIndicator);
    matches_.clear();
    currentMatch_ = -1;
    editor_->setFocus(Qt::OtherFocusReason);
}

// Collects all matches anew and goes to one of them. When it returns, matches_ is either empty
// with currentMatch_ at -1, or filled with a valid currentMatch_; findNext and findPrevious count
// on that.
void JsonDocumentView::searchAgain() {
    clearIndicator(*editor_, kMatchIndicator);
    clearIndicator(*editor_, kCurrentMatchIndicator);
    matches_.clear();
    currentMatch_ = -1;
    // Scintilla compares bytes, and the editor holds UTF-8, so the search word is converted and
    // its size is in bytes as well.
    const QByteArray needle = findBar_->textBox()->text().toUtf8();
    if (needle.isEmpty()) {
        findBar_->showCount(0, 0);
        return;
    }
    long flags = 0;
    if (findBar_->matchCaseBox()->isChecked())
        flags |= Sci::SCFIND_MATCHCASE;
    if (findBar_->wholeWordBox()->isChecked())
        flags |= Sci::SCFIND_WHOLEWORD;
    editor_->SendScintilla(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    const long length = editor_->SendScintilla(Sci::SCI_GETLENGTH);
    for (long from = 0; from < length;) {
        // A hit narrows the target to the match itself, so both ends are set again for each round.
        editor_->SendScintilla(Sci::SCI_SETTARGETSTART, static_cast<unsigned long>(from));
        editor_->SendScintilla(Sci::SCI_SETTARGETEND, static_cast<unsigned long>(length));
        const long found = editor_->SendScintilla(
            Sci::SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()), needle.constData());
        if (found < 0)
            break;
        const long end = editor_->SendScintilla(Sci::SCI_GETTARGETEND);
        matches_.emplace_back(static_cast<std::size_t>(found), static_cast<std::size_t>(end));
        fillIndicator(*editor_, kMatchIndicator, static_cast<std::size_t>(found),
                      static_cast<std::size_t>(end - found));
        // Continues behind the match, so matches do not overlap: "aa" is found once in "aaa".
        // Should a match be empty, one byte is skipped so that the loop still ends.
        from = end > found ? end : found + 1;
    }
    if (matches_.empty()) {
        findBar_->showCount(0, 0);
        return;
    }
    // The match at or after the selection's start, so that typing on keeps the place.
    const auto from = static_cast<std::size_t>(editor_->SendScintilla(Sci::SCI_GETSELECTIONSTART));
    // The loop collected the matches in ascending order, as lower_bound requires. With matches
    // starting at 10, 50 and 90, a selection at 60 leads to the third; one at 95 has none after it
    // and wraps to the first.
    const auto at = std::ranges::lower_bound(matches_, from, {}, [](const auto& m) { return m.first; });
    goToMatch(at == matches_.end() ? 0 : static_cast<int>(at - matches_.begin()));
}

// The match is an index into matches_ and must be valid, as at() throws otherwise. Its positions
// already belong to the editor, hence editorLineAt; lineAt would translate them a second time.
void JsonDocumentView::goToMatch(int match) {
    currentMatch_ = match;
    const auto [start, end] = matches_.at(static_cast<std::size_t>(match));
    clearIndicator(*editor_, kCurrentMatchIndicator);
    fillIndicator(*editor_, kCurrentMatchIndicator, start, end - start);
    editor_->SendScintilla(Sci::SCI_ENSUREVISIBLEENFORCEPOLICY,
                           static_cast<unsigned long>(editorLineAt(start)));
    editor_->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(end));
    editor_->SendScintilla(Sci::SCI_SCROLLCARET);
    // The bar counts from 1, currentMatch_ from 0.
    findBar_->showCount(match + 1, static_cast<int>(matches_.size()));
}

// With the bar closed, openFind first goes to the match at or after the selection, and this steps
// one further. If the selection still lies on the first of matches at 10, 50 and 90, F3 ends on
// 50.
void JsonDocumentView::findNext() {
    if (findBar_->isHidden())
        openFind();
    if (matches_.empty())
        return;
    goToMatch((currentMatch_ + 1) % static_cast<int>(matches_.size()));
}

void JsonDocumentView::findPrevious() {
    if (findBar_->isHidden())
        openFind();
    if (matches_.empty())
        return;
    const int count = static_cast<int>(matches_.size());
    // The count is added because % keeps the sign in C++: from match 0 of 3, (0 - 1 + 3) % 3 gives
    // 2, the last, while -1 % 3 would stay -1.
    goToMatch((currentMatch_ - 1 + count) % count);
}

void JsonDocumentView::copySelection() const {
    // From the text itself, so that a selection through a shortened line copies the line whole.
    const std::size_t start = textOffset(editor_->SendScintilla(Sci::SCI_GETSELECTIONSTART));
    const std::size_t end = textOffset(editor_->SendScintilla(Sci::SCI_GETSELECTIONEND));
    ui::setClipboardText(shown_.substr(start, end - start));
}

void JsonDocumentView::copyDocument() const {
    // A JSON text with its format controls escaped is the same value; any other text is copied as given.
    ui::setClipboardText(isJson() ? shown_ : document_);
}

// The root, node 0, is left out here as in the menu. The path is copied in full and unescaped,
// unlike the shortened caption that contextMenu shows for it.
void JsonDocumentView::copyPath(int node) const {
    if (outline_ && node > 0 && node < outline_->size())
        ui::setClipboardText(outline_->path(node));
}

// The caller owns the menu, although this view is its parent. The node is captured by value and
// copyPath checks it again when run, so a menu kept over a change of document cannot index past
// the new outline.
std::unique_ptr<QMenu> JsonDocumentView::contextMenu(int node) {
    auto menu = std::make_unique<QMenu>(this);
    QAction* copy = menu->addAction(texts_.copy, [this] { copySelection(); });
    copy->setObjectName("CopySelection");
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(editor_->hasSelectedText());
    menu->addAction(texts_.copyDocument, [this] { copyDocument(); })->setObjectName("CopyDocument");
    const bool hasPath = outline_ && node > 0 && node < outline_->size();
    QAction* path = menu->addAction(
        hasPath ? texts_.copyPathOf.arg(ui::literalCaption(shownPath(*outline_, node))) : texts_.copyPath,
        [this, node] { copyPath(node); });
    path->setObjectName("CopyPath");
    path->setEnabled(hasPath);
    menu->addSeparator();
    QAction* find = menu->addAction(texts_.findMenu, [this] { openFind(); });
    find->setObjectName("Find");
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction* tree = menu->addAction(texts_.showTree, [this](bool on) { setTreeVisible(on); });
    tree->setObjectName("ShowTree");
    tree->setCheckable(true);
    // Taken from the button, not from the tree, which is hidden for plain text whatever the reader
    // chose. Setting the check does not run the action, since that is tied to triggered.
    tree->setChecked(treeButton_->isChecked());
    tree->setEnabled(treeButton_->isEnabled());
    return menu;
}

void JsonDocumentView::showEditorMenu(const QPoint& pos) {
    int node = -1;
    if (outline_) {
        const long at = editor_->SendScintilla(
            Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(pos.x()), static_cast<long>(pos.y()));
        // The value under the pointer, which need not be the one at the cursor.
        node = outline_->nodeAt(textOffset(at));
    }
    // For a scroll area Qt reports the position relative to the viewport, so the viewport maps it.
    // The temporary menu lives to the end of the statement, and exec returns before that.
    contextMenu(node)->exec(editor_->viewport()->mapToGlobal(pos));
}

void JsonDocumentView::showTreeMenu(const QPoint& pos) {
    const QModelIndex index = tree_->indexAt(pos);
    // A click below the last row gives an invalid index; the menu then opens with its path entry
    // disabled.
    contextMenu(index.isValid() ? JsonTreeModel::nodeOf(index) : -1)
        ->exec(tree_->viewport()->mapToGlobal(pos));
}

// Marks the given nodes and their ancestors as open, then walks down from the root. With root 0
// holding containers 1 and 4, and 2 inside 1, passing {2} expands 0 and 1 and contracts 4. An
// empty list contracts the root itself. Negative nodes are skipped; the others must lie within the
// outline.
void JsonDocumentView::foldAllExcept(const std::vector<int>& nodes) {
    if (!outline_)
        return;
    // Fold levels exist where the text was coloured; folding far down needs them everywhere.
    editor_->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    std::vector<char> open(static_cast<std::size_t>(outline_->size()), 0);
    for (int node : nodes)
        for (int at = node; at >= 0 && !open[static_cast<std::size_t>(at)]; at = outline_->node(at).parent)
            open[static_cast<std::size_t>(at)] = 1;
    // An explicit stack instead of recursion, so that deep nesting does not use up the call stack.
    // Containers that get contracted are not entered, and folds inside them stay as they were.
    std::vector<int> pending{0};
    while (!pending.empty()) {
        const int at = pending.back();
        pending.pop_back();
        const json::OutlineNode& n = outline_->node(at);
        if (!isContainer(n) || n.children.empty())
            continue;
        const auto line = static_cast<unsigned long>(lineOfNode(at));
        if (open[static_cast<std::size_t>(at)]) {
            editor_->SendScintilla(Sci::SCI_FOLDLINE, line, static_cast<long>(Sci::SC_FOLDACTION_EXPAND));
            pending.insert(pending.end(), n.children.begin(), n.children.end());
        } else {
            editor_->SendScintilla(Sci::SCI_FOLDLINE, line, static_cast<long>(Sci::SC_FOLDACTION_CONTRACT));
        }
    }
}

// True for the header line of a closed fold. Needs fold levels, which exist where the text has
// been coloured.
bool JsonDocumentView::lineFolded(int line) const {
    const long level = editor_->SendScintilla(Sci::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
    return (level & Sci::SC_FOLDLEVELHEADERFLAG) != 0 &&
           editor_->SendScintilla(Sci::SCI_GETFOLDEXPANDED, static_cast<unsigned long>(line)) == 0;
}

// Each call that paints uses up one marker, so a document takes five calls: the fifth gets 20 + 4
// = 24, and a sixth is ignored. setEditorText starts the count again. The nodes must lie within
// the outline.
void JsonDocumentView::markNodes(const std::vector<int>& nodes, const QColor& background) {
    if (!outline_ || nodes.empty() || kFirstMarker + nextMarker_ > kLastMarker)
        return;
    const int marker = kFirstMarker + nextMarker_++;
    editor_->markerDefine(QsciScintilla::Background, marker);
    editor_->setMarkerBackgroundColor(background, marker);
    for (int node : nodes) {
        const json::OutlineNode& n = outline_->node(node);
        // n.end is one past the value, so the last byte is n.end - 1; the test keeps an end of 0
        // from wrapping round.
        const int last = lineAt(n.end > 0 ? n.end - 1 : 0);
        for (int line = lineAt(n.start); line <= last; ++line)
            editor_->markerAdd(line, marker);
    }
}

}  // namespace platform::jsonview
