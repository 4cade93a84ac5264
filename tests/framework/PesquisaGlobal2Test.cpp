/*
 * Drives the search dialog with clicks, keys and real queries against the test database. A test
 * first stores a lambda in script.onModal; dlg.Open then shows the dialog, the lambda plays the
 * user and closes it, and Open returns the chosen row's value, or null. The first number given to
 * Open is the returned column counted from 1, while columnValues and columns() count from 0.
 * Several tests open the same dialog object more than once, so they set the case option and the
 * comparison they depend on.
 */
#include "framework/C_PesquisaGlobal2.h"
#include "platform/ui/Screen.h"
#include "platform/values/Errors.h"
#include "tests/framework/SearchDialogTest.h"

using namespace platform::ui;
using platform::db::Variant;
using ::testing::ElementsAre;

namespace {

class PesquisaGlobal2 : public SearchDialogTest {
  protected:
    // Bound when the fixture is constructed, so F_PesquisaGlobal2 must already point to the dialog
    // by then.
    TF_PesquisaGlobal2& dlg = *F_PesquisaGlobal2;
    std::vector<std::string> sqlLines() const { return dlg.Query.sql().lines(); }
};

}  // namespace

TEST_F(PesquisaGlobal2, SearchesSortsAndReturnsTheCodeOfTheChosenApi) {
    // The fixture's constructor made the session user administrator of the APIs present at that
    // time, so this later one needs its own row with admin 1 or kApiSearch would leave it out.
    // With it the unfiltered list has 5 rows.
    testkit::exec(host.get(),
                  "insert into kravo_mat.integracao_api (id_integracao_api, nome) values (7, 'SIF D''OESTE');"
                  "insert into kravo_mat.integracao_usuario values (7, session_user, 1)");
    script.onModal = [&](Form& form) {
        ASSERT_EQ(&form, &dlg);
        EXPECT_EQ(dlg.windowTitle(), "Pesquisa ");
        EXPECT_THAT(comboItems(*dlg.ComboBox1), ElementsAre("Código", "API"));
        EXPECT_EQ(dlg.ComboBox1->currentText(), "API");
        EXPECT_EQ(dlg.ComboBox2->currentText(), "Iniciado");
        EXPECT_TRUE(dlg.RadioMaiuscula->isChecked());
        EXPECT_EQ(dlg.Query.recordCount(), 5);
        EXPECT_EQ(QApplication::focusWidget(), dlg.Word_Search);

        // A quote in the word is part of the word.
        dlg.ComboBox2->setCurrentIndex(0);
        // The word lies in the middle of the name, so a row is found only if the first comparison
        // searches anywhere and the quote is escaped in the SQL.
        dlg.Word_Search->setText("d'oes");
        click(dlg.B_Pesquisa);
        EXPECT_THAT(columnValues(dlg.Query, 1), ElementsAre("SIF D'OESTE"));

        dlg.ComboBox2->setCurrentText("Iniciado");
        dlg.Word_Search->setText("  quillory ");
        dlg.Pesquisar1->trigger();
        // The word is trimmed and put in upper case: "  quillory " becomes 'QUILLORY%'. The
        // caller's query is wrapped as a subquery, which lets WHERE use the column alias "API".
        // The WHERE clause is element 4 of these lines, the index the later tests read.
        EXPECT_THAT(sqlLines(),
                    ElementsAre("SELECT * FROM (", kApiSearch, ")", "/* Clausula WHERE */",
                                "WHERE Upper(\"API\") LIKE 'QUILLORY%' ", "/* Clausula ORDER BY */"));
        // Sorting by the title adds a line under the ORDER BY marker and must keep the current
        // WHERE.
        dlg.DBGrid1->onTitleClick(dlg.DBGrid1->columns()[1]);
        EXPECT_THAT(sqlLines(), ElementsAre("SELECT * FROM (", kApiSearch, ")", "/* Clausula WHERE */",
                                            "WHERE Upper(\"API\") LIKE 'QUILLORY%' ",
                                            "/* Clausula ORDER BY */", "ORDER BY \"API\""));
        EXPECT_THAT(columnValues(dlg.Query, 1), ElementsAre("QUILLORY-API", "QUILLORYAPI"));
        EXPECT_FALSE(cursorIsBusy());
        screenshot(dlg, "search-dialog");

        // Row 2 of the sorted result is QUILLORYAPI, whose code is the "1" that Open returns.
        dlg.Query.setRecNo(2);
        click(dlg.B_OK);
    };
    const Variant code = dlg.Open(kApiSearch, 1, 2, 2, pgWordSearch);
    EXPECT_EQ(code.toString(), "1");
    EXPECT_FALSE(dlg.Query.active());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PesquisaGlobal2, CaseOptionsChangeTheWordAndTheColumnExpression) {
    const struct {
        QRadioButton* TF_PesquisaGlobal2::*option;
        const char* word;
        // The case option changes both sides of the comparison. In the word only the unaccented
        // letters change: "sif-pgá" gives 'SIF-PGá' and "SIF-PGÁ" gives 'sif-pgÁ'. The third
        // option leaves word and column as they are.
        const char* whereLine;
    } cases[] = {
        {&TF_PesquisaGlobal2::RadioMaiuscula, "sif-pgá", "WHERE Upper(\"API\") = 'SIF-PGá' "},
        {&TF_PesquisaGlobal2::RadioMinuscula, "SIF-PGÁ", "WHERE Lower(\"API\") = 'sif-pgÁ' "},
        {&TF_PesquisaGlobal2::RadioIdentico, "SIF-PGA", "WHERE \"API\" = 'SIF-PGA' "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Captures c by reference, which holds because Open runs the lambda before the loop moves
        // on.
        script.onModal = [&](Form&) {
            (dlg.*c.option)->setChecked(true);
            dlg.ComboBox2->setCurrentText("=");
            dlg.Word_Search->setText(QString::fromUtf8(c.word));
            click(dlg.B_Pesquisa);
            EXPECT_EQ(sqlLines()[4], c.whereLine);
            click(dlg.B_Cancela);
        };
        EXPECT_TRUE(dlg.Open(kApiSearch, 1, 2, 2, pgWordSearch).isNull());
    }
}

TEST_F(PesquisaGlobal2, WordOperatorsFindTheWordAnywhereAtTheStartOrAtTheEnd) {
    const struct {
        const char* comparison;
        const char* word;
        // The comparison decides where the % goes: "llory" becomes '%LLORY%' for anywhere, "sif"
        // becomes 'SIF%' for the start and "api" becomes '%API' for the end.
        const char* whereLine;
        std::vector<std::string> apis;
    } cases[] = {
        {"Contendo", "llory", "WHERE Upper(\"API\") LIKE '%LLORY%' ", {"QUILLORY-API", "QUILLORYAPI"}},
        {"Iniciado", "sif", "WHERE Upper(\"API\") LIKE 'SIF%' ", {"SIF-PGA"}},
        {"Finalizado", "api", "WHERE Upper(\"API\") LIKE '%API' ", {"QUILLORY-API", "QUILLORYAPI"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comparison);
        script.onModal = [&](Form&) {
            dlg.RadioMaiuscula->setChecked(true);
            dlg.ComboBox2->setCurrentText(c.comparison);
            dlg.Word_Search->setText(c.word);
            click(dlg.B_Pesquisa);
            EXPECT_EQ(sqlLines()[4], c.whereLine);
            // Without an ORDER BY the database may return the rows in any order, so they are
            // sorted before comparing.
            std::vector<std::string> apis = columnValues(dlg.Query, 1);
            std::ranges::sort(apis);
            EXPECT_EQ(apis, c.apis);
            click(dlg.B_Cancela);
        };
        EXPECT_TRUE(dlg.Open(kApiSearch, 1, 2, 2, pgWordSearch).isNull());
    }
}

TEST_F(PesquisaGlobal2, KeyboardSearchesWithEnterConfirmsInTheGridAndCancelsWithEsc) {
    script.onModal = [&](Form&) {
        dlg.RadioMaiuscula->setChecked(true);
        dlg.Word_Search->setText("fiscal");
        dlg.ComboBox2->setCurrentText("Contendo");
        // Enter in the word field runs the search and moves the focus to the grid, where the next
        // Enter confirms the row instead of searching again.
        press(dlg.Word_Search, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), dlg.DBGrid1);
        EXPECT_THAT(columnValues(dlg.Query, 1), ElementsAre("FISCAL-SOAP"));
        press(dlg.DBGrid1, Qt::Key_Return);
    };
    EXPECT_EQ(dlg.Open(kApiSearch, 2, 2, 1, pgWordSearch).toString(), "FISCAL-SOAP");

    script.onModal = [&](Form&) { press(dlg.DBGrid1, Qt::Key_Escape); };
    EXPECT_TRUE(dlg.Open(kApiSearch, 2, 2, 1, pgWordSearch).isNull());

    // F3 searches from anywhere in the window; a double click on a row confirms it.
    script.onModal = [&](Form&) {
        dlg.Word_Search->setText("sif");
        press(dlg.DBGrid1, Qt::Key_F3);
        ASSERT_THAT(columnValues(dlg.Query, 1), ElementsAre("SIF-PGA"));
        // visualRect gives viewport coordinates, so the mouse events go to the viewport and not to
        // the grid itself.
        QWidget* cells = dlg.DBGrid1->viewport();
        const QRect first = dlg.DBGrid1->visualRect(dlg.DBGrid1->model()->index(0, 1));
        QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, first.center());
        QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, first.center());
    };
    EXPECT_EQ(dlg.Open(kApiSearch, 2, 2, 1, pgWordSearch).toString(), "SIF-PGA");
    EXPECT_TRUE(errors.empty());
}

TEST_F(PesquisaGlobal2, AnEmptyResultConfirmedReturnsNull) {
    script.onModal = [&](Form&) {
        dlg.RadioMaiuscula->setChecked(true);
        dlg.Word_Search->setText("não existe");
        click(dlg.B_Pesquisa);
        EXPECT_EQ(dlg.Query.recordCount(), 0);
        // Confirming with no current row must give null, the same answer as cancelling.
        click(dlg.B_OK);
    };
    EXPECT_TRUE(dlg.Open(kApiSearch, 1, 2, 2, pgWordSearch).isNull());
}

TEST_F(PesquisaGlobal2, APlainPickListHasNoSearch) {
    script.onModal = [&](Form&) {
        EXPECT_FALSE(dlg.Panel1->isVisible());
        EXPECT_FALSE(dlg.Pesquisar1->isEnabled());
        // The title still sorts without the search panel. In name order FISCAL-SOAP comes before
        // the QUILLORY and SIF names, and first() puts the cursor on it.
        dlg.DBGrid1->onTitleClick(dlg.DBGrid1->columns()[1]);
        dlg.Query.first();
        click(dlg.B_OK);
    };
    EXPECT_EQ(dlg.Open(kApiSearch, 2, 2, 2, pgSingle).toString(), "FISCAL-SOAP");
}

// A query that fails on opening throws to the caller of Open before any window is shown, unlike a
// search that fails inside the dialog, which is only reported.
TEST_F(PesquisaGlobal2, AQueryThatCannotOpenShowsNoWindow) {
    EXPECT_THROW(dlg.Open("select nada from kravo_mat.nao_existe", 1, 1, 1, pgWordSearch),
                 platform::db::DatabaseError);
    EXPECT_TRUE(script.modalWindows.empty());
}

TEST_F(PesquisaGlobal2, AFailingSearchReportsTheErrorAndTheNextSearchReplacesIt) {
    script.onModal = [&](Form&) {
        dlg.ComboBox1->setCurrentText("Código");
        dlg.ComboBox2->setCurrentText("=");
        dlg.RadioIdentico->setChecked(true);
        // The code is numeric and this option leaves the column bare, so the database rejects 'um'
        // but accepts '3'. After the failure the grid must be empty and the busy cursor gone, and
        // the dialog must still be usable.
        dlg.Word_Search->setText("um");
        click(dlg.B_Pesquisa);
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_FALSE(cursorIsBusy());
        EXPECT_EQ(dlg.DBGrid1->model()->rowCount(), 0);
        dlg.Word_Search->setText("3");
        click(dlg.B_Pesquisa);
        EXPECT_THAT(columnValues(dlg.Query, 1), ElementsAre("SIF-PGA"));
        click(dlg.B_OK);
    };
    EXPECT_EQ(dlg.Open(kApiSearch, 2, 2, 2, pgWordSearch).toString(), "SIF-PGA");
}
