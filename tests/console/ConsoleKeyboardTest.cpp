// The console and its windows driven by the keyboard alone.
#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>

#include "console/JobHistoryWindow.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"

#include "tests/console/ConsoleWindowTest.h"

using namespace platform::ui;
using ::testing::ElementsAre;

namespace {

using ConsoleKeyboard = ConsoleWindowTest;

// The controls Tab reaches from the focused one, in order, until the focus comes back to it.
std::vector<std::string> tabCycle(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    std::vector<std::string> reached;
    QWidget* start = QApplication::focusWidget();
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start)
            break;
        reached.push_back(now->objectName().toStdString());
    }
    return reached;
}

// Presses the Alt+letter of each shown, enabled button and label of the window, and lists those whose
// key does not run their own command: a button's click, a label's focus on its control. A button's
// handler is held back meanwhile, so that nothing else happens.
std::vector<std::string> mnemonicsThatMiss(QWidget& window) {
    std::vector<std::string> missed;
    const auto press = [&](const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty())
            return false;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, key[0].key(),
                        key[0].keyboardModifiers());
        return true;
    };
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || !button->isEnabled() || button->window() != &window)
            continue;
        auto* speedButton = dynamic_cast<SpeedButton*>(button);
        if (!speedButton)
            continue;
        int clicks = 0;
        const std::function<void()> handler = std::exchange(speedButton->onClick, [&] { ++clicks; });
        if (press(button->text())) {
            // A key presses the button at once and releases it a moment later, as a user sees it.
            QDeadlineTimer deadline(2000);
            while (clicks == 0 && !deadline.hasExpired())
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (clicks != 1)
                missed.push_back(button->text().toStdString());
        }
        speedButton->onClick = handler;
    }
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->buddy() || !label->isVisibleTo(&window) || !label->buddy()->isEnabled())
            continue;
        if (press(label->text()) && QApplication::focusWidget() != label->buddy())
            missed.push_back(label->text().toStdString());
    }
    return missed;
}

// Each language with what the window's buttons read in it, so that a test shows it really switched.
struct LanguageCase {
    int language;
    const char* find;
};
constexpr LanguageCase kLanguages[] = {{1, "&Localiza"}, {2, "En&contra"}, {3, "&Find"}};

}  // namespace

TEST_F(ConsoleKeyboard, EachMnemonicOfEachWindowRunsItsCommandInEachLanguage) {
    TF_ConsoleIntegracao& console = openConsole();
    for (const LanguageCase& c : kLanguages) {
        SCOPED_TRACE(c.language);
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
        ASSERT_EQ(console.B_Localiza->text(), c.find);
        selectResource(5);  // a job, so that "Histórico" is enabled
        // The window system gives the focus back to the console when the windows it opened close.
        console.activateWindow();
        QApplication::processEvents();
        EXPECT_THAT(mnemonicsThatMiss(console), ::testing::IsEmpty()) << "console";

        script.onModal = [](Form& window) {
            EXPECT_THAT(mnemonicsThatMiss(window), ::testing::IsEmpty()) << window.objectName().toStdString();
            window.closeForm();
        };
        userClick(console.B_Historico);
        selectResource(1);  // logged exchanges, and the preview of a re-send
        userClick(console.B_Detalhe);
        userClick(console.B_Altera);
        EXPECT_THAT(script.modalWindows, ElementsAre("F_JobHistory", "F_ConsoleIntegracaoDetalheLog",
                                                     "F_ConsoleIntegracaoDetalhe"));
        script.modalWindows.clear();
    }
    EXPECT_THAT(errors, ::testing::IsEmpty());
}

TEST_F(ConsoleKeyboard, TabReachesEveryControlOfTheConsoleInReadingOrder) {
    TF_ConsoleIntegracao& console = openConsole();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), console.view_Recurso);
    // From the grid Tab goes on to the buttons beside it, the tool strip, the API filter, and back;
    // a disabled or hidden button is passed by.
    selectResource(5);  // a job and an initial load
    EXPECT_THAT(tabCycle(), ElementsAre("B_IniciarJob", "B_Detalhe", "B_Falhas", "B_Historico",
                                        "B_CargaInicial", "B_Alertas", "B_ExportarCsv", "B_Novo", "B_Altera",
                                        "B_Exclui", "B_Localiza", "B_Sair", "cxApi"));
    selectResource(8);  // on demand, with an initial load
    EXPECT_THAT(
        tabCycle(Qt::ShiftModifier),
        ElementsAre("cxApi", "B_Sair", "B_Localiza", "B_Exclui", "B_Altera", "B_Novo", "B_ExportarCsv",
                    "B_Alertas", "B_CargaInicial", "B_Falhas", "B_Detalhe", "B_Executar"));
    EXPECT_EQ(QApplication::focusWidget(), console.view_Recurso);

    // A focused button runs on Space; a dotted frame shows which has the focus.
    selectResource(5);
    console.B_Historico->setFocus(Qt::TabFocusReason);
    console.resize(1366, 768);
    screenshot(console, "console-focus-on-a-panel-button");
    script.onModal = [](Form& window) { window.closeForm(); };
    QTest::keyClick(console.B_Historico, Qt::Key_Space);
    EXPECT_THAT(script.modalWindows, ElementsAre("F_JobHistory"));
}
