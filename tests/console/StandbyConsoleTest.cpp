// The console of a host on a primary whose hot standby serves the read connection: the log viewer
// reads from the standby and stays usable through a promotion, and the host's lost connection is
// said to be the host's.
#include <chrono>
#include <thread>

#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "frame/U_Utilitarios.h"
#include "module/U_Erro.h"
#include "tests/console/ConsoleWindowTest.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

class StandbyConsole : public ConsoleWindowTest {
  protected:
    StandbyConsole() {
        erp = testkit::connectOrThrow(cluster.primary(testkit::kApiAdministrator));
        testkit::exec(erp.get(), "select oracompat.set_role('kravo_user', '" +
                                     std::string(testkit::kRolePassword) + "')");
        primaryOwner = testkit::connectOrThrow(cluster.primary());
        resourceId = std::stoi(testkit::scalar(
            primaryOwner.get(), "select min(id_integracao_recurso) from kravo_mat.integracao_recurso"));
        for (int minutes : {1, 2, 3})
            testkit::exec(primaryOwner.get(),
                          insertStatement(rows::LogEntry{.resource = resourceId,
                                                         .created = "localtimestamp(0) - interval '" +
                                                                    std::to_string(minutes) + " minutes'",
                                                         .key = "chave",
                                                         .document = "{}",
                                                         .pending = 1}));
        cluster.waitForStandby();
        DBSync(0, erp.get(), 0);
        platform::ui::Application::instance().setExceptionHook(
            [this](const std::exception& e) { errors.push_back(e.what()); });
        DataModule_Library->useReadServer("host=" + cluster.standbySocket() + "," + cluster.primarySocket() +
                                          " dbname=kravo_template target_session_attrs=prefer-standby");
    }
    ~StandbyConsole() override {
        if (F_ConsoleIntegracao)
            platform::ui::Application::instance().destroyForm(F_ConsoleIntegracao);
        DataModule_Library->useReadServer("");
        DataModule_Library->Database1.close();
    }
    static std::string onReadConnection(const std::string& sql) {
        platform::db::Query q(kReadDatabaseAlias);
        q.sql().add(sql);
        q.open();
        return q.field(0).asString();
    }

    testkit::StandbyCluster cluster;
    testkit::Connection erp, primaryOwner;
    int resourceId = 0;
};

}  // namespace

TEST_F(StandbyConsole, TheLogViewerReadsTheStandbyAndGoesOnThroughAPromotion) {
    openConsole();
    ASSERT_TRUE(F_ConsoleIntegracao->MainTable.locate("ID_INTEGRACAO_RECURSO", {resourceId}));
    bool viewerOpened = false;
    script.onModal = [&](platform::ui::Form& window) {
        auto& viewer = dynamic_cast<TF_ConsoleIntegracaoDetalheLog&>(window);
        viewerOpened = true;
        codeClick(viewer.B_Localiza);
        EXPECT_THAT(columnValues(viewer.Q_Log, "ID_INTEGRACAO_LOG"), SizeIs(3));
        EXPECT_EQ(onReadConnection("select pg_is_in_recovery() from dual"), "True");
        EXPECT_EQ(onReadConnection("select session_user from dual"), testkit::kApiAdministrator);
        EXPECT_EQ(onReadConnection("select current_user from dual"), "kravo_user");

        cluster.crashPrimary();
        cluster.promoteStandby();
        codeClick(viewer.B_Localiza);
        EXPECT_THAT(columnValues(viewer.Q_Log, "ID_INTEGRACAO_LOG"), SizeIs(3));
        EXPECT_EQ(onReadConnection("select pg_is_in_recovery() from dual"), "False");
        screenshot(viewer, "F_ConsoleIntegracaoDetalheLog-after-promotion");
        window.closeForm();
    };
    codeClick(F_ConsoleIntegracao->B_Detalhe);
    EXPECT_TRUE(viewerOpened);
    EXPECT_THAT(errors, IsEmpty());

    // What needs the primary reaches the host's connection, which the module does not replace.
    platform::ui::Application::instance().dispatch([] { DataHoraServidor(); });
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], HasSubstr("the host's connection, which only the host can restore"));
    EXPECT_EQ(DataModule_Library->Database1.handle(), erp.get());

    // The module's error dialog says so, although the server cannot translate it.
    platform::ui::Application::instance().setExceptionHook(
        [](const std::exception& e) { F_Erro->Translate(e); });
    std::string shown;
    script.onModal = [&](platform::ui::Form& window) {
        ASSERT_EQ(&window, F_Erro);
        shown = F_Erro->Memo1->toPlainText().toStdString();
        screenshot(window, "F_Erro-host-connection-lost");
        window.closeForm();
    };
    platform::ui::Application::instance().dispatch([] { DataHoraServidor(); });
    EXPECT_THAT(shown, HasSubstr("the host's connection, which only the host can restore"));
}

TEST_F(StandbyConsole, AfterARunTheReadConnectionWaitsForTheStandbyToReplayIt) {
    const std::string count = "select count(*) from kravo_mat.integracao_log";
    const std::string before = onReadConnection(count);
    testkit::Connection standbyAdmin = testkit::connectOrThrow(cluster.standby());
    testkit::exec(standbyAdmin.get(), "select pg_wal_replay_pause()");
    testkit::exec(primaryOwner.get(), insertStatement(rows::LogEntry{
                                          .resource = resourceId, .key = std::nullopt, .situation = "OK"}));
    ASSERT_EQ(onReadConnection(count), before) << "the standby replayed while paused";
    std::thread resume([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testkit::exec(standbyAdmin.get(), "select pg_wal_replay_resume()");
    });
    DataModule_Library->awaitReadConnection();
    EXPECT_EQ(onReadConnection(count), std::to_string(std::stoi(before) + 1));
    resume.join();
}
