/*
 * Exercises the toolkit's windows, buttons, menus, dialogs, translations and cell drawing as
 * application code uses them. Events go through the application's dispatcher, which sends a
 * handler's exception to a hook or, without one, to an error box. The fixture holds a dialog
 * script that answers and records message boxes and drives modal windows, so those tests need no
 * user. A logging window writes down its events in order, and several tests compare that log. The
 * drawing tests compare the toolkit's faster paths with Qt's own result, pixel by pixel or text by
 * text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolTip>

#include <fstream>

#include "platform/grid/RowIndicator.h"
#include "platform/language/Language.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLocalizer.h"
#include "platform/ui/WaitingPanel.h"

using namespace platform::ui;
using ::testing::ElementsAre;

namespace {

// A window that logs its events, with a button, a menu item clicking it and two edits.
class LoggingForm : public Form {
  public:
    // The object names matter as much as the captions: translations find the window, the button
    // and the menu item by them, and the modal test finds the window's name in the script's
    // record.
    LoggingForm() {
        setObjectName("F_Teste");
        button = new SpeedButton(this, "B_Grava", "&Grava", "Gravar");
        menu = new PopupMenu(this, "PopupMenu1");
        item = &menu->addItem("Grava1", "&Grava", QKeySequence("Ctrl+S"));
        // Runs the button's handler directly instead of clicking the button, so the item works
        // even while the button is disabled.
        item->onClick = [this] { button->runClickHandler(); };
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        setPopupMenu(menu);
    }

    std::vector<std::string> log;
    bool allowClose = true;
    CloseAction closeAction = CloseAction::Hide;
    SpeedButton* button;
    PopupMenu* menu;
    MenuItem* item;
    QLineEdit* first;
    QLineEdit* second;

  protected:
    // Logged for a window made through the application's createForm. One built as a local variable
    // logs no create, as the key preview test shows.
    void onCreate() override { log.push_back("create"); }
    void onShow() override { log.push_back("show"); }
    void onActivate() override { log.push_back("activate"); }
    // Asked before the window closes. Answering false keeps it open, and onClose is then not
    // reached.
    void onCloseQuery(bool& canClose) override {
        log.push_back("closeQuery");
        canClose = allowClose;
    }
    void onClose(CloseAction& action) override {
        log.push_back("close");
        action = closeAction;
    }
    void onDestroy() override { log.push_back("destroy"); }
    // Sees a key before the focused control does. Setting key to 0 swallows it, so Enter moves the
    // focus and goes no further, while other keys are logged and passed on.
    void onKeyPress(char& key) override {
        log.push_back(key == '\r' ? "enter" : std::string(1, key));
        if (key == '\r') {
            selectNext();
            key = 0;
        }
    }
};

class Toolkit : public ::testing::Test {
  protected:
    // The application object outlives the test, and the hooks set by tests refer to their local
    // variables, so a hook left in place would write to memory that is gone.
    ~Toolkit() override { Application::instance().setExceptionHook(nullptr); }
    // Lives as long as the test, so a dialog opened at any point in it meets the script instead of
    // waiting for a user.
    DialogScript script;
};

}  // namespace

TEST_F(Toolkit, HandlerExceptionsReachTheHookButASilentAbortNever) {
    std::vector<std::string> caught;
    Application::instance().setExceptionHook([&](const std::exception& e) { caught.push_back(e.what()); });
    LoggingForm form;
    form.button->onClick = [] { throw std::runtime_error("ORA-00001: chave duplicada"); };
    // The qualified name skips the button's own click and calls Qt's, which does nothing on a
    // disabled button.
    form.button->QToolButton::click();  // as the user clicks
    // A silent abort ends the handler without a message: the hook's list keeps its one entry, and
    // the empty script record shows that no error box opened in its place.
    form.button->onClick = [] { abortSilently(); };
    form.item->click();
    EXPECT_THAT(caught, ElementsAre("ORA-00001: chave duplicada"));
    EXPECT_TRUE(script.shown().empty());
}

TEST_F(Toolkit, WithoutAHookErrorsGoToTheDefaultErrorBox) {
    // No hook is set here, so dispatch catches the exception itself and shows its text. Nothing is
    // thrown to the caller.
    Application::instance().dispatch([] { throw std::runtime_error("falhou"); });
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].title, "Erro");
    EXPECT_EQ(script.shown()[0].text, "falhou");
}

TEST_F(Toolkit, MenuItemsClickTheirButtonWhateverItsState) {
    LoggingForm form;
    int clicks = 0;
    form.button->onClick = [&] { ++clicks; };
    form.button->setEnabled(false);
    form.button->QToolButton::click();  // a user cannot click a disabled button
    EXPECT_EQ(clicks, 0);
    form.item->click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Toolkit, ModalWindowRunsItsHandlersAndReturnsItsResult) {
    // The application owns this window, which the last check of this test relies on. The other
    // tests here build theirs as local variables.
    auto& form = Application::instance().createForm<LoggingForm>();
    // Runs while the window is modal, in the user's place. The first Ok is refused and the result
    // falls back to None; the second one is accepted and ends showModal. That is why the log has
    // closeQuery twice but close once.
    script.onModal = [](Form& shown) {
        auto& f = static_cast<LoggingForm&>(shown);
        f.allowClose = false;
        f.setModalResult(ModalResult::Ok);  // refused by the close query
        EXPECT_EQ(f.modalResult(), ModalResult::None);
        EXPECT_TRUE(f.isShowingModal());
        f.allowClose = true;
        f.setModalResult(ModalResult::Ok);
    };
    EXPECT_EQ(form.showModal(), ModalResult::Ok);
    EXPECT_FALSE(form.isVisible());
    EXPECT_THAT(form.log, ElementsAre("create", "show", "activate", "closeQuery", "closeQuery", "close"));
    EXPECT_THAT(script.modalWindows, ElementsAre("F_Teste"));

    // Closing with Free makes the application give the window up, so after closeForm only its
    // address is used, never the window itself.
    form.closeAction = CloseAction::Free;
    form.showModeless();
    form.closeForm();
    EXPECT_FALSE(Application::instance().owns(&form));
}

TEST_F(Toolkit, CloseOnAModalWindowEndsItWithCancel) {
    LoggingForm form;
    // Closes without setting a result. The modal call still has to return something, and Cancel
    // tells the caller that nothing was confirmed.
    script.onModal = [](Form& shown) { shown.closeForm(); };
    EXPECT_EQ(form.showModal(), ModalResult::Cancel);
}

// An error while showing goes to the caller of showModal, not to the hook, and the window must be
// neither visible nor modal afterwards, or the caller would be left with a half-open window.
TEST_F(Toolkit, AnExceptionFromTheShowHandlerReachesTheCaller) {
    struct Failing : LoggingForm {
        void onShow() override { throw std::runtime_error("tabela inexistente"); }
    } form;
    EXPECT_THROW(form.showModal(), std::runtime_error);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.isShowingModal());
}

TEST_F(Toolkit, KeyPreviewSeesEnterFirstAndMovesTheFocus) {
    LoggingForm form;
    form.setKeyPreview(true);
    form.showModeless();
    form.activateWindow();
    form.first->setFocus();
    // Lets the activation and the focus change take effect before the key is sent, because the
    // preview moves on from the control that has the focus.
    QApplication::processEvents();
    // The text \"\\r\" matters as well as the key code: the preview receives a character, and the
    // window's handler compares it with '\\r'.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(form.first, &enter);
    EXPECT_EQ(form.activeControl(), form.second);
    // This key is previewed too, which puts \"a\" in the log, and since the handler leaves it
    // unchanged it then reaches the edit.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(form.second, &letter);
    EXPECT_EQ(form.second->text(), "a");  // other keys pass on
    EXPECT_THAT(form.log, ElementsAre("show", "activate", "enter", "a"));
    form.setActiveControl(nullptr);
    EXPECT_EQ(form.activeControl(), nullptr);
}

TEST_F(Toolkit, MessageBoxesTakeTheScriptedAnswers) {
    // Answers are used up in the order they are given, one for each confirmation.
    script.answer(ModalResult::No);
    script.answer(ModalResult::Cancel);
    EXPECT_EQ(confirm("Deseja excluir registro?"), ModalResult::No);
    EXPECT_EQ(confirm("Dados alterados. Deseja gravar o registro?", MessageButtons::YesNoCancel),
              ModalResult::Cancel);
    // Warnings and information boxes ask nothing, so they need no scripted answer and work
    // although both answers are already spent.
    showWarning("Operação permitida somente a usuários administradores de API.");
    showInformation("Execução das integrações concluida.");
    // With no answer left, confirm throws instead of waiting. The box is recorded before that,
    // which is why five titles are expected below.
    EXPECT_THROW(confirm("sem resposta"), std::logic_error);

    std::vector<std::string> titles;
    for (const auto& shown : script.shown())
        titles.push_back(shown.title);
    EXPECT_THAT(titles,
                ElementsAre("Confirmação", "Confirmação", "Advertência", "Informação", "Confirmação"));
}

TEST_F(Toolkit, LanguageDispatcherRetranslatesBoundWindows) {
    LanguageDispatcher dispatcher({"Portuguese", "Spanish", "English"});
    LoggingForm form;
    TranslationComponent texts(&form);
    // The texts stand in the order of the dispatcher's languages. An empty one falls back to the
    // first language, Portuguese.
    texts.setCaption("F_Teste", {"Console", "Consola", "Console"});
    texts.setCaption("B_Grava", {"&Grava", "", "&Save"});
    texts.setCaption("Grava1", {"&Grava", "G&raba", "&Save"});
    texts.setHint("B_Grava", {"Gravar e fechar a tela", "", ""});
    texts.setString("IDS_0",
                    {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
    texts.bind(dispatcher);

    // Languages count from 1, so 2 is Spanish and, with three languages, 4 is out of range. Bound
    // windows change at once, with no further call to the component.
    dispatcher.setActiveLanguage(2);
    EXPECT_EQ(form.windowTitle(), "Consola");
    EXPECT_EQ(form.button->text(), "&Grava");  // no Spanish text: Portuguese
    EXPECT_EQ(form.item->text(), "G&raba");
    EXPECT_EQ(texts.string("IDS_0"), "Desea borrar el registro?");
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(form.button->text(), "&Save");
    // The hint has no English text, so it stays Portuguese even though the caption of the same
    // button has changed.
    EXPECT_EQ(form.button->toolTip(), "Gravar e fechar a tela");
    EXPECT_EQ(texts.string("IDS_0"), "Do you delete record?");
    EXPECT_THROW(dispatcher.setActiveLanguage(4), std::out_of_range);
    EXPECT_THROW(texts.string("IDS_9"), std::out_of_range);
}

// Checked for freed memory by the sanitizer build: neither order may touch the one already gone.
TEST_F(Toolkit, DispatcherAndBoundWindowsGoInEitherOrder) {
    // The first round destroys the dispatcher before the component bound to it, the second the
    // component and its window before the dispatcher.
    for (const bool dispatcherFirst : {true, false}) {
        auto dispatcher = std::make_unique<LanguageDispatcher>(std::vector<std::string>{"pt", "es", "en"});
        auto form = std::make_unique<LoggingForm>();
        auto texts = std::make_unique<TranslationComponent>(form.get());
        texts->setString("IDS_0", {"Sim", "Sí", "Yes"});
        texts->bind(*dispatcher);
        dispatcher->setActiveLanguage(3);
        if (dispatcherFirst) {
            dispatcher.reset();
            EXPECT_EQ(texts->string("IDS_0"), "Yes");  // keeps its last language
            LanguageDispatcher next({"pt", "es", "en"});
            texts->bind(next);  // rebinding must not reach the dispatcher that is gone
            // Binding takes over the new dispatcher's language at once: it starts at its first
            // language, so the text goes from \"Yes\" back to \"Sim\".
            EXPECT_EQ(texts->string("IDS_0"), "Sim");
            texts.reset();
            // The component is already gone, so this change must find it struck off the
            // dispatcher's list, as must the one in the other branch.
            next.setActiveLanguage(2);
        } else {
            texts.reset();
            form.reset();
            dispatcher->setActiveLanguage(2);
        }
    }
}

TEST_F(Toolkit, BusyCursorComesBackAfterAnError) {
    try {
        // The cursor is tied to this object's scope, so the unwinding caused by the throw restores
        // it without any code in the handler.
        BusyCursor busy;
        EXPECT_TRUE(cursorIsBusy());
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(cursorIsBusy());
}

TEST_F(Toolkit, ClipboardKeepsPlainTextWithLineBreaks) {
    setClipboardText("****** Mensagem Exibida ******\nlinha 1\nlinha 2\n");
    EXPECT_EQ(clipboardText(), "****** Mensagem Exibida ******\nlinha 1\nlinha 2\n");
}

TEST(TextLocalizerTest, TranslatesOnlyWhenActiveAndFallsBackToTheBuiltInText) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("traducaodevexpress.ini").toStdString();
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before it is loaded. Its lines end in \\r\\n, which must not become part of a text.
    std::ofstream(path)
        << "[1]\r\nGridNoDataInfoText=<Sem dados para exibir>\r\n[2]\r\nGridNoDataInfoText=<Sin datos>\r\n";
    TextLocalizer localizer;
    localizer.loadFromFile(path);
    // Loading alone changes nothing: until the localizer is active, the built-in text given by the
    // caller is returned.
    EXPECT_EQ(localizer.text("GridNoDataInfoText", "<No data to display>"), "<No data to display>");
    // The index names the section of the file, so 1 reads the texts under [1]. A key missing there
    // falls back to the built-in text, whereas a missing file is an error.
    localizer.setLanguageIndex(1);
    localizer.setActive(true);
    EXPECT_EQ(localizer.text("GridNoDataInfoText", "<No data to display>"), "<Sem dados para exibir>");
    EXPECT_EQ(localizer.text("GridGroupByBoxCaption", "Drag a column here"), "Drag a column here");
    EXPECT_THROW(localizer.loadFromFile(dir.filePath("missing.ini").toStdString()), std::runtime_error);
}

TEST_F(Toolkit, WaitingPanelIsCentredOverItsWidgetAndGoesWhenTheWorkFails) {
    QWidget window;
    auto* grid = new QWidget(&window);
    // The widget starts 60 pixels below the top of its window, so a panel centred over the window
    // instead would be off by more than the tolerance.
    grid->setGeometry(0, 60, 800, 400);
    auto* panel = new WaitingPanel(grid, "pnlAguarde", "...Aguarde Carregando dados");
    window.resize(800, 460);
    window.show();
    EXPECT_FALSE(panel->isVisible());

    // Compares in the grid's own coordinates, since the panel is its child. One pixel of
    // difference is allowed because whole-number centres round: a width of 800 has its centre at
    // 399.
    const auto centred = [&] {
        const QPoint offset = panel->geometry().center() - grid->rect().center();
        return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
    };
    try {
        // Shows the panel for as long as this object lives, so it goes away on a normal end and on
        // an exception alike.
        WaitingPanel::During during(*panel);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(centred());
        EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(panel->text()) + 24)
            << "the whole text with room around it";
        // Resized while the panel is up, so its position has to be worked out again: the centre
        // moves from (399, 199) to (599, 349).
        grid->resize(1200, 700);
        EXPECT_TRUE(centred()) << "it follows its widget";
        throw std::runtime_error("falhou");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(panel->isVisible());
}

namespace {

// The same cells drawn the way the style draws every cell.
class StyleDrawnDelegate : public CurrentRowDelegate {
  public:
    using CurrentRowDelegate::CurrentRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The style's own drawing, past the delegate's single-layout one, is what it is compared with.
        QStyledItemDelegate::paint(painter, option, index);  // NOLINT(bugprone-parent-virtual-call)
    }
};

}  // namespace

TEST(GridCellDrawing, CellsLookExactlyAsTheStyleDrawsThem) {
    QStandardItemModel model(5, 4);
    // Returns the new item so that a cell's alignment, colour or font can be set in the same
    // statement.
    const auto put = [&](int row, int column, const QString& text) {
        auto* item = new QStandardItem(text);  // owned by the model
        model.setItem(row, column, item);
        return item;
    };
    put(0, 0, "Lote 12");
    put(0, 1, "1.234,50")->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    put(0, 2, "");
    put(0, 3, "Uma mensagem de retorno longa demais para a coluna");
    put(1, 0, "ERRO")->setForeground(QColor(200, 0, 0));
    put(1, 1, "Pendente")->setBackground(QColor(255, 255, 160));
    QFont bold("Liberation Sans", 9);
    bold.setBold(true);
    put(1, 2, "Negrito")->setFont(bold);
    put(1, 3, "centro")->setTextAlignment(Qt::AlignCenter);
    put(2, 0, "marcado")->setCheckable(true);
    put(2, 1, "Ação às 10:00");
    put(3, 0, "W");
    put(3, 3, "duas\nlinhas");
    // Long texts: a logged document, one of narrow letters, combining accents and surrogate pairs.
    put(4, 0, QString("{\"gta\":1}").repeated(200));
    put(4, 1, QString("il").repeated(1000));
    put(4, 2, QString("Ac\u0327a\u0303o ").repeated(300));
    put(4, 3, QString("Carca\u00e7a \U0001F404 ").repeated(200));
    QTableView view;
    view.setModel(&model);
    view.resize(520, 200);
    // Narrower than the long message in this column, so that cell has to be wrapped or cut short,
    // where a difference between the two drawings is most likely.
    view.setColumnWidth(3, 120);
    view.show();
    // The current cell is the one with a background of its own, so the two looks meet in one cell.
    view.setCurrentIndex(model.index(1, 1));
    // Draws the same view with the delegate given and returns the picture, so the delegate is the
    // only thing that differs between two calls with the same wrapping.
    const auto drawn = [&](QAbstractItemDelegate* delegate) {
        view.setItemDelegate(delegate);
        return view.viewport()->grab().toImage();
    };
    StyleDrawnDelegate byStyle(&view);
    CurrentRowDelegate fast(&view);
    for (const bool wrap : {true, false}) {
        view.setWordWrap(wrap);
        const QImage expected = drawn(&byStyle);
        const QImage actual = drawn(&fast);
        // Must hold before the loop, which reads both pictures at the same coordinates and takes
        // its limits from the expected one.
        ASSERT_EQ(actual.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                differing += expected.pixel(x, y) != actual.pixel(x, y);
        EXPECT_EQ(differing, 0) << (wrap ? "with" : "without") << " word wrap";
    }
    // The view does not own its delegates, and both are destroyed before it, so it must stop using
    // them first.
    view.setItemDelegate(nullptr);
}

// Eliding only the start of a long text gives what eliding the whole of it gives.
TEST(GridCellDrawing, ALongTextElidesFromItsStartAsFromTheWhole) {
    const QFontMetrics metrics(QFont("Liberation Sans", 9));
    // Besides plain long texts there are characters made of two code units, and zero-width spaces
    // and combining accents, which lengthen a text without widening it. A head cut by counting
    // characters would fail on these.
    const QString texts[] = {
        "curto",
        QString("{\"gta\":1}").repeated(500),
        QString("i").repeated(3000),
        QString("Ac\u0327a\u0303o ").repeated(500),
        QString("\U0001F404").repeated(500),
        QString("\u200B").repeated(3000) + "fim",
        QString("x").repeated(61) + QString("\u0301").repeated(200),
    };
    // Widths 0 and 1 have no room for text, while 600 holds \"curto\" whole. In each case the head
    // must be a true start of the text and elide to the same result.
    for (const QString& text : texts)
        for (const int width : {0, 1, 7, 40, 120, 600}) {
            const QString head = elisionHead(text, metrics, width);
            EXPECT_TRUE(text.startsWith(head));
            EXPECT_EQ(metrics.elidedText(head, Qt::ElideRight, width),
                      metrics.elidedText(text, Qt::ElideRight, width))
                << text.left(12).toStdString() << "... in " << width << " pixels";
        }
    // A head that simply returned the whole text would pass all the checks above. This one demands
    // a real cut: fewer than 100 of 5000 letters for 120 pixels.
    EXPECT_LT(elisionHead(QString("W").repeated(5000), metrics, 120).size(), 100) << "the head is used";
}

// A signal's handler gets the signal's arguments, or none, and its errors reach the hook instead of
// leaving through Qt's event loop.
TEST_F(Toolkit, SignalHandlersRunThroughTheDispatcher) {
    std::vector<std::string> caught;
    Application::instance().setExceptionHook([&](const std::exception& e) { caught.push_back(e.what()); });
    QLineEdit edit;
    std::vector<std::string> texts;
    int changes = 0;
    connectDispatched(&edit, &QLineEdit::textChanged, &edit,
                      [&](const QString& text) { texts.push_back(text.toStdString()); });
    connectDispatched(&edit, &QLineEdit::textChanged, &edit, [&] { ++changes; });
    // Connected last and failing on each change. The error must stop at the dispatcher, or it
    // would come out of setText below.
    connectDispatched(&edit, &QLineEdit::textChanged, &edit, [] { throw std::runtime_error("falhou"); });
    // Two real changes, from empty to a word and back, so each handler runs twice: two texts, two
    // counts and two caught errors.
    edit.setText("Carcaça");
    edit.setText("");
    EXPECT_THAT(texts, ElementsAre("Carcaça", ""));
    EXPECT_EQ(changes, 2);
    EXPECT_THAT(caught, ElementsAre("falhou", "falhou"));
}

namespace {

// Markup that changes what is shown without loading anything endless.
const QString kMarkup = "<b>negrito</b> <i>itálico</i> <a href=\"x\">vínculo</a> <img src=\"nada.png\">";

// Qt shows a tooltip in a label that is a window of its own, so it is looked for among the
// top-level widgets by its window type. Null means that none is visible.
QLabel* shownToolTip() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* tip = qobject_cast<QLabel*>(top);
            tip && tip->windowType() == Qt::ToolTip && tip->isVisible())
            return tip;
    return nullptr;
}

}  // namespace

TEST_F(Toolkit, MessageBoxesAndTooltipsShowMarkupAsPlainTextInEveryWindow) {
    std::vector<std::pair<Qt::TextFormat, std::string>> boxes;
    // Called while the box is on screen, so it records the format and text that a user would see,
    // not just what was passed in.
    script.onMessageBox = [&](QMessageBox& box) {
        boxes.emplace_back(box.textFormat(), box.text().toStdString());
        EXPECT_TRUE(box.isVisible());
    };
    showError(kMarkup.toStdString());
    // Needed by the confirmation alone; the error box before it asks nothing.
    script.answer(ModalResult::Yes);
    EXPECT_EQ(confirm(kMarkup.toStdString()), ModalResult::Yes);
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& [format, text] : boxes) {
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(text, kMarkup.toStdString());
    }

    // A tooltip of any widget of a window, and a cell's from a model, as Qt shows them.
    LoggingForm form;
    form.resize(400, 300);
    auto* view = new QTableView(&form);
    QStandardItemModel model(1, 1);
    auto* cell = new QStandardItem("célula");
    // The added words tell this tip from the edit's, so a tooltip still showing from the first
    // case cannot pass for the cell's.
    cell->setToolTip(kMarkup + " da célula");
    model.setItem(0, 0, cell);
    view->setModel(&model);
    view->setGeometry(0, 100, 300, 150);
    form.first->setToolTip(kMarkup);
    form.show();
    struct Case {
        QWidget* widget;
        QPoint at;
        QString tip;
    };
    // The cell's event goes to the viewport, because that is the widget lying under the mouse in a
    // table, and the cell's rectangle is given in its coordinates.
    for (const Case& c :
         {Case{form.first, {4, 4}, kMarkup},
          Case{view->viewport(), view->visualRect(model.index(0, 0)).center(), kMarkup + " da célula"}}) {
        // Sent directly instead of waiting for the mouse to rest. It carries the point twice,
        // within the widget to find the cell and on the screen to place the tip.
        QHelpEvent event(QEvent::ToolTip, c.at, c.widget->mapToGlobal(c.at));
        QApplication::sendEvent(c.widget, &event);
        const QLabel* tip = shownToolTip();
        ASSERT_TRUE(tip) << c.tip.toStdString();
        EXPECT_EQ(tip->textFormat(), Qt::PlainText);
        EXPECT_EQ(tip->text(), c.tip);
        QToolTip::hideText();
        QApplication::processEvents();
    }
}
