// Windows on a real X display without a window manager (Xvfb), as a bare workstation session shows
// them: nothing maximizes a window but the window itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/ui/Form.h"
#include "tests/testkit/XvfbServer.h"

using namespace platform::ui;

namespace {

// A window whose layout alone would make it small: a grid of nine rows.
class GridWindow : public Form {
  public:
    GridWindow() {
        rows.setColumnCount(2);
        for (int r = 0; r < 9; ++r)
            rows.appendRow({new QStandardItem("a"), new QStandardItem("b")});
        grid = new QTableView(this);
        grid->setModel(&rows);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid);
    }
    QStandardItemModel rows;
    QTableView* grid;
};

}  // namespace

TEST(WindowSystem, AMaximizedWindowTakesTheAvailableAreaWithoutAWindowManager) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    GridWindow window;
    window.setMaximized();
    window.showModeless();
    // The X server's answers to the window's mapping arrive when they will on a busy machine.
    QDeadlineTimer deadline(2000);
    do
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    while (!(window.isMaximized() && window.geometry() == area) && !deadline.hasExpired());
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.geometry(), area);
    EXPECT_FALSE(window.grid->verticalScrollBar()->isVisible()) << "nine rows fit a maximized grid";

    const QRect restored = window.normalGeometry();
    EXPECT_GE(restored.width(), area.width() * 3 / 4);
    EXPECT_GE(restored.height(), area.height() * 3 / 4);
    EXPECT_TRUE(area.contains(restored));
    EXPECT_LE((restored.center() - area.center()).manhattanLength(), 2);
    window.close();
}

namespace {

// The tests on a display of their own; main reports what escapes it.
int run(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return RUN_ALL_TESTS();
    const testkit::XvfbServer server;
    qputenv("DISPLAY", QByteArray::fromStdString(server.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
