/*
 * Tests the filter dialog of a browse window, from criteria rows to the WHERE clause in the
 * window's query. Pressing B_Filtro opens the dialog modally, and the handler in script.onModal
 * plays the user inside it, so that handler must be set before the button is pressed. On OK the
 * criteria become SQL lines between the WHERE and ORDER BY markers and the query runs again; on
 * Cancel, or when a value is refused, the query stays as it was. The results are checked both as
 * SQL text and as the ids of the rows found.
 */
#include <QTest>

#include "framework/C_FiltroGlobal2.h"
#include "tests/framework/WindowTest.h"

using namespace platform::ui;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// A browse window over lots of one resource: the parameter sits in a derived table, so a WHERE clause
// can be appended after the marker.
class LotsWindow : public TF_EntryGrid5 {
  public:
    LotsWindow() {
        setObjectName("F_Lotes");
        setWindowTitle("Lotes");
        MainTable.sql().setText(
            "select * from (select id, nome, abate, peso from teste_filtro.lote where recurso = :recurso) l\n"
            "/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY \"ID\"");
        // Only lots of resource 1 are listed. Rewriting the SQL for a filter must not lose this
        // value.
        MainTable.paramByName("recurso").setFloat(1);
        Grid = new DataGrid(clientArea(), "DBGrid1");
        for (const char* field : {"ID", "NOME", "ABATE", "PESO"})
            Grid->addColumn({field, field, field, 120});
        Grid->setDataSource(&DS_MainTable);
        auto* layout = new QVBoxLayout(clientArea());
        layout->addWidget(Grid);
        resize(560, 360);
    }
};

// One row of the dialog as the user would type it: the values are raw text, without the quoting
// that the SQL needs.
struct Criterion {
    const char *connector, *field, *comparison, *value1, *value2;
};

class FilterBuilder : public WindowTest {
  protected:
    FilterBuilder() {
        // The rows supply the edge cases: a quote in a name, a time of day on the first of a
        // month, midnight on the 31st, and a null name. Lot 4 belongs to resource 2 and must never
        // appear. The table has to exist before the window is shown and its query opened.
        testkit::exec(host.get(),
                      "create schema teste_filtro;"
                      "create table teste_filtro.lote (id numeric, nome varchar(40), abate timestamp(0), "
                      "peso numeric, recurso numeric);"
                      "insert into teste_filtro.lote values"
                      " (1, 'O''Brien', '2020-01-01 08:00:00', 250.5, 1),"
                      " (2, 'Boi gordo', '2020-01-31 00:00:00', 300, 1),"
                      " (3, NULL, '2020-02-01 00:00:00', 310, 1),"
                      " (4, 'O''Brien', '2020-01-15 00:00:00', 280, 2)");
        window.showModeless();
    }

    // Runs the filter as the user: the criteria rows typed into the dialog, then OK.
    void applyFilter(const std::vector<Criterion>& criteria) {
        // The handler runs while the click below is still in progress, so the reference to
        // criteria is valid. It does not outlive this call, so a test that opens the dialog again
        // installs its own handler.
        script.onModal = [&](Form& form) {
            auto& builder = dynamic_cast<TF_FiltroGlobal2&>(form);
            // Confirmed criteria come back when the dialog opens again, so the old rows are
            // removed before the new ones are added.
            while (!builder.Q_Criterio.isEmpty())
                builder.Q_Criterio.deleteRecord();
            for (const Criterion& c : criteria) {
                builder.Q_Criterio.append();
                const std::pair<const char*, const char*> fields[] = {{"CONECTOR", c.connector},
                                                                      {"CAMPO", c.field},
                                                                      {"OPERADOR", c.comparison},
                                                                      {"VALOR1", c.value1},
                                                                      {"VALOR2", c.value2}};
                for (const auto& [name, value] : fields)
                    builder.Q_Criterio.fieldByName(name).setValue(value);
                builder.Q_Criterio.post();
            }
            builder.B_OK->runClickHandler();
        };
        window.B_Filtro->runClickHandler();
    }
    // Skips the first line, the select itself, so that only markers, criteria and sort remain.
    std::vector<std::string> filterLines() const {
        const auto& lines = window.MainTable.sql().lines();
        return {lines.begin() + 1, lines.end()};
    }
    std::vector<std::string> ids() { return columnValues(window.MainTable, 0); }

    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void choose(QComboBox* combo, const char* item) {
        const int index = combo->findText(item);
        ASSERT_GE(index, 0) << item;
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt reserves for choices made by the user,
        // so the signal is sent by hand.
        emit combo->activated(index);
    }
    static void type(DBEdit* edit, const char* text) {
        edit->setFocus();
        // With everything selected, the keystrokes replace the old text instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // Passes the typed text on to the record at once, before the test goes on to another
        // control.
        edit->updateRecord();
    }

    LotsWindow window;
};

}  // namespace

TEST_F(FilterBuilder, CriteriaBecomeTheWhereClauseKeepingSortAndParameters) {
    // The ids follow from the four lots. For OU, 'Boi%' finds lot 2 and the weight of 310 finds
    // lot 3, while 300 is below 300.5. For ENTRE, blanks around a date are trimmed; the upper
    // bound is midnight, so lot 2 at 00:00 on the 31st just fits, and a later hour that day would
    // not. For DENTRO, lot 3 passes the list of ids but drops out because its name is null.
    const struct {
        const char* name;
        std::vector<Criterion> criteria;
        std::vector<std::string> lines;
        std::vector<std::string> ids;
    } cases[] = {
        {"a quote inside a text",
         {{"E", "NOME", "IGUAL", "O'Brien", ""}},
         {"/* Clausula WHERE */", "WHERE ", "  \"NOME\" = 'O''Brien'"},
         {"1"}},
        {"OU joins with OR; the first connective is ignored",
         {{"OU", "NOME", "INICIADO", "Boi", ""}, {"OU", "PESO", "MAIOR IGUAL", "300.5", ""}},
         {"/* Clausula WHERE */", "WHERE ", "  \"NOME\" LIKE 'Boi%'", "OR  \"PESO\" >= 300.5"},
         {"2", "3"}},
        {"ENTRE on dates",
         {{"E", "ABATE", "ENTRE", "01/01/2020", " 31/01/2020 "}},
         {"/* Clausula WHERE */", "WHERE ",
          "  \"ABATE\" BETWEEN TO_DATE('01/01/2020','DD-MM-YYYY') AND TO_DATE('31/01/2020','DD-MM-YYYY')"},
         {"1", "2"}},
        {"NULO whatever the boxes hold",
         {{"E", "NOME", "NULO", "x", "y"}},
         {"/* Clausula WHERE */", "WHERE ", "  \"NOME\" IS NULL "},
         {"3"}},
        {"DENTRO with numbers and texts",
         {{"E", "ID", "DENTRO", "1, 3", ""}, {"E", "NOME", "DENTRO", "'O''Brien', 'x'", ""}},
         {"/* Clausula WHERE */", "WHERE ", "  \"ID\" IN (1, 3)", "AND  \"NOME\" IN ('O''Brien', 'x')"},
         {"1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        applyFilter(c.criteria);
        std::vector<std::string> expected = c.lines;
        // Each filter replaces the previous one in the same window, and the sort lines must follow
        // it unchanged.
        expected.insert(expected.end(), {"/* Clausula ORDER BY */", "ORDER BY \"ID\""});
        EXPECT_THAT(filterLines(), ElementsAreArray(expected));
        EXPECT_TRUE(window.MainTable.active());
        EXPECT_THAT(ids(), ElementsAreArray(c.ids));
    }
    EXPECT_TRUE(script.shown().empty());
    EXPECT_TRUE(errors.empty());

    applyFilter({});  // every row deleted: the filter goes, the sort stays
    // Without criteria even the WHERE marker is removed, not just the lines below it.
    EXPECT_THAT(filterLines(), ElementsAre("/* Clausula ORDER BY */", "ORDER BY \"ID\""));
    EXPECT_THAT(ids(), ElementsAre("1", "2", "3"));
}

TEST_F(FilterBuilder, ConfirmedCriteriaAreKeptForTheNextFilter) {
    applyFilter({{"E", "NOME", "CONTENDO", "Brien", ""}});
    script.onModal = [&](Form& form) {
        auto& builder = dynamic_cast<TF_FiltroGlobal2&>(form);
        EXPECT_EQ(builder.Q_Criterio.recordCount(), 1);
        EXPECT_EQ(builder.Q_Criterio.fieldByName("VALOR1").asString(), "Brien");
        builder.B_Cancela->runClickHandler();
    };
    window.B_Filtro->runClickHandler();
    // Cancelling leaves the filter from the first dialog in force, so only lot 1 is still listed.
    EXPECT_THAT(ids(), ElementsAre("1"));
}

TEST_F(FilterBuilder, ValuesThatAreNoLiteralsAreRefusedAndNothingChanges) {
    // A valid filter comes first, so that a refusal must preserve an existing clause and not
    // merely an empty one. The three lots all weigh more than 1 and stay listed.
    applyFilter({{"E", "PESO", "MAIOR", "1", ""}});
    const std::vector<std::string> before = window.MainTable.sql().lines();
    // Numbers must be single literals, lists must be literals separated by commas, fields must
    // exist and dates must have the stated format. A date column also refuses INICIADO, even with
    // a well-formed date. The null message marks the one case that is accepted.
    const struct {
        Criterion criterion;
        const char* message;
    } cases[] = {
        {{"E", "PESO", "IGUAL", "1 or 1=1", ""}, "Erro no Critério de Seleção!"},
        {{"E", "PESO", "ENTRE", "1", "2) or (1=1"}, "Erro no Critério de Seleção!"},
        {{"E", "ID", "DENTRO", "1) or (1=1", ""}, "Erro no Critério de Seleção!"},
        {{"E", "NOME", "DENTRO", "'a'); delete from teste_filtro.lote; --", ""},
         "Erro no Critério de Seleção!"},
        {{"E", "NOME", "DENTRO", "'a' || nome", ""}, "Erro no Critério de Seleção!"},
        {{"E", "NOME", "DENTRO", "'x') or ('1'='1'", ""}, "Erro no Critério de Seleção!"},
        {{"E", "NAO_EXISTE", "IGUAL", "1", ""}, "Erro no Critério de Seleção!"},
        {{"E", "ABATE", "IGUAL", "01/01/2020') or ('1", ""}, "Data Inválida!\n\rFormato válido : DD/MM/AAAA"},
        {{"E", "ABATE", "INICIADO", "01/01/2020", ""}, "Data Inválida!\n\rFormato válido : DD/MM/AAAA"},
        {{"E", "NOME", "IGUAL", "x", ""}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.criterion.field) + " " + c.criterion.value1);
        const size_t messagesBefore = script.shown().size();
        // This case has to stay last: it changes the filter, after which the lines saved in before
        // would no longer match.
        if (!c.message) {
            // A quote inside a text stays inside its literal: the filter runs and finds nothing.
            applyFilter({{"E", "NOME", "IGUAL", "x' or '1'='1", ""}});
            EXPECT_EQ(filterLines()[2], "  \"NOME\" = 'x'' or ''1''=''1'");
            EXPECT_TRUE(ids().empty());
            continue;
        }
        applyFilter({c.criterion});
        // Exactly one message for each refusal; the check also guarantees that back() below has an
        // element.
        ASSERT_EQ(script.shown().size(), messagesBefore + 1);
        EXPECT_EQ(script.shown().back().text, c.message);
        EXPECT_EQ(window.MainTable.sql().lines(), before);
        EXPECT_THAT(ids(), ElementsAre("1", "2", "3"));
    }
    // All four lots are still there, so the delete typed into a list never ran.
    EXPECT_EQ(testkit::scalar(host.get(), "select count(*) from teste_filtro.lote"), "4");
}

TEST_F(FilterBuilder, TheDialogWithTwoRowsFromItsControls) {
    script.onModal = [&](Form& form) {
        auto& builder = dynamic_cast<TF_FiltroGlobal2&>(form);
        EXPECT_EQ(builder.windowTitle(), "Filtro");
        click(builder.DBNavigator1->nbInsert);
        // A new row starts with defaults: connective E, comparison IGUAL and the first field of
        // the query.
        EXPECT_EQ(builder.Q_Criterio.fieldByName("CONECTOR").asString(), "E");
        EXPECT_EQ(builder.Q_Criterio.fieldByName("OPERADOR").asString(), "IGUAL");
        EXPECT_EQ(builder.Q_Criterio.fieldByName("CAMPO").asString(), "ID");
        choose(builder.DBComboBox1, "NOME");
        choose(builder.DBComboBox2, "CONTENDO");
        type(builder.DBEdit1, "Brien");
        // CONTENDO takes a single value, so a click on the second box finds it read-only.
        QTest::mouseClick(builder.DBEdit2, Qt::LeftButton);
        EXPECT_TRUE(builder.DBEdit2->isReadOnly());

        // Sets OU on the NOME row, which is still the only place where this connective can end up
        // after the next insertion.
        choose(builder.DBComboBox3, "OU");

        // The new row goes in front and becomes the first criterion, so its own connective is
        // ignored and the OU of the NOME row joins the two.
        click(builder.DBNavigator1->nbInsert);  // before the current row
        EXPECT_EQ(builder.Q_Criterio.recNo(), 1);
        choose(builder.DBComboBox1, "ABATE");
        choose(builder.DBComboBox2, "NULO");
        EXPECT_TRUE(builder.Q_Criterio.fieldByName("VALOR1").isNull());
        QTest::mouseClick(builder.DBEdit1, Qt::LeftButton);
        EXPECT_TRUE(builder.DBEdit1->isReadOnly());
        // NULO takes no value and locks the first box; changing to ENTRE must open both boxes
        // again.
        choose(builder.DBComboBox2, "ENTRE");
        QTest::mouseClick(builder.DBEdit1, Qt::LeftButton);
        EXPECT_FALSE(builder.DBEdit1->isReadOnly());
        type(builder.DBEdit1, "01/01/2020");
        QTest::mouseClick(builder.DBEdit2, Qt::LeftButton);
        EXPECT_FALSE(builder.DBEdit2->isReadOnly());
        type(builder.DBEdit2, "20/01/2020");
        screenshot(builder, "filter-builder");
        click(builder.B_OK);
    };
    window.B_Filtro->runClickHandler();
    EXPECT_THAT(filterLines(),
                ElementsAre("/* Clausula WHERE */", "WHERE ",
                            "  \"ABATE\" BETWEEN TO_DATE('01/01/2020','DD-MM-YYYY') AND "
                            "TO_DATE('20/01/2020','DD-MM-YYYY')",
                            "OR  \"NOME\" LIKE '%Brien%'", "/* Clausula ORDER BY */", "ORDER BY \"ID\""));
    // Lot 1 meets both criteria. Lot 4 would too, with its date of 15/01 and the name O'Brien, but
    // the resource parameter still keeps it out.
    EXPECT_THAT(ids(), ElementsAre("1"));
    EXPECT_TRUE(errors.empty());
}
