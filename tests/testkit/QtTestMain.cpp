// Test main for suites with windows: a Qt application on the offscreen platform, no display needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QOpenGLContext>

#include <cstdlib>

namespace {

// The module's load sequence creates windows while the program initialises, as it does when a host
// that already has its application object loads the library; so this one exists before it, and,
// like a host's, it outlives the module's windows: it is never destroyed.
int qtArgc = 1;
char programName[] = "kravo-test";
char* qtArgv[] = {programName, nullptr};

struct HostApplication {
    HostApplication() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        application = new QApplication(qtArgc, qtArgv);  // deliberately never destroyed
        // A window destroyed while the program exits asks for the current context. The per-thread
        // store behind that answer is made on first use; made here, before the module's globals,
        // it is released after them, as a host's would be.
        QOpenGLContext::currentContext();
    }
    QApplication* application;
};
__attribute__((init_priority(101))) HostApplication hostApplication;

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
