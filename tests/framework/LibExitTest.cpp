// LibExit and the module's windows go in either order. Each case runs in a process of its own (the
// module is loaded once per process); the sanitizer build reports any touch of freed memory.
#include "tests/framework/WindowTest.h"

namespace {

class LibExitOrder : public WindowTest {
  protected:
    LibExitOrder() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // Opens a modeless browse window bound to the language dispatcher, then destroys it before LibExit
    // or leaves it open past LibExit, used once more and destroyed as the unload destroys it; exit
    // code 0 when every step held.
    static void run(bool windowFirst) {
        auto& app = platform::ui::Application::instance();
        auto& window = app.createForm<CompaniesWindow>();
        window.showModeless();
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(3);
        if (window.B_Sair->text() != "E&xit")
            std::exit(3);
        if (windowFirst)
            app.destroyForm(&window);
        LibExit();
        LibExit();  // a second call destroys nothing
        if (!windowFirst) {
            // What the unload does to a window the application still owns, with the host's Qt alive.
            window.B_Sair->runClickHandler();
            app.destroyForm(&window);
        }
        std::exit(0);
    }
};

}  // namespace

TEST_F(LibExitOrder, WindowClosedBeforeLibExit) {
    EXPECT_EXIT(run(true), ::testing::ExitedWithCode(0), "");
}

TEST_F(LibExitOrder, WindowLeftOpenPastLibExitUntilTheUnload) {
    EXPECT_EXIT(run(false), ::testing::ExitedWithCode(0), "");
}
