/*
 * Checks how the module takes its session from the host, and how it manages without one. A test
 * writes name and value rows with writeHostRows, calls sync(), and reads the result from the
 * shared DataModule_Library: connection parameters, active language and database handle. The rows
 * must be written before sync(), which consumes those it recognises, so a later sync() needs new
 * ones. Other tests let the module log in by itself, load the grid texts from a file, and follow
 * the search dialogs until LibExit.
 */
#include <gmock/gmock.h>

#include <QTemporaryDir>

#include <fstream>

#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "module/kravo_integracao.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/values/Errors.h"
#include "tests/frame/FrameTest.h"

using platform::db::Query;
using ::testing::ElementsAre;

TEST_F(FrameTest, DBSyncTakesTheHostRowsInOrderAndConsumesThem) {
    // The *BDE* prefix marks a row as meant for the module; a closing *BDE* is optional and both
    // are stripped, so "*BDE*USER NAME*BDE*" becomes "USER NAME=kravo". OUTRO has no prefix and
    // must stay in the table.
    writeHostRows({{"*BDE*USER NAME*BDE*", "kravo"},
                   {"*BDE*SERVER NAME", "ORCL"},
                   {"OUTRO", "fica"},
                   {"*BDE*LANGUAGE", "3"}});
    sync();
    platform::db::Database& db = DataModule_Library->Database1;
    EXPECT_THAT(db.params(), ElementsAre("USER NAME=kravo", "SERVER NAME=ORCL", "LANGUAGE=3"));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
    // The module works on the host's own connection instead of opening a second one.
    EXPECT_EQ(db.handle(), host.get());
    EXPECT_EQ(onHost("select string_agg(name, ',') from kravo.kravo_session"), "OUTRO");
}

TEST_F(FrameTest, WithoutRowsTheListIsEmptyTheLanguagePortugueseAndTheConnectionWorks) {
    sync();
    EXPECT_TRUE(DataModule_Library->Database1.params().empty());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 1);
    // The query names no database, so it also shows that the module's connection is the default
    // one.
    Query q;
    q.sql().add("select count(*) n from kravo.kravo_session");
    q.open();
    EXPECT_EQ(q.fieldByName("n").asInteger(), 0);
}

TEST_F(FrameTest, TheLanguageRowRetranslatesOpenWindows) {
    platform::ui::Form window;
    window.setObjectName("F_Janela");
    auto* exitButton = new platform::ui::SpeedButton(&window, "B_Sair", "&Sair");
    platform::ui::TranslationComponent texts(&window);
    // The captions are in the order of the language numbers 1, 2 and 3.
    texts.setCaption("B_Sair", {"&Sair", "&Salir", "E&xit"});
    texts.bind(DataModule_Library->siLangDispatcher_Main);

    // A word, a fraction or a number out of range selects language 1. As "inglês" comes right
    // after "3", the caption has to go back from "E&xit" to "&Sair", which shows that a bad value
    // resets the language and does not keep the last one.
    const std::pair<const char*, const char*> cases[] = {{"2", "&Salir"},     {"3", "E&xit"},
                                                         {"inglês", "&Sair"}, {"2.5", "&Sair"},
                                                         {"", "&Sair"},       {"9", "&Sair"}};
    for (const auto& [language, caption] : cases) {
        writeHostRows({{"*BDE*LANGUAGE", language}});
        sync();
        EXPECT_EQ(exitButton->text().toStdString(), caption) << "LANGUAGE=" << language;
    }
}

// On an attached connection the role and the company stay as the host set them: the company
// remains 0 although the row asks for 2. Compare the self login below, which does apply both.
TEST_F(FrameTest, AttachingTheHostConnectionRunsNoAfterConnectStatement) {
    writeHostRows({{"*BDE*DEFAULT COMPANY", "2"}});
    sync();
    EXPECT_EQ(onHost("select current_user"), "postgres");
    EXPECT_EQ(onHost("select pkg_kravo.get_empresa()"), "0");
}

TEST_F(FrameTest, ASecondDBSyncClosesTheDatasetsAndReadsTheRowsAgain) {
    writeHostRows({{"*BDE*LANGUAGE", "3"}});
    sync();
    Query open;
    open.sql().add("select 1 from dual");
    open.open();
    EXPECT_EQ(ParametrosSessaoBDE(), "");  // consumed already

    writeHostRows({{"*BDE*LANGUAGE", "2"}, {"*BDE*DEFAULT COMPANY", "1"}});
    sync();
    // The second sync closes a dataset left open by the first, so callers must reopen their
    // queries. The parameters are replaced, not appended: LANGUAGE=3 is gone.
    EXPECT_FALSE(open.active());
    EXPECT_THAT(DataModule_Library->Database1.params(), ElementsAre("LANGUAGE=2", "DEFAULT COMPANY=1"));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 2);
}

TEST_F(FrameTest, DBSyncLetsADatabaseErrorReachTheHost) {
    // Renaming the view makes the reading of the rows fail.
    testkit::exec(host.get(), "alter view kravo.kravo_session rename to kravo_session_renomeada");
    EXPECT_THROW(sync(), platform::db::DatabaseError);
}

TEST(GridTexts, LoadedOnlyWhenTheFileIsBesideTheHost) {
    QTemporaryDir dir;
    platform::ui::TextLocalizer localizer;
    loadGridTranslation(localizer, dir.path().toStdString());
    EXPECT_FALSE(localizer.active());

    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // and closed before it is loaded.
    std::ofstream(dir.filePath("traducaodevexpress.ini").toStdString())
        << "[1]\nGridNoDataInfoText=<Sem dados>\n";
    loadGridTranslation(localizer, dir.path().toStdString());
    EXPECT_TRUE(localizer.active());
    EXPECT_EQ(localizer.text("GridNoDataInfoText", "<No data to display>"), "<Sem dados>");
}

TEST_F(FrameTest, SelfLoginRunsTheAfterConnectStatementsWithTheDefaultCompany) {
    useSettings(std::string("ROLE PASSWORD=") + testkit::kRolePassword + "\n");

    // The company must be a number: "dois" falls back to company 1.
    const std::pair<const char*, const char*> cases[] = {
        {"DEFAULT COMPANY=2\n", "2"}, {"", "1"}, {"DEFAULT COMPANY=dois\n", "1"}};
    platform::db::Database& db = DataModule_Library->Database1;
    for (const auto& [company, expected] : cases) {
        selfLoginParams(company);
        Query q;  // opened before any DBSync: the module logs in by itself
        q.sql().add("select user u, KRAVO.PKG_KRAVO.GET_EMPRESA e, current_setting('datestyle') d from dual");
        q.open();
        // Here user gives the login name and current_user, read below, gives the role switched to
        // after connecting, so the two differ.
        EXPECT_EQ(q.fieldByName("u").asString(), "postgres");
        EXPECT_EQ(q.fieldByName("e").asString(), expected) << company;
        EXPECT_EQ(q.fieldByName("d").asString(), "ISO, DMY");  // the session's formats were set
        Query role;
        role.sql().add("select current_user r from dual");
        role.open();
        EXPECT_EQ(role.fieldByName("r").asString(), "kravo_user");
    }
    // The module opened this connection by itself, so the test closes it.
    db.close();
}

// The dialogs exist, hidden and owned by the Application, before any Open. LibExit must clear
// every global and may be called twice. The old dialog pointer is then only compared by owns(),
// never dereferenced, and the child process reports the outcome through its exit code.
TEST_F(FrameTest, TheSearchDialogsLiveFromLoadToLibExit) {
    ASSERT_NE(F_PesquisaGlobal, nullptr);
    ASSERT_NE(F_PesquisaGlobal2, nullptr);
    ASSERT_NE(F_PesquisaGlobal5, nullptr);
    ASSERT_NE(F_PesquisaGlobal5Report, nullptr);
    EXPECT_TRUE(platform::ui::Application::instance().owns(F_PesquisaGlobal2));
    EXPECT_FALSE(F_PesquisaGlobal2->isVisible());
    // In a child process: the rest of this program's tests still need the globals.
    EXPECT_EXIT(
        {
            const TF_PesquisaGlobal2* dialog = F_PesquisaGlobal2;
            LibExit();
            const bool gone = !F_PesquisaGlobal && !F_PesquisaGlobal2 && !F_PesquisaGlobal5 &&
                              !F_PesquisaGlobal5Report && !DataModule_Library &&
                              !platform::ui::Application::instance().owns(dialog);
            LibExit();
            std::_Exit(gone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
