// The console and its windows driven by the keyboard alone.
#include <QApplication>
#include <QTest>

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

}  // namespace

TEST_F(ConsoleKeyboard, TabReachesEveryControlOfTheConsoleInReadingOrder) {
    TF_ConsoleIntegracao& console = openConsole();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), console.view_Recurso);
    // From the grid Tab goes on to the buttons beside it, the tool strip, the API filter, and back;
    // a disabled or hidden button is passed by.
    selectResource(5);  // a job and an initial load
    EXPECT_THAT(tabCycle(),
                ElementsAre("B_IniciarJob", "B_Detalhe", "B_Historico", "B_CargaInicial", "B_ExportarCsv",
                            "B_Novo", "B_Altera", "B_Exclui", "B_Localiza", "B_Sair", "cxApi"));
    selectResource(8);  // on demand, with an initial load
    EXPECT_THAT(tabCycle(Qt::ShiftModifier),
                ElementsAre("cxApi", "B_Sair", "B_Localiza", "B_Exclui", "B_Altera", "B_Novo",
                            "B_ExportarCsv", "B_CargaInicial", "B_Detalhe", "B_Executar"));
    EXPECT_EQ(QApplication::focusWidget(), console.view_Recurso);

    // A focused button runs on Space.
    selectResource(5);
    console.B_Historico->setFocus(Qt::TabFocusReason);
    script.onModal = [](Form& window) { window.closeForm(); };
    QTest::keyClick(console.B_Historico, Qt::Key_Space);
    EXPECT_THAT(script.modalWindows, ElementsAre("F_JobHistory"));
}
