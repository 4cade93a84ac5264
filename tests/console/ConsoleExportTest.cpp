/*
 * Checks when the console opens modally, depending on how far the server's clock is from the
 * workstation's, and that the console and its editor take their language from the session. The
 * comparison itself is tested on fixed dates; the other clock tests move the database session's
 * time zone and then call the exported function, which reads the clocks during the call, so the
 * shift has to come first. A second argument of 1 asks for a modal window, 0 for one that stays
 * open after the call. What the user would have met is read from the script's lists of modal
 * windows and message texts.
 */
#include <QDateTime>

#include <cstdio>

#include "module/kravo_integracao.h"
#include "tests/console/ConsoleWindowTest.h"

using namespace platform::ui;
using platform::db::DateTime;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr const char* kClockWarning = "Data/hora do servidor é muito diferente do computador local.";

class ConsoleExport : public ConsoleWindowTest {
  protected:
    // Moves the server's clock, as the session sees it, by the given minutes from the workstation's.
    void shiftServerClock(int minutes) {
        // The shift is added to the workstation's own UTC offset, so the server's local time ends
        // up just that many minutes away from it. With an offset of -180 and a shift of 179 the
        // total is -1, written as "-00:01".
        const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60 + minutes;
        char zone[32];
        // The sign is taken from the total and the two parts from absolute values: -1 / 60 is 0
        // and would lose the minus.
        std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                      std::abs(offset) % 60);
        testkit::exec(host.get(), std::string("SET TIME ZONE INTERVAL '") + zone + "' HOUR TO MINUTE");
    }
    // Closes each modal window at once, as a user who only looks.
    void closeModalWindows() {
        script.onModal = [](Form& window) { window.closeForm(); };
    }
};

}  // namespace

TEST(ClockCheck, ThreeHoursEitherWayPassAndOneSecondMoreDoesNot) {
    const DateTime local = DateTime::fromParts({2026, 12, 15, 10, 30, 0});
    // Differences between dates are counted in days, so 0.125 is three hours.
    const double second = 1.0 / 86400;
    struct Case {
        double difference;
        bool accepted;
    };
    const Case cases[] = {
        {0, true},
        {0.125, true},
        {-0.125, true},
        {0.125 + second, false},
        {-0.125 - second, false},
        {0.125 - second, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serverClockAcceptable(local + c.difference, local), c.accepted)
            << c.difference * 86400 << " s";
    // Times built from their parts, as the server's and the workstation's clocks give them.
    EXPECT_TRUE(serverClockAcceptable(DateTime::fromParts({2026, 12, 15, 13, 30, 0}), local));
    EXPECT_TRUE(serverClockAcceptable(DateTime::fromParts({2026, 12, 15, 7, 30, 0}), local));
    EXPECT_FALSE(serverClockAcceptable(DateTime::fromParts({2026, 12, 15, 13, 30, 1}), local));
    EXPECT_FALSE(serverClockAcceptable(DateTime::fromParts({2026, 12, 15, 7, 29, 59}), local));
    // The server's clock has whole seconds; the workstation's has milliseconds.
    const DateTime localLater = DateTime::fromParts({2026, 12, 15, 10, 30, 0, 900});
    // The workstation stands at 10:30:00.900, 3 h 0.9 s after 07:30:00, and this still passes.
    EXPECT_TRUE(serverClockAcceptable(DateTime::fromParts({2026, 12, 15, 7, 30, 0}), localLater));
    EXPECT_TRUE(serverClockAcceptable(DateTime::fromParts({2026, 12, 15, 13, 30, 0}), localLater));
    EXPECT_FALSE(serverClockAcceptable(DateTime::fromParts({2026, 12, 15, 7, 29, 59}), localLater));
    // This is 3 h 0.1 s, less than the excess accepted above, yet refused. The four results fit a
    // comparison that drops the workstation's milliseconds, not one that allows an extra second.
    EXPECT_FALSE(serverClockAcceptable(DateTime::fromParts({2026, 12, 15, 13, 30, 1}), localLater));
}

TEST_F(ConsoleExport, ModalConsoleOpensWhileTheClocksAgreeAndIsDestroyedAfterwards) {
    // One minute short of the limit leaves room for the time between the two clock readings.
    for (int minutes : {0, 179, -179}) {
        shiftServerClock(minutes);
        closeModalWindows();
        Ex_F_ConsoleIntegracao(0, 1);
        EXPECT_EQ(F_ConsoleIntegracao, nullptr) << minutes;
    }
    EXPECT_THAT(script.modalWindows,
                ElementsAre("F_ConsoleIntegracao", "F_ConsoleIntegracao", "F_ConsoleIntegracao"));
    EXPECT_THAT(script.shownTexts(), IsEmpty());
}

TEST_F(ConsoleExport, ModalConsoleIsNotShownWhenTheClocksDifferMoreThanThreeHours) {
    for (int minutes : {181, -181}) {
        shiftServerClock(minutes);
        closeModalWindows();
        Ex_F_ConsoleIntegracao(0, 1);
        EXPECT_EQ(F_ConsoleIntegracao, nullptr);
    }
    EXPECT_THAT(script.modalWindows, IsEmpty());
    EXPECT_THAT(script.shownTexts(), ElementsAre(kClockWarning, kClockWarning));
    EXPECT_EQ(script.shown()[0].kind, MessageKind::Warning);
}

TEST_F(ConsoleExport, ModelessConsoleNeverComparesTheClocks) {
    // Five hours is past the limit, so a comparison would show up as a warning below.
    shiftServerClock(-300);
    Ex_F_ConsoleIntegracao(0, 0);
    TF_ConsoleIntegracao* first = F_ConsoleIntegracao;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    Ex_F_ConsoleIntegracao(0, 0);
    ASSERT_NE(F_ConsoleIntegracao, first);
    EXPECT_TRUE(Application::instance().owns(first));
    EXPECT_THAT(script.shownTexts(), IsEmpty());
    EXPECT_THAT(script.modalWindows, IsEmpty());
    // The global now points to the second window, and that is the one the fixture destroys; the
    // first has to be destroyed here.
    Application::instance().destroyForm(first);
}

TEST_F(ConsoleExport, TheConsoleAndItsEditorSpeakTheHostsLanguage) {
    testkit::exec(
        host.get(),
        "insert into kravo.kravo_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)");
    // The fixture's constructor synchronised before this row existed, so it takes a second call to
    // read the language.
    DBSync(0, host.get(), 0);
    TF_ConsoleIntegracao& console = openConsole();
    EXPECT_EQ(console.B_Novo->text(), "&New");
    EXPECT_EQ(console.B_Altera->text(), "&Edit");
    EXPECT_EQ(console.B_Sair->text(), "E&xit");
    std::string editorExit;
    script.onModal = [&](Form&) {
        // The text is copied while the editor is open, because the check comes after the click has
        // returned.
        editorExit = F_ConsoleIntegracaoDetalhe->B_Sair->text().toStdString();
        script.answer(ModalResult::No);
        F_ConsoleIntegracaoDetalhe->closeForm();
    };
    userClick(console.B_Novo);
    EXPECT_EQ(editorExit, "E&xit");
}
