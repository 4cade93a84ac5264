// A job's state and "Reativar" through the real panel: an administrator of the resource's API
// reactivates the broken job with its next run, and the resource list's broken colour follows; a
// user without the right is offered nothing, and the server refuses him all the same.
#include <QVBoxLayout>

#include <optional>
#include <string>

#include "console/JobControlPanel.h"
#include "framework/C_Form5.h"
#include "tests/console/ConsoleWindowTest.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A window holding the panel, as the job's history holds it.
class PanelWindow : public TF_Single_Form5 {
  public:
    PanelWindow() {
        setObjectName("F_JobControl");
        auto* layout = new QVBoxLayout(clientArea());
        control = new JobControlPanel(clientArea());
        layout->addWidget(control);
        layout->addStretch();
    }
    JobControlPanel* control;
};

// The demo's job 2, of resource 6 (API SIF-PGA), is broken after 16 failures.
class JobControl : public ConsoleWindowTest {
  protected:
    explicit JobControl(const std::string& user) : ConsoleWindowTest(user) {}

    // The panel in a window of its own, on job 2, as the user of the console sees it.
    JobControlPanel& panel() {
        TF_ConsoleIntegracao& console = openConsole();
        selectResource(6);
        auto& window = platform::ui::Application::instance().createForm<PanelWindow>();
        release.emplace(window);
        window.showModeless();
        window.resize(1366, 120);
        JobControlPanel* control = window.control;
        control->showJob(console.MainTable.fieldByName("ID_JOB").asInteger(),
                         console.MainTable.fieldByName("ADMIN").asInteger() == 1);
        control->onReactivated = [&console] { userClick(console.B_Localiza); };
        return *control;
    }
    void screenshots(JobControlPanel& control, const char* state) {
        for (const auto& [language, name] : {std::pair(1, "pt"), std::pair(2, "es"), std::pair(3, "en")}) {
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
            screenshot(*control.window(), QString("%1-F_JobControl-%2").arg(name, state));
        }
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);
    }
    std::optional<platform::ui::ReleaseOnExit> release;
    std::string job2() {
        return asOwner(
            "SELECT broken || ' ' || failures || ' ' || next_date FROM dbms_job.job WHERE job = 2");
    }
};

class JobControlByAdministrator : public JobControl {
  protected:
    JobControlByAdministrator() : JobControl("kravo_admin") {}
};
class JobControlByViewer : public JobControl {
  protected:
    JobControlByViewer() : JobControl("kravo_restrito") {}
};

TEST_F(JobControlByAdministrator, ReactivatesTheBrokenJobWithItsNextRunAndTheListFollows) {
    JobControlPanel& control = panel();
    EXPECT_THAT(control.lblEstadoJob->text().toStdString(), HasSubstr("Job 2 parado: 16 falhas seguidas"));
    EXPECT_TRUE(control.B_Reativar->isEnabled());
    EXPECT_EQ(F_ConsoleIntegracao->MainTable.fieldByName("BROKEN").asString(), "Y");
    screenshots(control, "broken");

    control.edtProximaExecucao->setDateTime(QDateTime(QDate(2030, 12, 31), QTime(8, 15)));
    script.answer(platform::ui::ModalResult::No);
    userClick(control.B_Reativar);
    EXPECT_THAT(job2(), HasSubstr("Y 16"));
    script.answer(platform::ui::ModalResult::Yes);
    userClick(control.B_Reativar);

    EXPECT_THAT(script.shownTexts(),
                ElementsAre("Reativar o job 2, com a próxima execução em 31/12/2030 08:15:00?",
                            "Reativar o job 2, com a próxima execução em 31/12/2030 08:15:00?"));
    EXPECT_EQ(job2(), "N 0 2030-12-31 08:15:00");
    EXPECT_THAT(control.lblEstadoJob->text().toStdString(),
                HasSubstr("Job 2 ativo: 0 falhas seguidas; próxima execução 31/12/2030 08:15:00"));
    EXPECT_FALSE(control.B_Reativar->isVisible());
    selectResource(6);
    EXPECT_EQ(F_ConsoleIntegracao->MainTable.fieldByName("BROKEN").asString(), "N")
        << "the list read it again";
    screenshots(control, "reactivated");
    EXPECT_THAT(errors, ::testing::IsEmpty());
}

// kravo_restrito sees the SIF API without administering it.
TEST_F(JobControlByViewer, IsOfferedNoReactivationAndTheServerRefusesIt) {
    JobControlPanel& control = panel();
    EXPECT_FALSE(control.B_Reativar->isEnabled());
    screenshots(control, "broken-read-only");
    script.answer(platform::ui::ModalResult::Yes);
    codeClick(control.B_Reativar);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("ORA-01031"));
    EXPECT_THAT(job2(), HasSubstr("Y 16"));
}

}  // namespace
