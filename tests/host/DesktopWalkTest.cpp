// kravo-host on a real X display (Xvfb) with a window manager (openbox), driven by the keyboard alone
// through xdotool, as a user who works without the mouse meets the console.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <memory>
#include <stdexcept>
#include <string>

#include "tests/testkit/TestDatabase.h"
#include "tests/testkit/XvfbServer.h"

namespace {

constexpr int kWindowTimeoutMs = 30000;

// A program on the test's display, stopped with the object.
class DisplayProgram {
  public:
    DisplayProgram(const QProcessEnvironment& environment, const QString& program,
                   const QStringList& arguments) {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, arguments);
        if (!process_.waitForStarted())
            throw std::runtime_error(program.toStdString() + " did not start");
    }
    ~DisplayProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000))
                process_.kill();
            process_.waitForFinished();
        }
    }
    DisplayProgram(const DisplayProgram&) = delete;
    DisplayProgram& operator=(const DisplayProgram&) = delete;

    // The exit status once it ended by itself within the time, else -1.
    int exitCode(int timeoutMs) {
        if (!process_.waitForFinished(timeoutMs))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    QString output() { return QString::fromLocal8Bit(process_.readAll()); }

  private:
    QProcess process_;
};

// The X display with its window manager, and xdotool on it.
class Desktop {
  public:
    Desktop() : environment_(QProcessEnvironment::systemEnvironment()) {
        environment_.insert("DISPLAY", QString::fromStdString(server_.display()));
        environment_.insert("QT_QPA_PLATFORM", "xcb");
        environment_.remove("WAYLAND_DISPLAY");
        windowManager_ =
            std::make_unique<DisplayProgram>(environment_, "openbox", QStringList{"--sm-disable"});
        // The window manager is ready once it says which desktop is current.
        QDeadlineTimer deadline(kWindowTimeoutMs);
        while (xdotool({"get_desktop"}) != 0)
            if (deadline.hasExpired())
                throw std::runtime_error("openbox did not take the display");
    }
    const QProcessEnvironment& environment() const { return environment_; }

    int xdotool(const QStringList& arguments, int timeoutMs = kWindowTimeoutMs) const {
        QProcess x;
        x.setProcessEnvironment(environment_);
        x.start("xdotool", arguments);
        if (!x.waitForFinished(timeoutMs)) {
            x.kill();
            x.waitForFinished();
            return -1;
        }
        return x.exitCode();
    }
    // Waits for a shown window whose title matches; it is made active.
    bool windowShown(const QString& title) const {
        return xdotool({"search", "--sync", "--onlyvisible", "--name", title, "windowactivate", "--sync"}) ==
               0;
    }
    bool windowGone(const QString& title) const {
        QDeadlineTimer deadline(kWindowTimeoutMs);
        while (xdotool({"search", "--onlyvisible", "--name", title}) == 0)
            if (deadline.hasExpired())
                return false;
        return true;
    }
    // Keys, one after the other, to the active window, as typed.
    void keys(const QStringList& keys) const { xdotool(QStringList{"key", "--delay", "80"} + keys); }

  private:
    testkit::XvfbServer server_;
    QProcessEnvironment environment_;
    std::unique_ptr<DisplayProgram> windowManager_;
};

struct WalkCase {
    int language;
    QString console, log, warning;  // window titles, as patterns
    QString details, run, exit;     // the commands' Alt keys
};

}  // namespace

TEST(DesktopWalk, TheConsoleWorksByKeyboardAloneInEachLanguage) {
    std::unique_ptr<Desktop> desktop;
    try {
        desktop = std::make_unique<Desktop>();
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no X display for the walk: " << e.what();
    }
    testkit::TestDatabase database;
    const WalkCase cases[] = {
        {1, "^Console de Integra.*o$", "^Console de Integra.* - LOG$", "^Advert.*ncia$", "alt+d", "alt+x",
         "alt+s"},
        {2, "^Consola de Integraci.*n$", "^Consola de Integraci.* - LOG$", "^Advert.*ncia$", "alt+d", "alt+j",
         "alt+s"},
        {3, "^Integration Console$", "^Integration Console - LOG$", "^Advert.*ncia$", "alt+t", "alt+r",
         "alt+x"},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.language);
        DisplayProgram host(
            desktop->environment(), KRAVO_HOST_PATH,
            {"--server",
             QString::fromStdString(database.connectionString("kravo_admin")) + " options=-crole=kravo_user",
             "--language", QString::number(c.language)});
        ASSERT_TRUE(desktop->windowShown(c.console)) << host.output().toStdString();

        // Ctrl+F belongs to the filter builder, which the console does not offer: nothing opens, and
        // the next key reaches the console.
        desktop->keys({"ctrl+f", c.details});
        ASSERT_TRUE(desktop->windowShown(c.log));

        // Esc on the open list of periods closes the list alone: the viewer goes on answering its keys.
        desktop->keys({"alt+p", "alt+Down", "Escape", c.run});
        ASSERT_TRUE(desktop->windowShown(c.warning)) << "the viewer's Run says what it needs";
        desktop->keys({"Return"});
        ASSERT_TRUE(desktop->windowGone(c.warning));
        ASSERT_TRUE(desktop->windowShown(c.log));
        desktop->keys({"Escape"});
        ASSERT_TRUE(desktop->windowGone(c.log));

        // Tab leaves the grid for the first enabled button beside it, "Detalhes"; Space presses it.
        ASSERT_TRUE(desktop->windowShown(c.console));
        desktop->keys({"Tab", "space"});
        ASSERT_TRUE(desktop->windowShown(c.log));
        desktop->keys({"Escape"});
        ASSERT_TRUE(desktop->windowGone(c.log));

        ASSERT_TRUE(desktop->windowShown(c.console));
        desktop->keys({c.exit});
        EXPECT_EQ(host.exitCode(kWindowTimeoutMs), 0) << host.output().toStdString();
    }
}
