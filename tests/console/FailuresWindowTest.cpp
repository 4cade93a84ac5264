// "Falhas" through the real window: the failures of the period over the resources of the user's APIs,
// grouped by API and resource, and an entry opening the log viewer on its resource with the entry
// current.
#include <QTreeWidget>

#include <set>
#include <string>

#include "console/FailuresWindow.h"
#include "tests/console/ConsoleWindowTest.h"

using ::testing::ElementsAre;

namespace {

// These tests run the failures window as users with different APIs, and check that each sees only
// the failures of his own. The constructor adds one failure that only some users may see; searched
// then opens the console, sets the period and presses the search button. The results form a tree,
// with a group for each API and resource and its entries as children. Opening an entry moves the
// console's current resource, so the console must be open before the window.
class FailuresWindowTest : public ConsoleWindowTest {
  protected:
    // There is no default user: each derived fixture names its own. The entry is one hour old and
    // still pending, so it falls within the period searched.
    explicit FailuresWindowTest(const std::string& user) : ConsoleWindowTest(user) {
        // A failure of the API SIF-PGA, which kravo_admin and kravo_restrito use.
        execAsOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, situacao, resolve_integracao, "
            "mensagem_retorno, data_criacao_log) VALUES (5, 'ERRO', 1, 'ORA-12170: SIF fora do ar', "
            "localtimestamp(0) - interval '1 hour')");
    }

    // The window on the last 30 days, searched.
    FailuresWindow& searched() {
        openConsole();
        auto& window = platform::ui::Application::instance().createForm<FailuresWindow>();
        window.showModeless();
        window.resize(1366, 768);
        window.combo_periodos->setCurrentIndex(6);
        // The handler is called by hand after the index is set. It must run before the start date
        // is changed, because the 30 days are taken off whatever date the field then holds.
        window.combo_periodosCloseUp();
        window.edtDataInicial->setDateTime(window.edtDataInicial->dateTime().addDays(-30));
        userClick(window.B_Localiza);
        return window;
    }
    // Each group as "API/resource", in the order shown, so one comparison covers both grouping and
    // sorting.
    static std::vector<std::string> listedApis(const FailuresWindow& window) {
        std::vector<std::string> apis;
        for (int i = 0; i < window.failureList->topLevelItemCount(); ++i)
            apis.push_back(window.failureList->topLevelItem(i)->text(0).toStdString() + "/" +
                           window.failureList->topLevelItem(i)->text(1).toStdString());
        return apis;
    }
};

class FailuresOfTwoApis : public FailuresWindowTest {
  protected:
    FailuresOfTwoApis() : FailuresWindowTest("kravo_operador") {}
};
class FailuresOfOneApi : public FailuresWindowTest {
  protected:
    FailuresOfOneApi() : FailuresWindowTest("kravo_restrito") {}
};

// kravo_operador uses QUILLORYAPI and QUILLORY-API.
TEST_F(FailuresOfTwoApis, ListsTheFailuresOfBothApisByResourceNewestFirst) {
    FailuresWindow& window = searched();
    platform::ui::ReleaseOnExit release(window);
    // The hyphen sorts before the letter A, which puts QUILLORY-API ahead of QUILLORYAPI. The
    // SIF-PGA failure added by the fixture must be absent.
    EXPECT_THAT(listedApis(window), ElementsAre("QUILLORY-API/ProducaoDiaria", "QUILLORYAPI/EscalaAbate",
                                                "QUILLORYAPI/PesagemAbate", "QUILLORYAPI/Recebimento"));
    EXPECT_EQ(window.lblResumo->text().toStdString(), "42 falhas, 30 pendentes, em 4 recursos");
    QTreeWidgetItem* group = window.failureList->topLevelItem(1);
    // The group's own count must agree with the number of its children.
    EXPECT_EQ(group->text(2).toStdString(), "12");
    EXPECT_EQ(group->childCount(), 12);
    group->setExpanded(true);
    const struct {
        int language;
        const char* name;
    } languages[] = {{1, "pt"}, {2, "es"}, {3, "en"}};
    for (const auto& l : languages) {
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(l.language);
        // The group is fetched again by position after each switch, so the test does not rely on
        // the earlier item outliving a change of language.
        window.failureList->topLevelItem(1)->setExpanded(true);
        screenshot(window, QString("%1-F_Falhas-two-apis").arg(l.name));
    }
    // English was the last language of the loop, so the summary must have been translated without
    // a new search.
    EXPECT_EQ(window.lblResumo->text().toStdString(), "42 failures, 30 pending, in 4 resources");
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);

    // An entry opens the log viewer on its resource and the period, the entry current.
    QTreeWidgetItem* entry = window.failureList->topLevelItem(1)->child(3);
    // In an entry, column 1 holds the log id, while in a group it holds the resource's name. The
    // id is copied as text before the viewer opens.
    const std::string entryId = entry->text(1).toStdString();
    bool opened = false;
    script.onModal = [&](platform::ui::Form& shown) {
        auto* log = dynamic_cast<TF_ConsoleIntegracaoDetalheLog*>(&shown);
        ASSERT_NE(log, nullptr);
        QCoreApplication::processEvents();
        opened = true;
        // Checks the console's own record set: opening the entry must have moved it to the
        // resource of that group.
        EXPECT_EQ(F_ConsoleIntegracao->MainTable.fieldByName("NOME_RECURSO").asString(), "EscalaAbate");
        EXPECT_EQ(log->Q_Log.fieldByName("ID_INTEGRACAO_LOG").asString(), entryId);
        log->resize(1366, 768);
        screenshot(*log, "pt-F_Falhas-entry-in-the-log-viewer");
        shown.closeForm();
    };
    // The signal is emitted directly in place of a mouse double-click. The viewer opens and closes
    // within this call, so the flag can be checked right after it.
    emit window.failureList->itemDoubleClicked(entry, 0);
    EXPECT_TRUE(opened);
    EXPECT_THAT(errors, ::testing::IsEmpty());
}

// kravo_restrito uses SIF-PGA only.
TEST_F(FailuresOfOneApi, ListsTheFailuresOfItsApiOnly) {
    FailuresWindow& window = searched();
    platform::ui::ReleaseOnExit release(window);
    // The only group comes from the row the fixture inserted on resource 5; failures of the other
    // APIs must not appear.
    EXPECT_THAT(listedApis(window), ElementsAre("SIF-PGA/Abates SIF"));
    // The group row itself shows the message in column 5, without being expanded.
    EXPECT_EQ(window.failureList->topLevelItem(0)->text(5).toStdString(), "ORA-12170: SIF fora do ar");
    for (const char* name : {"pt", "es", "en"}) {
        // The name is compared as a std::string, since comparing two char pointers would compare
        // addresses.
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(name == std::string("pt")   ? 1
                                                                    : name == std::string("es") ? 2
                                                                                                : 3);
        window.failureList->topLevelItem(0)->setExpanded(true);
        screenshot(window, QString("%1-F_Falhas-one-api").arg(name));
    }
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);
    EXPECT_THAT(errors, ::testing::IsEmpty());
}

}  // namespace
