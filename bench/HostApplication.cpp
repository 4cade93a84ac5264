// The module's load sequence creates windows while the program initialises, as in a host that has
// its application object before it loads the library; never destroyed, like a host's. Linked into
// the benchmarks that open windows.
#include <QApplication>

#include <cstdlib>

namespace {

int qtArgc = 1;
char programName[] = "kravo_bench";
char* qtArgv[] = {programName, nullptr};

struct HostApplication {
    HostApplication() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QApplication(qtArgc, qtArgv);  // deliberately never destroyed
    }
};
__attribute__((init_priority(101))) HostApplication hostApplication;

}  // namespace
