/*
 * Drives the viewer of the integration log the way a user does: each test writes log rows by SQL,
 * opens the viewer modally from the console, and compares its grids, labels, messages and files
 * with the tables. LogViewerTest holds the shared steps; its withViewer hands each modal window to
 * the test's own steps or to the onJson, onPreview and onLinks hooks, so a hook has to be set
 * before the click that opens its window. Fixtures derived from it add a simulated plant API or
 * bulk rows. Lists are expected newest first, so rows get distinct creation times wherever their
 * order is compared. Tests that switch the interface language, a setting of the shared library
 * module, switch it back to 1 at their end.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "console/LogLinksWindow.h"
#include "console/ResendPreviewWindow.h"
#include "console/U_ConsoleIntegracaoDetalheLog.h"
#include "console/U_ConsoleIntegracaoDetalheLogJson.h"
#include "frame/U_Utilitarios.h"
#include "sim/PlantApiSimulator.h"
#include "tests/console/ConsoleWindowTest.h"
#include "tests/console/ExportReadBack.h"

using platform::ui::Application;
using platform::ui::Form;
using platform::ui::MemoPopup;
using platform::ui::ModalResult;
using platform::ui::SpeedButton;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Entries of a resource made for the test; the resolution procedure of the resource records each
// id it settles and refuses entries keyed 'FALHA'.
class LogViewerTest : public ConsoleWindowTest {
  protected:
    // The procedure's name goes with the stored_procedure that newResource registers:
    // KRAVO_MAT.PKG_TESTE_LOG.REENVIAR there, reenviar_resolve here, so renaming one means
    // renaming the other. The exception is raised before the INSERT, so a refused id leaves no row
    // in resolvidos. A null key is not equal to 'FALHA', so an entry without a key would be
    // recorded if it were run. The procedure runs with its caller's rights, which is why PUBLIC
    // needs INSERT on the table and USAGE on the schema.
    LogViewerTest() {
        execAsOwner(
            "CREATE SCHEMA pkg_teste_log;"
            "CREATE TABLE pkg_teste_log.resolvidos (id numeric);"
            "CREATE PROCEDURE pkg_teste_log.reenviar_resolve(p_id numeric) LANGUAGE plpgsql AS $$ BEGIN"
            "  IF EXISTS (SELECT 1 FROM kravo_mat.integracao_log WHERE id_integracao_log = p_id"
            "             AND chave_caracter = 'FALHA') THEN RAISE EXCEPTION 'recusado'; END IF;"
            "  INSERT INTO pkg_teste_log.resolvidos VALUES (p_id); END $$;"
            "GRANT USAGE ON SCHEMA pkg_teste_log TO PUBLIC;"
            "GRANT INSERT, SELECT ON pkg_teste_log.resolvidos TO PUBLIC;");
    }

    // A resource of the API (2 is "QUILLORY-API", 3 another) whose resolution is the test's.
    int newResource(int api, int logSubItems = 0) {
        // The resource is consumed as 'P', which leaves the viewer's preview button disabled, and
        // has resolve_automatico on. A logSubItems of 1 goes to gravar_log_subitem and makes the
        // viewer show the level of sub-items under its entries. std::stoi throws on an empty
        // answer, so an insertion that returns no id ends the test here and not later as an empty
        // list.
        return std::stoi(asOwner(
            "INSERT INTO kravo_mat.integracao_recurso (id_integracao_api, nome_recurso, stored_procedure, "
            "forma_consumo, metodo, frequencia, resolve_automatico, carga_inicial, gravar_log_subitem) "
            "VALUES (" +
            std::to_string(api) +
            ", 'Teste do log', 'KRAVO_MAT.PKG_TESTE_LOG.REENVIAR', 'P', 'D', 0, 1, 0, " +
            std::to_string(logSubItems) + ") RETURNING id_integracao_recurso"));
    }
    // An entry created at the SQL time given; returns its id.
    std::string entry(int resource, const std::string& when, const std::string& situation,
                      const std::string& key = "'1'", const std::string& company = "NULL",
                      const std::string& extra = "") {
        // The arguments when, situation, key, company and extra are pasted in as SQL expressions,
        // hence the inner quotes of "'ERRO'" and the bare NULL. The text extra replaces the last
        // two values and has to begin with a comma: ", 1, NULL" writes resolve_integracao 1 and no
        // id_resolve_integracao, while an empty one stands for ", 0, NULL". The ten x's of
        // json_envio are read back by the export test.
        return asOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, data_criacao_log, identificador, "
            "chave_caracter, situacao, json_envio, codigo_empresa, resolve_integracao, "
            "id_resolve_integracao) "
            "VALUES (" +
            std::to_string(resource) + ", " + when + ", 'teste', " + key + ", " + situation +
            ", repeat('x', 10), " + company + (extra.empty() ? ", 0, NULL" : extra) +
            ") RETURNING id_integracao_log");
    }

    // Opens the viewer of the resource through "&Detalhes" and runs the user's steps in it; a JSON
    // window opened meanwhile goes to onJson.
    void withViewer(int resource, const std::function<void(TF_ConsoleIntegracaoDetalheLog&)>& user) {
        // Control stays inside codeClick until the viewer closes, so the user's steps run from
        // onModal and whatever follows withViewer in a test sees the state after closing. Rows the
        // viewer should find on opening have to be written before this call; tests that need the
        // viewer's own client write theirs inside the steps and search afterwards.
        openConsole();
        // The console's list of resources is closed and opened again so that it is read anew and
        // holds the resource the test has just inserted; selectResource could not pick it
        // otherwise.
        F_ConsoleIntegracao->MainTable.close();
        F_ConsoleIntegracao->MainTable.open();
        selectResource(resource);
        bool viewerOpened = false;
        // Called for each modal window, nested ones included: while the user's steps run for the
        // viewer, a JSON, preview or links window opened by them enters this same lambda. The last
        // branch casts to a reference, so a window of a type not foreseen here throws
        // std::bad_cast and is not mistaken for the viewer.
        script.onModal = [&](Form& window) {
            if (auto* json = dynamic_cast<TF_ConsoleIntegracaoDetalheLogJson*>(&window)) {
                onJson(*json);
            } else if (auto* preview = dynamic_cast<ResendPreviewWindow*>(&window)) {
                onPreview(*preview);
            } else if (auto* linksWindow = dynamic_cast<LogLinksWindow*>(&window)) {
                onLinks(*linksWindow);
            } else {
                viewerOpened = true;
                user(dynamic_cast<TF_ConsoleIntegracaoDetalheLog&>(window));
            }
            // The steps may have closed the window already. One that is still modal is closed
            // here, because its modal loop, and with it the click that opened it, would not return
            // otherwise.
            if (window.isShowingModal())
                window.closeForm();
        };
        codeClick(F_ConsoleIntegracao->B_Detalhe);
        // Without this check a click that opens no viewer would skip every expectation inside the
        // steps and the test would pass. The check on errors below also covers the steps, so a
        // test that provokes an error on purpose has to clear the list before its steps end.
        EXPECT_TRUE(viewerOpened);
        EXPECT_THAT(errors, IsEmpty());
    }

    static void choosePeriod(TF_ConsoleIntegracaoDetalheLog& w, int position) {
        // Setting the index from code does not stand for the user's closing of the list, so the
        // close-up handler, which fills the boxes and switches the panels, is run by hand through
        // the application's dispatch. The positions are 0 Hoje, 1 Ontem, 2 Esta Semana, 3 Semana
        // Anterior, 4 Mês Atual, 5 Mês Anterior and 6 Personalizado.
        w.combo_periodos->setCurrentIndex(position);
        Application::instance().dispatch([&] { w.combo_periodosCloseUp(); });
    }
    static void search(TF_ConsoleIntegracaoDetalheLog& w) { codeClick(w.B_Localiza); }
    // The ids listed, newest first.
    static std::vector<std::string> listedIds(const platform::db::Query& q,
                                              const std::string& field = "ID_INTEGRACAO_LOG") {
        return columnValues(q, field);
    }
    static std::vector<std::string> markedIds(const platform::db::Query& q,
                                              const char* field = "ID_INTEGRACAO_LOG") {
        // The dataset is walked and not the grid, so a mark on a row that the grid's filter hides
        // would be found as well; the filter tests rely on that. The ids come in dataset order,
        // newest first for entries, and field names the id column, since entries and sub-items are
        // held by different queries.
        std::vector<std::string> ids;
        const int f = q.fieldByName("SELECIONADO").index();
        for (int row = 0; row < q.recordCount(); ++row)
            if (q.rowValue(row, f).toDouble() == 1)
                ids.push_back(q.rowValue(row, q.fieldByName(field).index()).toString());
        return ids;
    }
    // A sub-item of an entry; returns its id.
    std::string subItem(const std::string& log, const std::string& key, const std::string& message,
                        int resolve) {
        // Unlike in entry(), key and message are plain text that gets its quotes here, so they
        // must not contain an apostrophe. The key also goes into the document sent: "GTA-1" gives
        // {"gta":"GTA-1"}. The situation is 'ERRO' whatever the message says; resolve is what sets
        // a failed sub-item apart in the tests.
        return asOwner(
            "INSERT INTO kravo_mat.integracao_log_item (id_integracao_log, chave, situacao, "
            "mensagem_retorno, "
            "arquivo_envio, resolve_integracao) VALUES (" +
            log + ", '" + key + "', 'ERRO', '" + message + "', '{\"gta\":\"" + key + "\"}', " +
            std::to_string(resolve) + ") RETURNING id_integracao_log_item");
    }
    // The user's double click on a cell of an entry row.
    static void doubleClick(TF_ConsoleIntegracaoDetalheLog& w, int gridRow, const char* column) {
        // The cell is scrolled into view first because visualRect is in viewport coordinates: the
        // centre of a cell outside the visible part would send the double click past the grid. The
        // row is the one the grid shows, which differs from the dataset's row while a filter is
        // on.
        const QModelIndex index = w.grid_log->masterIndex(gridRow, w.view_log->columnIndex(column));
        w.grid_log->scrollTo(index);
        QTest::mouseDClick(w.grid_log->viewport(), Qt::LeftButton, {},
                           w.grid_log->visualRect(index).center());
    }
    // The user's click on a cell of the item-th sub-item under a listed entry.
    static void clickSubItem(TF_ConsoleIntegracaoDetalheLog& w, int gridRow, int item, const char* column) {
        // Nothing is scrolled here, so the entry has to be expanded and in sight. An empty
        // rectangle means the sub-item is not shown; ASSERT_FALSE then leaves only this helper,
        // and the test goes on with the failure recorded.
        const QRect cell = w.grid_log->detailCellRect(gridRow, item, w.view_log_item->columnIndex(column));
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseClick(w.grid_log->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The user shows the grid's filter row and types a text into a column's box.
    static void filterBy(TF_ConsoleIntegracaoDetalheLog& w, const char* column, const std::string& typed) {
        // The button toggles the filter row, so it is clicked only while it is up; a second call
        // would otherwise hide the row, and hiding it drops the filter.
        if (!w.view_logNavigator->filterButton()->isChecked())
            w.view_logNavigator->filterButton()->click();
        QLineEdit* box = w.grid_log->filterBox(w.view_log->columnIndex(column));
        ASSERT_TRUE(box && box->isVisibleTo(&w));
        // The box is emptied and then typed into key by key, so the filter reacts as it does to a
        // user, and a second call replaces the earlier text instead of adding to it.
        box->clear();
        QTest::keyClicks(box, QString::fromStdString(typed));
    }
    static int markedCount(const platform::db::Query& q) {
        const int f = q.fieldByName("SELECIONADO").index();
        int n = 0;
        for (int row = 0; row < q.recordCount(); ++row)
            n += q.rowValue(row, f).toDouble() == 1 ? 1 : 0;
        return n;
    }
    // Everything the log tables hold, as one text.
    std::string logContents() {
        // Each row is cast to text as a whole, so a change in any column, a row added or a row
        // removed alters the result. The aggregation is ordered by id because the order of rows is
        // not guaranteed otherwise, and coalesce turns the null of an empty table into a text that
        // can still be hashed and compared.
        return asOwner(
            "SELECT md5(coalesce(string_agg(l::text, ',' ORDER BY id_integracao_log), '')) || "
            "(SELECT md5(coalesce(string_agg(t::text, ',' ORDER BY id_integracao_log_item), '')) "
            "   FROM kravo_mat.integracao_log_item t) FROM kravo_mat.integracao_log l");
    }
    // Skips a test whose hour window would cross midnight.
    bool nearMidnight() { return asOwner("SELECT extract(hour FROM localtimestamp) IN (0, 23)") == "t"; }

    // The hooks do nothing by default: a window that opens without one set is simply closed again
    // by withViewer. They are looked up when the window opens, so a test can replace one while the
    // viewer is open, as the language test of the preview does for each language.
    std::function<void(TF_ConsoleIntegracaoDetalheLogJson&)> onJson = [](auto&) {};
    std::function<void(ResendPreviewWindow&)> onPreview = [](auto&) {};
    std::function<void(LogLinksWindow&)> onLinks = [](auto&) {};
};

// On opening, the viewer is set to today's errors from an hour before to an hour after the
// server's clock. The rows at 50 minutes on either side fall inside; the one 75 minutes back, the
// 'OK' one and yesterday's each fail a filter. The lower-case 'erro' has to be listed too, so the
// situation is compared without regard to case.
TEST_F(LogViewerTest, DefaultsListTodaysErrorsWithinAnHourOfTheServerClock) {
    if (nearMidnight())
        GTEST_SKIP() << "the hour window crosses midnight";
    const int r = newResource(3);
    const std::string before = entry(r, "localtimestamp(0) - interval '50 minutes'", "'ERRO'");
    const std::string after = entry(r, "localtimestamp(0) + interval '50 minutes'", "'erro'");
    entry(r, "localtimestamp(0) - interval '75 minutes'", "'ERRO'");
    entry(r, "localtimestamp(0)", "'OK'");
    entry(r, "localtimestamp(0) - interval '1 day'", "'ERRO'");
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // Opening the viewer runs no search. The dataset stays closed until the user asks for one,
        // and the grid says so in place of its rows.
        EXPECT_FALSE(w.Q_Log.active());
        EXPECT_TRUE(w.grid_log->showsEmptyText());
        EXPECT_EQ(w.grid_log->emptyText(), "Sem dados, clique no botão Localiza");
        // Layout requests travel as posted events, so they are delivered before the positions are
        // read; without this x() could still give the places from before the layout. The expected
        // values are pixels along the tool bar, with steps of 5, 69, 8, 65 and 8 from one control
        // to the next.
        QCoreApplication::sendPostedEvents();
        std::vector<int> positions;
        for (QWidget* c : std::initializer_list<QWidget*>{w.ToolButton1, w.b_Executar, w.ToolButton2,
                                                          w.B_Localiza, w.ToolButton3, w.B_Sair})
            positions.push_back(c->x());
        EXPECT_THAT(positions, ElementsAre(0, 5, 74, 82, 147, 155));
        EXPECT_FALSE(w.pnlEmpresa->isVisibleTo(&w));
        EXPECT_TRUE(w.PNLHorario->isVisibleTo(&w));
        EXPECT_FALSE(w.PNLData->isVisibleTo(&w));
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(after, before));
        EXPECT_FALSE(w.grid_log->showsEmptyText());
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
    });
}

// The bounds of the hours belong to the period: with 08:00 to 18:00 chosen, the entries at exactly
// 08:00 and 18:00 are listed and those at 07:59 and 18:01 are not. Those four rows lie on the day
// before, which is what "Ontem" selects.
TEST_F(LogViewerTest, PeriodAndSituationFilters) {
    const int r = newResource(3);
    const std::string at8 = entry(r, "current_date - 1 + interval '8 hours'", "'ERRO'");
    const std::string at18 = entry(r, "current_date - 1 + interval '18 hours'", "'ERRO'");
    entry(r, "current_date - 1 + interval '7 hours 59 minutes'", "'ERRO'");
    entry(r, "current_date - 1 + interval '18 hours 1 minute'", "'ERRO'");
    // Today's rows are put a few seconds after midnight, so they already lie in the past at
    // whatever time of day the test runs, and the second between them fixes their order in the
    // list.
    const std::string ok = entry(r, "current_date::timestamp + interval '1 second'", "'OK'");
    const std::string other = entry(r, "current_date::timestamp + interval '2 seconds'", "'PENDENTE'");
    const std::string error = entry(r, "current_date::timestamp + interval '3 seconds'", "'ERRO'");
    entry(r, "current_date::timestamp + interval '4 seconds'", "NULL");
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 1);
        w.edtHorarioInicial->setText("08:00");
        w.edtHorarioFinal->setText("18:00");
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(at18, at8)) << "Ontem 08:00 to 18:00";

        // Hours in the wrong order give an empty list and no message. That differs from the custom
        // period, where a final date before the initial one stops the search with a message.
        w.edtHorarioInicial->setText("18:00");
        w.edtHorarioFinal->setText("08:00");
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), IsEmpty()) << "final time before initial time";
        EXPECT_THAT(script.shownTexts(), IsEmpty());

        // "Mês Atual" reaches the end of today, whatever the time of today's entries.
        choosePeriod(w, 4);
        EXPECT_FALSE(w.PNLHorario->isVisibleTo(&w));
        w.RbSituacaoTodos->setChecked(true);
        search(w);
        const auto all = listedIds(w.Q_Log);
        EXPECT_THAT(std::vector(all.begin(), all.begin() + 3), ElementsAre(error, other, ok))
            << "Todos lists every situation but a null one";
        w.rbSituacaoOK->setChecked(true);
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(ok));
    });
}

// The Saturday is reckoned from the server's day of the week, 0 for Sunday to 6 for Saturday: on a
// Tuesday, dow 2, it is four days ahead, on a Sunday six, and on a Saturday it is that day. The
// expected values are computed by the server in SQL, so the test holds on any date and does not
// depend on the workstation's clock.
TEST_F(LogViewerTest, EachPresetFillsItsBoxesFromTheServersDatesAndWholeDaysReachTheFinalDaysEnd) {
    // Weeks run from Sunday to Saturday; this one ends on the Saturday that is today or next.
    const std::string saturday = "(current_date + 6 - extract(dow from current_date)::int)";
    const std::string monthStart = "date_trunc('month', current_date)::date";
    // The initial and final members hold SQL expressions for the server to evaluate. The two flags
    // say which panel of boxes the preset shows, and the two lists receive the ids of the rows
    // that its search must find or must leave out.
    struct Case {
        const char* item;
        std::string initial, final;
        bool hoursPanel, datesPanel;
        std::vector<std::string> inside, outside;
    };
    // The order is that of the drop-down list, because the index in this vector is used as the
    // position to choose. "Esta Semana" ends on the earlier of Saturday and today, so the box does
    // not show a day that is still to come.
    std::vector<Case> cases = {
        {"Hoje", "current_date", "current_date", true, false, {}, {}},
        {"Ontem", "current_date - 1", "current_date - 1", true, false, {}, {}},
        {"Esta Semana", saturday + " - 6", "least(" + saturday + ", current_date)", false, false, {}, {}},
        {"Semana Anterior", saturday + " - 13", saturday + " - 7", false, false, {}, {}},
        {"Mês Atual", monthStart, "current_date", false, false, {}, {}},
        {"Mês Anterior",
         "(" + monthStart + " - interval '1 month')::date",
         monthStart + " - 1",
         false,
         false,
         {},
         {}},
        {"Personalizado",
         "localtimestamp(0) - interval '1 hour'",
         "localtimestamp(0) + interval '1 hour'",
         false,
         true,
         {},
         {}},
    };
    const int r = newResource(3);
    // Only the presets of whole days, those that show neither panel, get rows. Each gets one at
    // the first instant, one at 23:59:30 of the last day, one a second before the start and one at
    // 00:00 after the end. Rows of one preset may fall into the period of another, which is why
    // the search results are later checked for single ids and not as whole lists.
    for (Case& c : cases) {
        if (c.hoursPanel || c.datesPanel)
            continue;
        const std::string periodStart = "(" + c.initial + ")::timestamp",
                          periodEnd = "(" + c.final + ")::timestamp";
        c.inside = {entry(r, periodStart, "'ERRO'"),
                    entry(r, periodEnd + " + interval '23:59:30'", "'ERRO'")};
        c.outside = {entry(r, periodStart + " - interval '1 second'", "'ERRO'"),
                     entry(r, periodEnd + " + interval '1 day'", "'ERRO'")};
    }
    // Formats an SQL time the way the boxes show it, to the minute. Seconds are cut off, so two
    // readings of the clock agree only within the same minute, hence the two values accepted for
    // "Personalizado".
    const auto box = [this](const std::string& when) {
        return asOwner("SELECT to_char(" + when + ", 'DD/MM/YYYY HH24:MI')");
    };
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        w.RbSituacaoTodos->setChecked(true);
        for (int position = 0; position < static_cast<int>(cases.size()); ++position) {
            const Case& c = cases[position];
            SCOPED_TRACE(c.item);
            choosePeriod(w, position);
            EXPECT_EQ(w.combo_periodos->currentText().toStdString(), c.item);
            const std::string initial = w.edtDataInicial->text().toStdString(),
                              final = w.edtDataFinal->text().toStdString();
            if (c.datesPanel) {  // the server's clock read when the window opened, up to a minute ago
                EXPECT_THAT(initial,
                            testing::AnyOf(box(c.initial), box(c.initial + " - interval '1 minute'")));
                EXPECT_THAT(final, testing::AnyOf(box(c.final), box(c.final + " - interval '1 minute'")));
            } else {
                // For whole-day presets both boxes show 00:00, the final one included, since a
                // date converted by to_char has no time. The search still has to reach the end of
                // that day, which the row at 23:59:30 proves below.
                EXPECT_EQ(initial, box(c.initial));
                EXPECT_EQ(final, box(c.final));
            }
            EXPECT_EQ(w.PNLHorario->isVisibleTo(&w), c.hoursPanel);
            EXPECT_EQ(w.PNLData->isVisibleTo(&w), c.datesPanel);
            if (c.inside.empty())
                continue;
            search(w);
            const std::vector<std::string> ids = listedIds(w.Q_Log);
            for (const std::string& id : c.inside)
                EXPECT_THAT(ids, testing::Contains(id))
                    << "from the first day's 00:00 to the final day's 23:59:30";
            for (const std::string& id : c.outside)
                EXPECT_THAT(ids, testing::Not(testing::Contains(id)));
        }
        EXPECT_THAT(script.shownTexts(), IsEmpty());
    });
}

// The checks run in the order missing initial date, missing final date, final before initial. Each
// of them shows its message and leaves the dataset closed and the waiting panel hidden.
TEST_F(LogViewerTest, DateChecksStopTheSearch) {
    const int r = newResource(3);
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 6);
        EXPECT_TRUE(w.PNLData->isVisibleTo(&w));
        struct Case {
            QString initial, final, message;
        };
        // Each case fills both boxes, so no case depends on the one before it. In the third the
        // dates are one minute the wrong way round, 02/01 at 00:00 against 01/01 at 23:59, which
        // shows that the comparison includes the time and that an interval wrong by a minute is
        // already refused.
        for (const Case& c : {Case{"", "01/01/2026 00:00", "É necessário informar a Data Inicial."},
                              Case{"01/01/2026 00:00", "", "É necessário informar a Data Final."},
                              Case{"02/01/2026 00:00", "01/01/2026 23:59",
                                   "A Data Final deve ser maior ou igual a Data Inicial."}}) {
            w.edtDataInicial->setText(c.initial);
            w.edtDataFinal->setText(c.final);
            search(w);
            ASSERT_FALSE(script.shown().empty());
            EXPECT_EQ(script.shown().back().text, c.message.toStdString());
            EXPECT_FALSE(w.Q_Log.active());
            EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
        }
        // The box's own button takes the server's present time, as the presets do, whatever the
        // workstation's clock says: here the session's clock runs half a day apart.
        platform::db::Query shift;
        // The setting holds for the database session until it is changed again, which is why the
        // steps end by setting LOCAL. The expectations need the box's button and DataHoraServidor
        // to read the clock in that same session.
        shift.sql().add("SET TIME ZONE INTERVAL '+12:00' HOUR TO MINUTE");
        shift.execSql();
        w.edtDataFinal->findChild<QAction*>("agora")->trigger();
        // Minutes are left out so that one turning between the click and the second reading does
        // not matter. The 13 characters taken from the box are "DD/MM/YYYY HH", 10 for the date, a
        // blank and two for the hour, and the hour is padded here to match: 9 becomes "09".
        const auto dateAndHour = [](platform::db::DateTime t) {
            return t.shortDate() + " " + QString("%1").arg(t.parts().hour, 2, 10, QChar('0')).toStdString();
        };
        EXPECT_EQ(w.edtDataFinal->text().left(13).toStdString(), dateAndHour(DataHoraServidor()));
        EXPECT_NE(w.edtDataFinal->text().left(13).toStdString(), dateAndHour(platform::db::DateTime::now()));
        shift.sql().clear();
        shift.sql().add("SET TIME ZONE LOCAL");
        shift.execSql();
    });
}

// For the resource of API 2 the company strip is shown, and its value takes part in the search.
// The value 0 puts no condition on the company, so the entry without one is listed as well; the
// value 2 leaves only the entry of that company and drops the one whose company is null.
TEST_F(LogViewerTest, CompanyStripOfQuilloryApi) {
    const int r = newResource(2);
    const std::string companyOne =
        entry(r, "current_date::timestamp + interval '1 second'", "'ERRO'", "'1'", "1");
    const std::string companyTwo =
        entry(r, "current_date::timestamp + interval '2 seconds'", "'ERRO'", "'1'", "2");
    const std::string noCompany = entry(r, "current_date::timestamp + interval '3 seconds'", "'ERRO'", "'1'");
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_TRUE(w.pnlEmpresa->isVisibleTo(&w));
        EXPECT_TRUE(w.view_log->columnByName("view_logCodigoEmpresa")->visible);
        EXPECT_EQ(w.ComboEmpresa->itemText(w.ComboEmpresa->count() - 1), "< Todoas > ");
        choosePeriod(w, 4);
        w.ComboEmpresa->setEditValue(0);
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(noCompany, companyTwo, companyOne));
        w.ComboEmpresa->setEditValue(2);
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(companyTwo));
    });
}

// For another API the strip is hidden, and whatever value its box holds must not narrow the
// search: the entries of both companies are listed although the user could not have chosen either.
TEST_F(LogViewerTest, HiddenCompanyStripFiltersNoCompany) {
    const int r = newResource(3);
    const std::string companyOne =
        entry(r, "current_date::timestamp + interval '1 second'", "'ERRO'", "'1'", "1");
    const std::string companyTwo =
        entry(r, "current_date::timestamp + interval '2 seconds'", "'ERRO'", "'1'", "2");
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_FALSE(w.pnlEmpresa->isVisibleTo(&w));
        choosePeriod(w, 4);
        search(w);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(companyTwo, companyOne));
    });
}

// The three rows are listed with the refused one first, then the one without a key, then the good
// one. A run from top to bottom therefore meets the failure before the row that succeeds, which is
// how the test shows that one failing entry does not end the run.
TEST_F(LogViewerTest, MarksRunAgainAndNeverReachTheLog) {
    const int r = newResource(3);
    const std::string good = entry(r, "current_date::timestamp + interval '1 second'", "'ERRO'", "'BOA'");
    entry(r, "current_date::timestamp + interval '2 seconds'", "'ERRO'", "NULL");
    entry(r, "current_date::timestamp + interval '3 seconds'", "'ERRO'", "'FALHA'");
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        // The digest is taken before any mark is set and compared after marking by hand, unmarking
        // and marking everything. It would show a mark that had been written to the log tables.
        const std::string before = logContents();
        codeClick(w.b_Executar);
        EXPECT_THAT(script.shownTexts(),
                    ElementsAre("É necessário selecionar ao menos um registro para execução."));

        search(w);
        // A tick in the grid posts at once.
        w.grid_log->model()->setData(w.grid_log->masterIndex(0, 0), Qt::Checked, Qt::CheckStateRole);
        // Browse state means that the tick has been posted to the dataset and is not left as a
        // pending edit, so the row counts as marked although the user has not moved off it.
        EXPECT_EQ(w.Q_Log.state(), platform::db::DataSetState::Browse);
        EXPECT_EQ(markedCount(w.Q_Log), 1);
        codeClick(w.b_DesmarcarTodos);
        EXPECT_EQ(markedCount(w.Q_Log), 0) << "the search before marking drops the hand mark";
        codeClick(w.b_SelecionarTodos);
        EXPECT_EQ(markedCount(w.Q_Log), 3);
        EXPECT_EQ(logContents(), before) << "marks stay in memory";

        // If the row without a key were run, the test's procedure would record it, since a null
        // key does not match 'FALHA'. A list holding exactly the good id therefore proves two
        // things: the refused row left nothing behind, and the keyless one was not handed to the
        // procedure.
        codeClick(w.b_Executar);
        EXPECT_EQ(asOwner("SELECT string_agg(id::text, ',') FROM pkg_teste_log.resolvidos"), good)
            << "the failing row is skipped, the next one runs, the keyless one is not run";
        EXPECT_EQ(script.shownTexts().back(), "Execução das integrações concluida.");
        EXPECT_EQ(markedCount(w.Q_Log), 0) << "the search after the run drops the marks";
    });
}

TEST_F(LogViewerTest, OneEntryIsCountedInTheSingular) {
    const int r = newResource(3);
    entry(r, "current_date::timestamp + interval '1 second'", "'ERRO'", "'LOTE-A1'");
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        EXPECT_EQ(w.view_logNavigator->countText(), "1 registro");
    });
}

// The filter takes a part of the text without regard to case: "Lote-A" keeps 'LOTE-A1' and
// 'lote-a2' and hides 'LOTE-B'. The counter then shows both numbers, "2 de 3 registros".
TEST_F(LogViewerTest, SelectAllMarksOnlyTheRowsTheFilterShows) {
    const int r = newResource(3);
    const std::string a1 = entry(r, "current_date::timestamp + interval '1 second'", "'ERRO'", "'LOTE-A1'");
    entry(r, "current_date::timestamp + interval '2 seconds'", "'ERRO'", "'LOTE-B'");
    const std::string a2 = entry(r, "current_date::timestamp + interval '3 seconds'", "'ERRO'", "'lote-a2'");
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        EXPECT_EQ(w.view_logNavigator->countText(), "3 registros");
        filterBy(w, "view_logCHAVE", "Lote-A");
        EXPECT_EQ(w.view_logNavigator->countText(), "2 de 3 registros");
        EXPECT_FALSE(w.grid_log->filterBox(w.view_log->columnIndex("view_logSELECIONADO")))
            << "the mark column is not filterable";

        // Marking runs the search again first, so the filter has to be applied to the reloaded
        // rows before the marks are set. If the reload dropped it, the hidden 'LOTE-B' would be
        // marked, and a later run would send an entry the user does not see.
        codeClick(w.b_SelecionarTodos);
        EXPECT_THAT(markedIds(w.Q_Log), ElementsAre(a2, a1)) << "only the rows the filter shows";
        EXPECT_EQ(w.view_logNavigator->countText(), "2 de 3 registros") << "the filter outlives the search";
        w.resize(1200, 500);
        screenshot(w, "log_viewer_filter");

        // Hiding the filter row drops the filter: every row is shown and marked again.
        w.view_logNavigator->filterButton()->click();
        EXPECT_EQ(w.view_logNavigator->countText(), "3 registros");
        codeClick(w.b_SelecionarTodos);
        EXPECT_EQ(markedCount(w.Q_Log), 3);
    });
}

TEST_F(LogViewerTest, MemoCellsOpenTheirPopUpsAndTheDocumentCellTheJsonWindow) {
    const int r = newResource(3);
    // Both texts are longer than the 200 characters the list loads: the document has 9 + 480 + 2 =
    // 491 and the answer 11 + 300 + 2 = 313. A comparison with the whole text can therefore tell
    // whether a window read it again from the server or only passed on what the list held.
    const std::string document = "{\"lote\":\"" + std::string(480, 'a') + "\"}";
    const std::string answerText = "{\"result\":\"" + std::string(300, 'r') + "\"}";
    // The row is inserted by the inner call while the statement is being put together, so it
    // exists by the time the UPDATE runs. RETURNING 1 gives the UPDATE a value to return, like the
    // other statements passed to asOwner.
    asOwner("UPDATE kravo_mat.integracao_log SET json_envio = '" + document + "', json_retorno = '" +
            answerText + "' WHERE id_integracao_log = " +
            entry(r, "current_date::timestamp + interval '1 second'", "'ERRO'") + " RETURNING 1");
    std::string displayedText;
    onJson = [&](TF_ConsoleIntegracaoDetalheLogJson& json) {
        displayedText = json.Memo1->documentText();
        screenshot(json, "log_viewer_json");
    };
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        EXPECT_EQ(w.Q_Log.fieldByName("JSON_ENVIO").asString(), document.substr(0, 200));
        // A double click on the sent document opens the JSON window and must not also open the
        // pop-up the grid has for long texts. The click returns only after withViewer has closed
        // that window, so displayedText is already filled on the next line.
        doubleClick(w, 0, "view_logJSON_ENVIO");
        EXPECT_EQ(displayedText, document) << "the whole document, read for the window";
        EXPECT_FALSE(w.grid_log->memoPopup() && w.grid_log->memoPopup()->isVisible())
            << "the cell's own pop-up stays shut";
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));

        doubleClick(w, 0, "view_logJSON_RETORNO");
        ASSERT_TRUE(w.grid_log->memoPopup());
        EXPECT_TRUE(w.grid_log->memoPopup()->isVisible());
        EXPECT_EQ(w.grid_log->memoPopup()->text().toStdString(), answerText.substr(0, 200));
        // The key goes to the text box inside the pop-up, where the focus would be for a user, so
        // the pop-up has to act on Esc even though its child receives it.
        QTest::keyClick(w.grid_log->memoPopup()->findChild<QPlainTextEdit*>(), Qt::Key_Escape);
        EXPECT_FALSE(w.grid_log->memoPopup()->isVisible()) << "Esc closes the pop-up";
    });
}

TEST_F(LogViewerTest, AnswerPopUpOpensTheWholeAnswerInTheDocumentViewer) {
    const int r = newResource(3);
    const std::string answerText = "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>" +
                                   std::string(300, 'r') + "</body>\r\n</html>";
    asOwner("UPDATE kravo_mat.integracao_log SET json_envio = '{\"lote\":[{\"id\":1}]}', json_retorno = '" +
            answerText + "' WHERE id_integracao_log = " +
            entry(r, "current_date::timestamp + interval '1 second'", "'ERRO'") + " RETURNING 1");
    std::vector<std::string> displayedTexts;
    // Called twice, first for the document sent and then for the answer opened from the pop-up.
    // isJson tells the two apart. For valid JSON the shown text is laid out with two blanks per
    // level and CRLF line ends, while documentText still returns the text as it was stored.
    onJson = [&](TF_ConsoleIntegracaoDetalheLogJson& json) {
        displayedTexts.push_back(json.Memo1->documentText());
        EXPECT_EQ(json.windowTitle(), "Console de Integração - Json");
        if (!json.Memo1->isJson()) {
            EXPECT_TRUE(json.Memo1->message().contains("linha 1, coluna 1"))
                << json.Memo1->message().toStdString();
            json.resize(900, 420);
            screenshot(json, "log_viewer_answer_invalid");
        } else {
            EXPECT_EQ(json.Memo1->shownText(),
                      "{\r\n  \"lote\":[\r\n    {\r\n      \"id\":1\r\n    }\r\n  ]\r\n}");
        }
    };
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        doubleClick(w, 0, "view_logJSON_ENVIO");
        doubleClick(w, 0, "view_logJSON_RETORNO");
        // The pop-up holds only the first part of the answer. Its button closes it and opens the
        // document window, which reads the whole text, so the second element of displayedTexts can
        // be compared with the full page.
        MemoPopup* popup = w.grid_log->memoPopup();
        ASSERT_TRUE(popup && popup->isVisible());
        ASSERT_TRUE(popup->openButton()->isVisible());
        EXPECT_EQ(popup->openButton()->text(), "Abrir");
        popup->openButton()->click();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
    });
    EXPECT_THAT(displayedTexts, ElementsAre("{\"lote\":[{\"id\":1}]}", answerText)) << "each document whole";
}

// A logged weighing document of lot 4000 whose weighings changed after it was sent.
class ResendPreviewTest : public LogViewerTest {
  protected:
    // The port is the one the simulator reports on starting, so the address in the API's row can
    // be written only afterwards. The password stored there has to equal the one the simulator
    // member was built with. The row has to be in place before a viewer opens and builds its
    // client.
    ResendPreviewTest() {
        port = simulator.start();
        execAsOwner("UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(port) +
                    "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI'");
    }
    std::string weighingsEntry(const std::string& key) {
        // The key is the lot number as text, and the resend builds its document from it: "4000"
        // names the lot of this fixture, while a text that is not a number makes the building
        // fail. The entry has no json_envio yet; the tests that compare documents write it
        // themselves.
        return asOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave_caracter, "
            "situacao, resolve_integracao, data_criacao_log) VALUES (3, 'enviarPesagensAbate "
            "(id_lote_abate)', '" +
            key + "', 'ERRO', 1, localtimestamp) RETURNING id_integracao_log");
    }
    void changeWeighings() {
        // One UPDATE makes the three kinds of difference: 6103 gets another weight, 6103 gets an
        // occurrence it did not have, and 6105 loses its terminal. The occurrence has no ELSE, so
        // every other weighing of the lot is set to null there; the expected count of one addition
        // relies on none of them having had an occurrence. The preview counts a value that becomes
        // null as removed, not as changed.
        execAsOwner(
            "UPDATE kravo_pec.carcaca_pesagem SET "
            "peso1 = CASE id_carcaca_pesagem WHEN 6103 THEN 131.75 ELSE peso1 END, "
            "id_ocorrencia_abate = CASE id_carcaca_pesagem WHEN 6103 THEN 4 END, "
            "nome_terminal = CASE id_carcaca_pesagem WHEN 6105 THEN NULL ELSE nome_terminal END "
            "WHERE id_lote_abate = 4000");
    }
    static void pick(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        // The default of an hour around the clock is widened to the whole day. The locate makes
        // the entry current, and the preview button works on the current entry. A failing
        // assertion leaves only this helper, so the caller would go on with whatever row is
        // current.
        choosePeriod(w, 0);
        w.edtHorarioInicial->setText("00:00");
        w.edtHorarioFinal->setText("23:59");
        search(w);
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(id)}));
    }

    sim::PlantApiSimulator simulator{"api", "senha-do-teste"};
    int port = 0;
};

// Three differences are expected, one of each kind, with the rest of both documents folded away.
// The expectations sit in the onPreview hook and run while the preview is open; the flag
// displayed, checked at the end, keeps the test from passing when no preview appeared.
TEST_F(ResendPreviewTest, ShowsTheDifferencesFromTheSentDocumentFoldedToThem) {
    const std::string id = weighingsEntry("4000");
    std::string logBefore;
    bool displayed = false;
    onPreview = [&](ResendPreviewWindow& preview) {
        displayed = true;
        EXPECT_TRUE(preview.statementLabel->text().contains("o que seria enviado neste momento"));
        EXPECT_TRUE(
            preview.statementLabel->text().contains("os dados podem mudar antes de um reenvio efetivo"));
        EXPECT_FALSE(preview.failureLabel->isVisibleTo(&preview));
        EXPECT_EQ(preview.summaryLabel->text(), "1 alterado, 1 incluído, 1 removido");
        ASSERT_EQ(preview.differenceList->topLevelItemCount(), 3);
        std::vector<std::string> differenceLines;
        for (int i = 0; i < 3; ++i)
            differenceLines.push_back(preview.differenceList->topLevelItem(i)->text(0).toStdString() + " " +
                                      preview.differenceList->topLevelItem(i)->text(1).toStdString());
        const auto& sent = *preview.sentView->outline();
        const auto& current = *preview.currentView->outline();
        // The position of a weighing in the array is looked up by its id instead of being assumed.
        // When the id is not there, the "(none)" returned matches no path, so the comparisons
        // after it fail with a readable text.
        const auto weighingPath = [&](int weighingId) {
            const auto& weighings = preview.sentView->value()->at("carcaca_pesagem");
            for (std::size_t i = 0; i < weighings.size(); ++i)
                if (weighings[i].at("id_carcaca_pesagem") == weighingId)
                    return "carcaca_pesagem[" + std::to_string(i) + "]";
            return std::string("(none)");
        };
        const std::string third = weighingPath(6103);
        const std::string fifth = weighingPath(6105);
        // The list is compared without order, since only the kinds and the paths matter here. The
        // paths taken from the sent document serve for the current one as well, because both hold
        // the same weighings at the same positions.
        EXPECT_THAT(differenceLines,
                    testing::UnorderedElementsAre("Alterado " + third + ".peso1",
                                                  "Incluído " + third + ".id_ocorrencia_abate",
                                                  "Removido " + fifth + ".nome_terminal"));
        // Folded to the differences: what holds none is shut, the way to them open.
        for (const auto* view : {preview.sentView, preview.currentView}) {
            const auto& outline = *view->outline();
            // The first weighing is expected shut, which holds as long as neither 6103 nor 6105
            // comes first in the array. The array and the third weighing have to be open, since a
            // difference inside a folded parent would be out of sight.
            EXPECT_TRUE(view->lineFolded(view->lineOfNode(outline.findPath("cnpj"))));
            EXPECT_TRUE(view->lineFolded(view->lineOfNode(outline.findPath("lote_abate"))));
            EXPECT_TRUE(view->lineFolded(view->lineOfNode(outline.findPath("carcaca_pesagem[0]"))));
            EXPECT_FALSE(view->lineFolded(view->lineOfNode(outline.findPath("carcaca_pesagem"))));
            EXPECT_FALSE(view->lineFolded(view->lineOfNode(outline.findPath(third))));
        }
        // The added member has a line only in the current document: findPath gives its node number
        // there, 0 or more, and -1 in the sent one.
        EXPECT_GE(current.findPath(third + ".id_ocorrencia_abate"), 0);
        EXPECT_EQ(sent.findPath(third + ".id_ocorrencia_abate"), -1);
        preview.differenceList->setCurrentItem(preview.differenceList->topLevelItem(0));
        preview.resize(1280, 720);
        screenshot(preview, "resend_preview");
    };
    withViewer(3, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_TRUE(w.b_PreVisualizar->isEnabled()) << "a REST resource";
        // The document as it was sent: built by the same client before the weighings changed.
        const ResendPreview original = w.quilloryAPI->previewResend(std::stod(id));
        execAsOwner("UPDATE kravo_mat.integracao_log SET json_envio = '" + original.jsonEnvio +
                    "' WHERE id_integracao_log = " + id);
        changeWeighings();
        logBefore = logContents();
        pick(w, id);
        codeClick(w.b_PreVisualizar);
    });
    EXPECT_TRUE(displayed);
    // A preview must leave no trace: the digest covers the log and its sub-items, and the
    // simulator would have kept a request if one had reached it.
    EXPECT_EQ(logContents(), logBefore) << "nothing logged";
    EXPECT_TRUE(simulator.receivedRequests().empty()) << "nothing sent";
}

// When the stored document and the one built now are equal, the list of differences is empty and
// nothing is folded, unlike in the test above, where the parts without differences are shut. The
// summary then says in words that a resend would send the same document.
TEST_F(ResendPreviewTest, AnUnchangedDocumentIsShownWholeInTheModulesLanguage) {
    const std::string id = weighingsEntry("4000");
    const struct {
        int language;
        const char* exchange;
        const char* summary;
        const char* difference;
    } cases[] = {
        {2, "Registro ",
         "0 modificado(s), 0 añadido(s), 0 eliminado(s): el reenvío enviaría el mismo documento.",
         "Diferencia"},
        {3, "Entry ", "0 changed, 0 added, 0 removed: the resend would send the same document.",
         "Difference"},
        {1, "Registro ", "0 alterados, 0 incluídos, 0 removidos: o reenvio enviaria o mesmo documento.",
         "Diferença"},
    };
    // Counts the previews opened, one for each language. Should the button open none, the
    // expectations inside the hook would not run at all, and only the final comparison with 3
    // would notice.
    int displayed = 0;
    withViewer(3, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        const ResendPreview original = w.quilloryAPI->previewResend(std::stod(id));
        execAsOwner("UPDATE kravo_mat.integracao_log SET json_envio = '" + original.jsonEnvio +
                    "' WHERE id_integracao_log = " + id);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.language);
            // The language is set while the viewer is open and before the preview is created, so
            // this covers a window built in the language in force. Windows that are already open
            // when the language changes are covered by another test.
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            onPreview = [&](ResendPreviewWindow& preview) {
                ++displayed;
                EXPECT_EQ(preview.summaryLabel->text().toStdString(), c.summary);
                EXPECT_TRUE(preview.exchangeLabel->text().startsWith(c.exchange))
                    << preview.exchangeLabel->text().toStdString();
                EXPECT_EQ(preview.differenceList->headerItem()->text(0).toStdString(), c.difference);
                // Nothing to fold to: both documents stay open, line by line.
                for (const auto* view : {preview.sentView, preview.currentView}) {
                    const auto& outline = *view->outline();
                    for (const char* path : {"lote_abate", "carcaca_pesagem", "carcaca_pesagem[0]"})
                        EXPECT_FALSE(view->lineFolded(view->lineOfNode(outline.findPath(path)))) << path;
                }
                preview.resize(1280, 720);
                screenshot(preview, QString("resend_preview_unchanged_%1").arg(c.language));
            };
            pick(w, id);
            codeClick(w.b_PreVisualizar);
        }
    });
    EXPECT_EQ(displayed, 3);
}

// The key 'lote-4000' cannot be read as a number, so the document cannot be built. The preview
// window opens all the same and gives the reason, with no differences listed and the general
// statement still in place; the failure does not go to the error dialog, which withViewer checks.
TEST_F(ResendPreviewTest, AFailingPreviewSaysWhyAndSendsNothing) {
    const std::string id = weighingsEntry("lote-4000");
    const std::string logBefore = logContents();
    bool displayed = false;
    onPreview = [&](ResendPreviewWindow& preview) {
        displayed = true;
        EXPECT_TRUE(preview.failureLabel->isVisibleTo(&preview));
        EXPECT_EQ(preview.failureLabel->text().toStdString(),
                  "Não foi possível montar o documento do reenvio: 'lote-4000' is not a valid number\n"
                  "Nada foi enviado.");
        EXPECT_EQ(preview.differenceList->topLevelItemCount(), 0);
        EXPECT_TRUE(preview.statementLabel->isVisibleTo(&preview));
        preview.resize(1100, 500);
        screenshot(preview, "resend_preview_failure");
    };
    withViewer(3, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        pick(w, id);
        codeClick(w.b_PreVisualizar);
    });
    EXPECT_TRUE(displayed);
    EXPECT_EQ(logContents(), logBefore);
    EXPECT_TRUE(simulator.receivedRequests().empty());
}

// The counterpart of the previews above: resource 3 of the database is a REST one and has the
// button enabled, while the resource made by newResource has it disabled. The caption is there in
// both cases.
TEST_F(LogViewerTest, PreviewIsForRestResourcesOnly) {
    const int r = newResource(3);  // consumed through a database procedure
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_FALSE(w.b_PreVisualizar->isEnabled());
        EXPECT_EQ(w.b_PreVisualizar->text(), "Pré-&visualizar");
    });
}

// The values are chosen because spreadsheets like to reinterpret them: leading zeros, a long
// number, "1.234", a date, and texts beginning with =, - or @. The files are read back to show
// that each arrives as the text it was in the log, both in the workbook and in the CSV opened in
// Calc.
TEST_F(LogViewerTest, ExportsTheListedEntriesInDisplayOrderAsSpreadsheetsReadThem) {
    const int r = newResource(3);
    // Creates an entry at a time of today and then fills its message and additional information.
    // Both arguments are SQL expressions, so quotes, NULL and an E'' text with escapes can be
    // passed.
    const auto at = [&](const char* time, const char* key, const std::string& message,
                        const std::string& more) {
        const std::string id = entry(r, std::string("current_date + time '") + time + "'", "'ERRO'", key);
        asOwner("UPDATE kravo_mat.integracao_log SET mensagem_retorno = " + message +
                ", informacoes = " + more + " WHERE id_integracao_log = " + id + " RETURNING 1");
        return id;
    };
    const std::string e1 = at("01:00:00", "'007'", "'=1+1'", "'a,=1+1'");
    const std::string e2 = at("02:00:00", "'12345678000195'", "E'peso; tara \"líquida\"\\ttab\\r\\nlinha 2'",
                              "'＝SUM(A1) 🐂 ação'");
    const std::string e3 = at("03:04:05", "'1.234'", "'-5 kg'", "'@x'");
    const std::string e4 = at("04:00:00", "'2024-03-05'", "'R$ 1.234,56'", "NULL");
    const std::string hidden = at("05:00:00", "'10'", "NULL", "NULL");
    // The fixed part has 18 characters, 16 before the sevens and 2 after them, so the document has
    // 70000 in all. That is more than the 32,767 characters an Excel cell can hold, which forces
    // the cut checked below.
    const std::string document = "{\"recebimento\":[" + std::string(70000 - 18, '7') + "]}";
    // This entry is within the period and would be exported. Its identifier differs from "teste",
    // so the grid's filter hides it, and the files must follow the grid and not the dataset.
    asOwner("UPDATE kravo_mat.integracao_log SET identificador = 'outro' WHERE id_integracao_log = " +
            hidden + " RETURNING 1");
    asOwner("UPDATE kravo_mat.integracao_log SET json_envio = '" + document +
            "', json_retorno = '{\"result\":1}' WHERE id_integracao_log = " + e2 + " RETURNING 1");
    // The date comes from the workstation, while the rows were created with the server's
    // current_date, so the two clocks have to agree on the day.
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    // The three arrays follow the list, newest first: row 1 of a file is index 0, the entry of
    // 04:00. The second entry is thus row 3 and the first one row 4, which the single checks
    // further down count on. The CRLF stored in a message is expected back as a single line feed.
    const std::string ids[] = {e4, e3, e2, e1};
    const char* times[] = {"04:00:00", "03:04:05", "02:00:00", "01:00:00"};
    const char* keys[] = {"2024-03-05", "1.234", "12345678000195", "007"};
    const char* messages[] = {"R$ 1.234,56", "-5 kg", "peso; tara \"líquida\"\ttab\nlinha 2", "=1+1"};
    // Used for both exports, since the choice about the documents must not change the other
    // columns. The five rows are the header and the four entries that the filter shows; index 0 is
    // the header, so the loop starts at 1.
    const auto expectEntries = [&](const ExportReadBack& read) {
        read.expectPlainCellsUnderAFrozenHeader();
        ASSERT_EQ(read.workbook.rows.size(), 5u) << "the filtered rows";
        ASSERT_EQ(read.csvInCalc.rows.size(), 5u);
        for (int row = 1; row <= 4; ++row) {
            read.expectNumber(row, "Id", std::stod(ids[row - 1]));
            read.expectText(row, "Situação", "ERRO");
            read.expectDate(row, "Data/Hora do envio", today + "T" + times[row - 1]);
            read.expectText(row, "Chave", keys[row - 1]);
            read.expectText(row, "Mensagem Retorno", messages[row - 1]);
        }
        read.expectText(3, "Informações Adicionais", "＝SUM(A1) 🐂 ação");
        read.expectText(4, "Informações Adicionais", "a,=1+1");
        EXPECT_TRUE(ExportReadBack::cell(read.workbook, 1, "Informações Adicionais").empty);
    };
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        filterBy(w, "view_logIDENTIFICADOR", "teste");

        // The answer is given before the click because the question comes up while the click is
        // being handled. The file is then read back by the object that ran these steps.
        const ExportReadBack listed(script, "log", [&] {
            script.answer(ModalResult::No);  // without the documents
            codeClick(w.b_ExportarCsv);
        });
        const QDate now = QDate::currentDate();
        // The name is made of the resource, with blanks turned into underscores, and the first and
        // last day of the period. On 19/12/2026 it would be
        // log_Teste_do_log_01-12-2026_a_19-12-2026.xlsx.
        EXPECT_EQ(listed.suggestedName,
                  "log_Teste_do_log_" +
                      QDate(now.year(), now.month(), 1).toString("dd-MM-yyyy").toStdString() + "_a_" +
                      now.toString("dd-MM-yyyy").toStdString() + ".xlsx")
            << "the resource and the period";
        EXPECT_THAT(listed.titles(),
                    ElementsAre("Id", "Situação", "Data/Hora do envio", "Identificador", "Chave",
                                "Id Resolve", "Mensagem Retorno", "Informações Adicionais", "Vínculos"))
            << "no mark column, no documents";
        EXPECT_THAT(listed.message, HasSubstr("Exportação concluída: 4 registro(s) gravado(s) em "));
        expectEntries(listed);
        listed.screenshot(outputPath("log-export-in-calc"));

        // The same list, now with the documents. The grid holds only their first 200 characters,
        // so the export has to read them from the server; the 70000 characters expected in the CSV
        // show that it does.
        const ExportReadBack whole(script, "log_documentos", [&] {
            script.answer(ModalResult::Yes);  // with the documents, read whole
            codeClick(w.b_ExportarCsv);
        });
        EXPECT_THAT(whole.titles(),
                    ElementsAre("Id", "Situação", "Data/Hora do envio", "Identificador", "Chave",
                                "Arquivo (Enviado)", "Arquivo (Retorno)", "Id Resolve", "Mensagem Retorno",
                                "Informações Adicionais", "Vínculos"));
        expectEntries(whole);
        whole.expectText(3, "Arquivo (Retorno)", "{\"result\":1}");
        whole.expectText(4, "Arquivo (Enviado)", "xxxxxxxxxx");
        // Quotes inside a CSV field are doubled, so the document is searched for in that form:
        // {"recebimento" becomes {""recebimento"".
        EXPECT_NE(whole.csv.find("{\"\"recebimento\"\":[" + std::string(70000 - 18, '7') + "]}"),
                  std::string::npos)
            << "the CSV has the whole document";
        // In the workbook the same field is cut, and its end says how long the whole text is and
        // where to find it. The closing message counts the cells cut, one here, so the user learns
        // of it without opening the file.
        const std::string cut = ExportReadBack::cell(whole.workbook, 3, "Arquivo (Enviado)").text;
        EXPECT_TRUE(cut.starts_with("{\"recebimento\":[777"));
        EXPECT_TRUE(
            cut.ends_with(" [… texto cortado: o texto inteiro tem 70000 caracteres e está inteiro na "
                          "exportação CSV]"))
            << cut.substr(cut.size() - 100);
        EXPECT_THAT(whole.message, HasSubstr("1 texto(s) maior(es) que uma célula comporta foram cortados"));

        // The columns are named in the interface language, as the grid names them.
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(3);
        const std::string englishPath = (QDir::tempPath() + "/kravo_log_english.csv").toStdString();
        script.onSaveFile = [&](const std::string&) { return englishPath; };
        script.answer(ModalResult::No);
        codeClick(w.b_ExportarCsv);
        QFile english(QString::fromStdString(englishPath));
        ASSERT_TRUE(english.open(QIODevice::ReadOnly));
        // The file begins with the UTF-8 byte order mark, and its header uses semicolons and ends
        // in CRLF. In the literal the escape \xBF stops by itself, because the "I" after it is not
        // a hexadecimal digit; a header beginning with a letter from A to F would have to be split
        // off into its own literal.
        EXPECT_TRUE(
            english.readAll().startsWith("\xEF\xBB\xBFId;Status;Sent at;Identifier;Key;Resolve Id;Response "
                                         "message;Additional information;Links\r\n"));
        english.remove();
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);

        // The question about the documents can call the export off.
        const std::size_t asked = script.suggestedFileNames.size();
        // The number of names suggested so far was noted before this click. If it has not grown
        // afterwards, no save dialog was offered, so Cancel means no export at all, while No means
        // an export without the documents.
        script.answer(ModalResult::Cancel);
        codeClick(w.b_ExportarCsv);
        EXPECT_EQ(script.shown().back().buttons, platform::ui::MessageButtons::YesNoCancel);
        EXPECT_EQ(script.suggestedFileNames.size(), asked) << "no save dialog after Cancel";
    });
}

// Each language goes through the whole course of an export: the refusal when nothing is listed,
// the question, the filters of the save dialog and the closing message with its note on cut texts.
// The document of more than 40000 characters is there to bring that note about.
TEST_F(LogViewerTest, TheExportSpeaksTheModulesLanguage) {
    const struct {
        int language;
        const char* nothingListed;
        const char* question;
        const char* filters;
        const char* done;
        const char* cut;
    } cases[] = {
        {2, "No hay registros listados para exportar.",
         "¿Incluir los documentos enteros (Archivo enviado y Archivo de respuesta)? Pueden ser muy largos.",
         "Libro de trabajo (*.xlsx);;Archivos CSV (*.csv)",
         "Exportación concluida: 1 registro(s) grabado(s) en ",
         "1 texto(s) más largo(s) de lo que cabe en una celda se cortaron"},
        {3, "There are no listed entries to export.",
         "Include the whole documents (File sent and File response)? They can be very long.",
         "Workbook (*.xlsx);;CSV files (*.csv)", "Export finished: 1 row(s) written to ",
         "1 text(s) longer than a cell holds were cut"},
        {1, "Não há registros listados para exportar.",
         "Incluir os documentos inteiros (Arquivo Enviado e Arquivo Retorno)? Eles podem ser muito longos.",
         "Pasta de trabalho (*.xlsx);;Arquivos CSV (*.csv)",
         "Exportação concluída: 1 registro(s) gravado(s) em ",
         "1 texto(s) maior(es) que uma célula comporta foram cortados"},
    };
    const int r = newResource(3);
    const std::string id = entry(r, "current_date + time '01:00:00'", "'ERRO'", "'1'");
    asOwner("UPDATE kravo_mat.integracao_log SET json_envio = '{\"peso\":\"" + std::string(40000, '7') +
            "\"}' WHERE id_integracao_log = " + id + " RETURNING 1");
    // A "%1" in the folder's name stays as it is in the message.
    const QString path = QDir::tempPath() + "/kravo_%1_export.xlsx";
    // The same path is given for each language, so a later export writes over the file of the one
    // before, and a single removal at the end is enough.
    script.onSaveFile = [&](const std::string&) { return path.toStdString(); };
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.language);
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            // Closing the dataset brings back the state before a search. The export must then say
            // that nothing is listed and must not go on to the question about the documents.
            w.Q_Log.close();
            codeClick(w.b_ExportarCsv);
            EXPECT_EQ(script.shownTexts().back(), c.nothingListed);

            choosePeriod(w, 4);
            search(w);
            script.answer(ModalResult::Yes);
            codeClick(w.b_ExportarCsv);
            const auto& shown = script.shown();
            // Two messages are needed before the last but one can be read. An export shows the
            // question first and the result last, so the question is at size() - 2.
            ASSERT_GE(shown.size(), 2u);
            EXPECT_EQ(shown[shown.size() - 2].text, c.question);
            EXPECT_EQ(script.saveFileFilters.back(), c.filters);
            EXPECT_EQ(shown.back().text.substr(0, std::string(c.done).size()), c.done);
            EXPECT_THAT(shown.back().text, HasSubstr(path.toStdString() + ".\n" + c.cut));
        }
    });
    QFile::remove(path);
}

// The colour depends on the resolution columns and not on the situation alone: the pending and the
// settled entry are both 'ERRO'. Newest first, row 0 is the success in white, row 1 the failure
// with an id_resolve_integracao in yellow, and row 2 the one with resolve_integracao 1 and no such
// id in red.
TEST_F(LogViewerTest, ColoursOfPendingAndResolvedEntries) {
    const int r = newResource(3);
    const std::string pending =
        entry(r, "current_date::timestamp + interval '1 second'", "'ERRO'", "'1'", "NULL", ", 1, NULL");
    const std::string settled = entry(r, "current_date::timestamp + interval '2 seconds'", "'ERRO'", "'2'",
                                      "NULL", ", 0, " + pending);
    entry(r, "current_date::timestamp + interval '3 seconds'", "'OK'");
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        w.RbSituacaoTodos->setChecked(true);
        search(w);
        const auto backgroundOf = [&](int row) { return w.view_log->cellStyle(row, 1).background; };
        EXPECT_EQ(backgroundOf(0), QColor(Qt::white));
        EXPECT_EQ(backgroundOf(1), QColor(255, 255, 147));
        EXPECT_EQ(backgroundOf(2), QColor(255, 174, 174));
        w.resize(1200, 500);
        screenshot(w, "log_viewer_colours");
    });
}

// With gravar_log_subitem at 1 the grid has a second level, and the marks move to it: the mark
// column and the mark-all button of the entries are hidden, and a run works through the marked
// sub-items. The entry without a failure is a second newer, so it is row 0 and the one with the
// failure is row 1.
TEST_F(LogViewerTest, SubItemLevelOpensUnderItsEntryAndRunsItsMarkedItems) {
    const int r = newResource(3, 1);
    const std::string withFailure = entry(r, "current_date::timestamp + interval '1 second'", "'ERRO'");
    const std::string withoutFailure = entry(r, "current_date::timestamp + interval '2 seconds'", "'ERRO'");
    // Forty days back always lies before the first of the current month, so this entry is not
    // listed. Its sub-item must not be loaded either, since it would belong to no row of the grid.
    const std::string older = entry(r, "current_date - 40 + time '00:00'", "'ERRO'");
    const std::string failed = subItem(withFailure, "GTA-1", "Falhou", 1);
    const std::string succeeded = subItem(withFailure, "GTA-2", "Success", 0);
    const std::string another = subItem(withoutFailure, "GTA-3", "Success", 0);
    subItem(older, "GTA-0", "Falhou", 1);
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        ASSERT_TRUE(w.grid_log->detailLevelVisible());
        EXPECT_FALSE(w.b_SelecionarTodos->isVisibleTo(&w));
        EXPECT_FALSE(w.view_log->columnByName("view_logSELECIONADO")->visible);
        EXPECT_THAT(listedIds(w.Q_Log), ElementsAre(withoutFailure, withFailure));
        EXPECT_THAT(listedIds(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"),
                    UnorderedElementsAre(failed, succeeded, another))
            << "only the sub-items of the entries listed";

        // The entry with a failed sub-item shows its own sub-items open under it; the other stays shut.
        EXPECT_FALSE(w.grid_log->rowExpanded(0));
        ASSERT_TRUE(w.grid_log->rowExpanded(1));
        // Asks the grid for the sub-item ids it really shows, which only covers entries that are
        // open. The dataset holds all three sub-items, so reading it would not prove that the
        // success of the other entry is out of sight.
        const auto expanded = w.grid_log->shownValues(
            *w.view_log_item, w.view_log_item->columnIndex("view_log_itemID_INTEGRACAO_LOG_ITEM"));
        std::vector<std::string> ids;
        for (const auto& id : expanded)
            ids.push_back(id.toString());
        EXPECT_THAT(ids, UnorderedElementsAre(failed, succeeded));
        // The order of sub-items within an entry is not assumed, so the place of the failed one is
        // looked up for the click further down.
        const int failedItem = ids[0] == failed ? 0 : 1;
        // locate makes the failed sub-item current, and recNo counts from 1 while cellStyle counts
        // rows from 0, hence the subtraction.
        ASSERT_TRUE(w.Q_Log_Item.locate("ID_INTEGRACAO_LOG_ITEM", {std::stoi(failed)}));
        EXPECT_EQ(w.view_log_item->cellStyle(w.Q_Log_Item.recNo() - 1, 1).background, QColor(255, 174, 174));

        // A click on the sub-item's box marks it at once and makes its entry the current one.
        clickSubItem(w, 1, failedItem, "view_log_itemSELECIONADO");
        EXPECT_EQ(w.Q_Log_Item.state(), platform::db::DataSetState::Browse);
        EXPECT_THAT(markedIds(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"), ElementsAre(failed));
        EXPECT_EQ(w.Q_Log.fieldByName("ID_INTEGRACAO_LOG").asString(), withFailure);
        w.resize(1200, 500);
        screenshot(w, "log_viewer_subitems");

        codeClick(w.b_Executar);
        // The procedure gets the id of the sub-item and not that of its entry, so the table holds
        // exactly the one marked.
        EXPECT_EQ(asOwner("SELECT string_agg(id::text, ',') FROM pkg_teste_log.resolvidos"), failed)
            << "the resolution runs for the marked sub-item";
        EXPECT_EQ(script.shownTexts().back(), "Execução das integrações concluida.");
        EXPECT_EQ(markedCount(w.Q_Log_Item), 0);
        EXPECT_TRUE(w.grid_log->rowExpanded(1)) << "the level stays open over the search";

        // Marking all (its button is hidden here) marks the sub-items under the entries shown.
        filterBy(w, "view_logID_INTEGRACAO_LOG", withoutFailure);
        codeClick(w.b_SelecionarTodos);
        EXPECT_THAT(markedIds(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"), ElementsAre(another));
    });
}

// Runs against the real path of a REST resource: the failed order is sent to the simulator, the
// success is logged as a new entry, and the old failure is settled by it. The pink of a pending
// failure then gives way to the yellow of a settled one.
TEST_F(LogViewerTest, RunAgainOfAFailedRestEntryResolvesIt) {
    sim::PlantApiSimulator simulator{"api", "senha-do-teste"};
    const int port = simulator.start();
    execAsOwner("UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(port) +
                "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI'");
    // Order 1001 goes through production line 1, which sends online.
    const std::string failure = asOwner(
        "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, chave_caracter, "
        "situacao, resolve_integracao) VALUES (1, 'enviarRecebimento (Ordem Compra Gado)', 1001, '1001', "
        "'ERRO', 1) "
        "RETURNING id_integracao_log");
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        // The entry is located by id because the list may hold other entries of resource 1. No
        // filter is set in the grid, so the dataset's record number less one is also the grid's
        // row.
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(failure)}));
        const int gridRow = w.Q_Log.recNo() - 1;
        w.grid_log->model()->setData(w.grid_log->masterIndex(gridRow, 0), Qt::Checked, Qt::CheckStateRole);
        codeClick(w.b_Executar);
        // A run writes a new entry and does not overwrite the failed one, so the success is looked
        // for among the ids above the failure's.
        EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_log WHERE id_integracao_log > " +
                          failure + " AND id_integracao_recurso = 1 AND situacao = 'OK'"),
                  "1");
        w.RbSituacaoTodos->setChecked(true);
        search(w);
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(failure)}));
        EXPECT_EQ(w.view_log->cellStyle(w.Q_Log.recNo() - 1, 1).background, QColor(255, 255, 147));
    });
    EXPECT_EQ(simulator.receivedRequests().size(), 1u);
}

// For a sub-item of a REST resource the run must find the entry that owns it and send that entry's
// document. The test makes the two numberings collide, so code that took the sub-item's id for an
// entry's id would send the weighings instead of the reception.
TEST_F(LogViewerTest, RunAgainOfASubItemOfARestResourceSendsItsEntrysExchangeAndNoOther) {
    sim::PlantApiSimulator simulator{"api", "senha-do-teste"};
    const int port = simulator.start();
    execAsOwner(
        "UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(port) +
        "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI';"
        "UPDATE kravo_mat.integracao_recurso SET gravar_log_subitem = 1 WHERE id_integracao_recurso = 1");
    const auto restEntry = [this](int resource, const char* identifier, int key) {
        return asOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, "
            "chave_caracter, situacao, resolve_integracao) VALUES (" +
            std::to_string(resource) + ", '" + identifier + "', " + std::to_string(key) + ", '" +
            std::to_string(key) + "', 'ERRO', 1) RETURNING id_integracao_log");
    };
    // This entry belongs to another resource and is not listed in the viewer opened below. It
    // exists so that its id can be given to the sub-item of the reception.
    const std::string weighings = restEntry(3, "enviarPesagensAbate (id_lote_abate)", 4001);
    const std::string reception = restEntry(1, "enviarRecebimento (Ordem Compra Gado)", 1001);
    // Entries and sub-items are numbered by separate sequences: this sub-item has the other entry's id.
    asOwner(
        "INSERT INTO kravo_mat.integracao_log_item (id_integracao_log_item, id_integracao_log, chave, "
        "situacao, mensagem_retorno, resolve_integracao) VALUES (" +
        weighings + ", " + reception + ", '1001', 'ERRO', 'Falhou', 1) RETURNING id_integracao_log_item");
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        ASSERT_TRUE(w.grid_log->detailLevelVisible());
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(reception)}));
        const int gridRow = w.Q_Log.recNo() - 1;
        ASSERT_TRUE(w.grid_log->rowExpanded(gridRow));
        clickSubItem(w, gridRow, 0, "view_log_itemSELECIONADO");
        // The marked id is that of the sub-item, and the number is at the same time the id of the
        // weighings entry. From here on only the way the run looks the id up decides what is sent.
        EXPECT_THAT(markedIds(w.Q_Log_Item, "ID_INTEGRACAO_LOG_ITEM"), ElementsAre(weighings));
        codeClick(w.b_Executar);
    });
    std::vector<std::string> sentEntries;
    for (const sim::ReceivedRequest& request : simulator.receivedRequests())
        sentEntries.push_back(request.method + " " + request.target);
    // Exactly one request is expected, and its path tells which entry it came from. A second one
    // for the weighings would show up here as an extra element.
    EXPECT_THAT(sentEntries, ElementsAre(testing::EndsWith("/recebimento"))) << "the order's receipt only";
}

// A Saturday is the edge of the week: it has to close its own week, 13 to 19, and not count
// towards the next one. The test cannot wait for such a day, so it takes the viewer's own
// statement and puts a fixed moment in the place of the server's clock.
TEST_F(LogViewerTest, OnASaturdayTheWeekPresetsAreThatWeekAndTheOneBefore) {
    withViewer(newResource(3), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // The presets' own statement with the server's clock read on Saturday 19/12/2026.
        platform::db::Query dates{"Data_Base"};
        // The statement is copied line by line with each SYSDATE replaced; 7 is the length of that
        // word. The search starts again from the beginning of the line after every replacement,
        // and it ends because the text put in does not contain the word.
        for (std::string gridRow : w.Q_Datas.sql().lines()) {
            for (size_t at = gridRow.find("SYSDATE"); at != std::string::npos; at = gridRow.find("SYSDATE"))
                gridRow.replace(at, 7, "TIMESTAMP '2026-12-19 10:00:00'");
            dates.sql().add(gridRow);
        }
        dates.open();
        const auto days = [&](const char* initial, const char* final) {
            return dates.fieldByName(initial).asDateTime().shortDate() + " " +
                   dates.fieldByName(final).asDateTime().shortDate();
        };
        EXPECT_EQ(days("ESTA_SEMANA_INICIAL", "ESTA_SEMANA_FINAL"), "13/12/2026 19/12/2026");
        EXPECT_EQ(days("SEMANA_PASSADA_INICIAL", "SEMANA_PASSADA_FINAL"), "06/12/2026 12/12/2026");
    });
}

// Pins down what the database's next_day does with day number 7: from the 15th it must reach
// Saturday the 19th, and six days less gives Sunday the 13th. With another numbering of the days
// the weeks would be shifted.
TEST_F(LogViewerTest, WeekEndsOnSaturday) {
    // 15/12/2026 is a Tuesday: its week runs from Sunday 13 to Saturday 19.
    EXPECT_EQ(asOwner("SELECT to_char(trunc(next_day(date '2026-12-15', 7)) - 6, 'DD/MM/YYYY') || ' ' || "
                      "to_char(trunc(next_day(date '2026-12-15', 7)), 'DD/MM/YYYY')"),
              "13/12/2026 19/12/2026");
}

}  // namespace

// A search that fails must take the waiting panel away as one that succeeds does, or it would go
// on covering the grid.
TEST_F(LogViewerTest, TheWaitingPanelIsCentredOverTheGridAndGoesWhenTheSearchFails) {
    const int r = newResource(3);
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // The panel is a child of the grid, so its geometry is in the grid's coordinates and can
        // be compared with the grid's own rectangle. The two pixels allowed take up the rounding
        // when widths or heights are odd.
        ASSERT_EQ(w.pnlAguarde->parentWidget(), w.grid_log);
        w.pnlAguarde->showWhileWorking();
        const QPoint offset = w.pnlAguarde->geometry().center() - w.grid_log->rect().center();
        EXPECT_LE(offset.manhattanLength(), 2);
        EXPECT_GE(w.pnlAguarde->width(), w.pnlAguarde->fontMetrics().horizontalAdvance(w.pnlAguarde->text()));
        screenshot(w, "log-viewer-waiting");
        w.pnlAguarde->hide();

        // Renaming a column that the search reads makes the server refuse the statement, which
        // stands for any failure of a search.
        execAsOwner("ALTER TABLE kravo_mat.integracao_log RENAME COLUMN informacoes TO informacoes_antigas");
        search(w);
        EXPECT_EQ(errors.size(), 1u) << "the server's refusal reaches the error dialog";
        EXPECT_FALSE(w.pnlAguarde->isVisibleTo(&w));
        // withViewer expects an empty list of errors once the viewer is closed, so the error
        // provoked here is taken out after it has been counted.
        errors.clear();
    });
}

// The first filter is the company box where the strip is shown, as for a resource of API 2, and
// the period box elsewhere. A viewer that opened with the focus on the exit button would close on
// the first press of Enter or the space bar.
TEST_F(LogViewerTest, OpensWithTheFocusOnTheFirstFilterNotOnSair) {
    const struct {
        int resource;
        const char* focused;
    } cases[] = {{newResource(3), "combo_periodos"}, {newResource(2), "ComboEmpresa"}};
    TF_ConsoleIntegracao& console = openConsole();
    console.MainTable.close();
    console.MainTable.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focused);
        selectResource(c.resource);
        std::string focused;
        // Handles the windows itself instead of using withViewer, because both resources are
        // opened from one console and only the state right at opening matters: the focused control
        // is read before any step could move the focus.
        script.onModal = [&](Form& window) {
            auto& w = dynamic_cast<TF_ConsoleIntegracaoDetalheLog&>(window);
            focused = w.activeControl() ? w.activeControl()->objectName().toStdString() : "";
            window.closeForm();
        };
        codeClick(console.B_Detalhe);
        EXPECT_EQ(focused, c.focused);
    }
    EXPECT_THAT(errors, IsEmpty());
}

namespace {

// How many pixels of the control change when the focus moves to it from elsewhere; none change
// back once the focus leaves again.
int pixelsMarkingTheFocus(QWidget& control, QWidget& elsewhere) {
    // The focus is moved with the reason of the Tab key, because styles may draw the mark of the
    // focus only for the keyboard. Events are processed after each move so that the picture is
    // taken of the control in its new state.
    elsewhere.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage before = control.grab().toImage();
    control.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(control.hasFocus()) << control.objectName().toStdString();
    const QImage focused = control.grab().toImage();
    elsewhere.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // The third picture has to equal the first. This shows that the difference comes from the
    // focus and not from something else that changed in the control meanwhile.
    EXPECT_EQ(control.grab().toImage(), before) << "the mark goes with the focus";
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            changed += before.pixel(x, y) != focused.pixel(x, y);
    return changed;
}

}  // namespace

// The limit is half the width of the box, so a box 200 pixels wide needs more than 100 changed
// pixels. A mark that touches only a few of them, too small to be noticed, is not enough.
TEST_F(LogViewerTest, TheDropDownListsShowWhenTheyHaveTheFocus) {
    // A frame around the box's text: at least one of its long sides.
    withViewer(newResource(3), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        EXPECT_GT(pixelsMarkingTheFocus(*w.combo_periodos, *w.edtChave), w.combo_periodos->width() / 2);
        w.combo_periodos->setFocus(Qt::TabFocusReason);
        screenshot(w, "log-viewer-period-box-focused");
    });
    EXPECT_THAT(errors, IsEmpty());
}

// The same measure for the list of APIs in the console's main window, which needs no viewer to be
// open; the focus comes from the grid of resources and goes back there.
TEST_F(LogViewerTest, TheConsolesApiListShowsWhenItHasTheFocus) {
    TF_ConsoleIntegracao& console = openConsole();
    EXPECT_GT(pixelsMarkingTheFocus(*console.cxApi, *console.view_Recurso), console.cxApi->width() / 2);
    EXPECT_THAT(errors, IsEmpty());
}

// The captions differ in length from one language to another, so a button that fits in one may cut
// its caption in the next. Both windows can be checked in one pass, because the console stays
// behind the modal viewer.
TEST_F(LogViewerTest, ToolButtonGlyphsLeaveTheCaptionsWholeAndTheStripsHeight) {
    // The shown buttons that carry a glyph, checked in each language: each caption fits beside its
    // glyph, and the strip keeps its height.
    const auto glyphed = [](QWidget& window) {
        EXPECT_EQ(window.findChild<QWidget*>("Panel_ToolBar")->height(), 37);
        QStringList names;
        // Hidden buttons and those without a glyph are left out. The names of the rest are sorted
        // and joined, because findChildren returns them in the order of the object tree; the
        // expected text therefore also notices a button that gains or loses its glyph.
        for (const SpeedButton* button : window.findChildren<SpeedButton*>()) {
            if (!button->isVisibleTo(&window) || button->icon().isNull())
                continue;
            names << button->objectName();
            EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
        }
        names.sort();
        return names.join(' ').toStdString();
    };
    withViewer(newResource(3), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        TF_ConsoleIntegracao& console = *F_ConsoleIntegracao;
        for (const int language : {2, 3, 1}) {
            SCOPED_TRACE(language);
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
            QApplication::processEvents();
            EXPECT_EQ(glyphed(console), "B_Exclui B_Novo B_Sair");
            EXPECT_EQ(glyphed(w), "B_Sair b_ExportarCsv");
        }
        screenshot(w, "log-viewer-tool-glyphs");
    });
    EXPECT_THAT(errors, IsEmpty());
}

// Progress is reported before each entry is run: the first call shows "Executando 1 de 4" with the
// bar still at 0. The bar's value is always one less than the number of calls so far, which the
// expectation inside the hook follows.
TEST_F(LogViewerTest, RunningMarkedEntriesShowsItsProgressAndCancelStopsAfterTheCurrentOne) {
    const int r = newResource(3);
    for (int i = 1; i <= 4; ++i)
        entry(r, "current_date::timestamp + interval '" + std::to_string(i) + " seconds'", "'ERRO'",
              "'CHAVE" + std::to_string(i) + "'");
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        codeClick(w.b_SelecionarTodos);
        std::vector<std::string> shown;
        script.onProgress = [&](platform::ui::WorkProgress& progress) {
            shown.push_back(progress.text().toStdString());
            EXPECT_TRUE(progress.isVisible());
            EXPECT_TRUE(progress.cancelButton()->isVisible());
            EXPECT_FALSE(w.B_Localiza->isEnabled()) << "only Cancelar acts while it runs";
            EXPECT_EQ(progress.bar()->maximum(), 4);
            EXPECT_EQ(progress.bar()->value(), static_cast<int>(shown.size()) - 1);
            if (shown.size() == 1)
                screenshot(w, "log-viewer-running");
            if (shown.size() == 2)
                QTest::mouseClick(progress.cancelButton(), Qt::LeftButton);
        };
        // Cancel is pressed while the second entry is being announced. That entry is not run any
        // more, so two texts were shown but only one id was recorded. The closing message is the
        // same as after a complete run.
        codeClick(w.b_Executar);
        EXPECT_THAT(shown, ElementsAre("Executando 1 de 4", "Executando 2 de 4"));
        EXPECT_EQ(asOwner("SELECT count(*) FROM pkg_teste_log.resolvidos"), "1")
            << "the entry that ran ended; none after it ran";
        EXPECT_EQ(script.shownTexts().back(), "Execução das integrações concluida.");
        EXPECT_FALSE(w.pnlProgresso->isVisibleTo(&w));
        EXPECT_TRUE(w.B_Localiza->isEnabled());

        shown.clear();
        // The hook is replaced by one that only records, since the first would press Cancel again.
        // All four entries are announced, so the cancellation was forgotten when the new run
        // began.
        script.onProgress = [&](platform::ui::WorkProgress& progress) {
            shown.push_back(progress.text().toStdString());
        };
        codeClick(w.b_SelecionarTodos);
        codeClick(w.b_Executar);
        EXPECT_EQ(shown.size(), 4u) << "a new run starts without the old cancellation";
    });
}

// The language changes while the viewer is open, so the captions have to be set again on existing
// controls. The order 2, 3, 1 makes each step a real change and ends on the language the other
// tests expect.
TEST_F(LogViewerTest, CaptionsFollowTheModulesLanguage) {
    const struct {
        int language;
        const char* title;
        const char* runCaption;
        const char* situation;
        const char* all;
        const char* error;
        const char* waitCaption;
        const char* restoreCaption;
    } cases[] = {
        {2, "Consola de Integración - LOG", "E&jecutar", "Situación", "Todos", "Integración con error",
         "...Espere, cargando datos", "Restaurar &filtro"},
        {3, "Integration Console - LOG", "&Run", "Status", "All", "Integration with errors",
         "...Please wait, loading data", "Res&tore filter"},
        {1, "Console de Integração - LOG", "E&xecutar", "Situação", "Todos", "Integração com erro",
         "...Aguarde Carregando dados", "Restaurar &filtro"},
    };
    withViewer(newResource(3), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.language);
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            EXPECT_EQ(w.windowTitle().toStdString(), c.title);
            EXPECT_EQ(w.b_Executar->text().toStdString(), c.runCaption);
            EXPECT_EQ(w.findChild<QLabel*>("lblSituacao")->text().toStdString(), c.situation);
            EXPECT_EQ(w.RbSituacaoTodos->text().toStdString(), c.all);
            EXPECT_EQ(w.findChild<QLabel*>("lblIntegracaoErro")->text().toStdString(), c.error);
            EXPECT_EQ(w.pnlAguarde->text().toStdString(), c.waitCaption);
            EXPECT_EQ(w.b_RestaurarFiltro->text().toStdString(), c.restoreCaption);
            screenshot(w, QString("log-viewer-language-%1").arg(c.language));
        }
    });
}

// Covers texts that are not plain captions of controls: headings of both grid levels, the items of
// the period list, the grid's empty text and the button inside the pop-up, which has to exist
// before any cell has been opened.
TEST_F(LogViewerTest, ColumnsPeriodsAndTheNewCommandsFollowTheModulesLanguage) {
    const struct {
        int language;
        const char* sent;
        const char* itemAnswer;
        const char* currentMonth;
        const char* noData;
        const char* previewCaption;
        const char* exportCaption;
        const char* openCaption;
    } cases[] = {
        {2, "Archivo (enviado)", "Archivo de respuesta", "Mes actual",
         "Sin datos, haga clic en el botón Encontra", "&Vista previa", "E&xportar a CSV", "Abrir"},
        {3, "File (sent)", "Response file", "This month", "No data, click the Find button", "Pre&view",
         "Export to &CSV", "Open"},
        {1, "Arquivo (Enviado)", "Arquivo Retorno", "Mês Atual", "Sem dados, clique no botão Localiza",
         "Pré-&visualizar", "Exportar &CSV", "Abrir"},
    };
    withViewer(newResource(3), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // Wording the items of a drop-down list again can lose the choice made in it. The chosen
        // index 4 and the number of seven items are therefore checked after each change of
        // language, along with the text.
        w.combo_periodos->setCurrentIndex(4);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.language);
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            EXPECT_EQ(w.view_log->columnByName("view_logJSON_ENVIO")->caption.toStdString(), c.sent);
            EXPECT_EQ(w.view_log_item->columnByName("view_log_itemARQUIVO_RETORNO")->caption.toStdString(),
                      c.itemAnswer);
            EXPECT_EQ(w.combo_periodos->currentIndex(), 4) << "the chosen period stays chosen";
            EXPECT_EQ(w.combo_periodos->currentText().toStdString(), c.currentMonth);
            EXPECT_EQ(w.combo_periodos->count(), 7);
            EXPECT_EQ(w.grid_log->emptyText().toStdString(), c.noData);
            EXPECT_EQ(w.b_PreVisualizar->text().toStdString(), c.previewCaption);
            EXPECT_EQ(w.b_ExportarCsv->text().toStdString(), c.exportCaption);
            ASSERT_TRUE(w.grid_log->memoPopup());
            EXPECT_EQ(w.grid_log->memoPopup()->findChild<QPushButton*>("MemoPopupOpen")->text().toStdString(),
                      c.openCaption);
            screenshot(w, QString("log-viewer-columns-language-%1").arg(c.language));
        }
    });
}

// Both windows are created directly and stay open over the changes of language, unlike the preview
// of the unchanged document, which is opened anew in each.
TEST_F(LogViewerTest, TheDocumentAndPreviewWindowsFollowTheModulesLanguage) {
    const struct {
        int language;
        const char* document;
        const char* preview;
        const char* current;
        const char* treeCaption;
        const char* wholeWordCaption;
        const char* key;
        const char* noMatches;
    } cases[] = {
        {2, "Consola de Integración - Json", "Consola de Integración - Vista previa del reenvío",
         "Documento que se enviaría ahora", "Árbol", "Palabra completa", "Clave", "Ninguna coincidencia"},
        {3, "Integration Console - Json", "Integration Console - Resend preview",
         "Document that would be sent now", "Tree", "Whole word", "Key", "No matches"},
        {1, "Console de Integração - Json", "Console de Integração - Pré-visualização do reenvio",
         "Documento que seria enviado agora", "Árvore", "Palavra inteira", "Chave", "Nenhuma ocorrência"},
    };
    TF_ConsoleIntegracaoDetalheLogJson document;
    document.Memo1->setDocument(R"({"recebimento": [{"peso": 250.5}]})");
    // A text that does not occur in the document makes the counter of the search bar say so. That
    // wording is set by the search and not fixed in the form, so it has to be renewed separately
    // when the language changes.
    document.Memo1->findBar()->textBox()->setText("nada disso");
    ResendPreviewWindow preview;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
        EXPECT_EQ(document.windowTitle().toStdString(), c.document);
        EXPECT_EQ(document.findChild<QToolButton*>("TreeButton")->text().toStdString(), c.treeCaption);
        EXPECT_EQ(document.findChild<QCheckBox*>("FindWholeWord")->text().toStdString(), c.wholeWordCaption);
        EXPECT_EQ(document.Memo1->tree()->model()->headerData(0, Qt::Horizontal).toString().toStdString(),
                  c.key);
        EXPECT_EQ(document.Memo1->findBar()->countLabel()->text().toStdString(), c.noMatches)
            << "the count shown follows the language";
        EXPECT_EQ(preview.windowTitle().toStdString(), c.preview);
        EXPECT_EQ(preview.findChild<QLabel*>("currentViewTitle")->text().toStdString(), c.current);
        // Each of the two document views, not only the first one found.
        for (QToolButton* treeButton : preview.findChildren<QToolButton*>("TreeButton"))
            EXPECT_EQ(treeButton->text().toStdString(), c.treeCaption);
        // The loop above would pass without a single check if no button were found, so the number
        // is compared as well.
        EXPECT_EQ(preview.findChildren<QToolButton*>("TreeButton").size(), 2);
    }
}

// The strip with the two times must not stretch with the window: it keeps the width its contents
// ask for, and the boxes keep their places both maximized and at 900 pixels.
TEST_F(LogViewerTest, TheTimeStripKeepsItsPositionsWhateverTheWindowsWidth) {
    withViewer(newResource(3), [&](TF_ConsoleIntegracaoDetalheLog& w) {
        QApplication::processEvents();
        ASSERT_TRUE(w.PNLHorario->isVisibleTo(&w));
        const auto positions = [&] {
            return std::vector<int>{w.PNLHorario->x(), w.PNLHorario->width(), w.edtHorarioInicial->x(),
                                    w.edtHorarioFinal->x()};
        };
        const std::vector<int> maximized = positions();
        EXPECT_EQ(w.PNLHorario->width(), w.PNLHorario->sizeHint().width());
        EXPECT_LT(w.edtHorarioFinal->x() - (w.edtHorarioInicial->x() + w.edtHorarioInicial->width()), 30)
            << "only the label \"a\" between the two time boxes";
        screenshot(w, "log-viewer-time-strip");
        // The window opens maximized, and a size given in that state would not take effect as
        // meant, so the state is reset before resizing. The events are processed so that the
        // layout is done when the positions are read again.
        w.setWindowState(Qt::WindowNoState);
        w.resize(900, 600);
        QApplication::processEvents();
        EXPECT_EQ(positions(), maximized);
    });
}

namespace {

// A failed exchange of the plant API run again through the simulator, and the ties that run leaves
// between the entries.
class LogLinksTest : public LogViewerTest {
  protected:
    LogLinksTest() {
        // The demo's own failures of the same order would be settled by the same runs.
        execAsOwner("DELETE FROM kravo_mat.integracao_log WHERE id_integracao_recurso = 1");
        // As for the previews, the simulator has to be running before its port can be written into
        // the API's address. The deletion above leaves resource 1 without entries, so the numbers
        // of attempts and settled failures in these tests count only their own rows.
        port = simulator.start();
        execAsOwner("UPDATE kravo_mat.integracao_api SET url = 'http://127.0.0.1:" + std::to_string(port) +
                    "', senha = 'senha-do-teste' WHERE nome = 'QUILLORYAPI'");
    }
    // Order 1001 goes through production line 1, which sends online.
    std::string failedReception() {
        // The order is given both as a number and as text, and resolve_integracao is 1, which
        // marks the failure as waiting to be run again. No request has been made for it; the tests
        // that count requests see only those of their runs.
        return asOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave, "
            "chave_caracter, "
            "situacao, mensagem_retorno, resolve_integracao) VALUES (1, 'enviarRecebimento (Ordem Compra "
            "Gado)', 1001, '1001', 'ERRO', 'Ordem recusada', 1) RETURNING id_integracao_log");
    }
    // The plant answers with HTTP status 200 and a result of 0: the exchange itself works, but the
    // order is refused. The run must then log a failure and leave the first one pending.
    void refuseReceptions() {
        simulator.setAnswer("/recebimento", {200, R"({"result":0,"status":"Ordem inexistente"})"});
    }
    // Giving an empty answer takes the refusal away, and the simulator accepts receptions again.
    void acceptReceptions() { simulator.setAnswer("/recebimento", {}); }
    // The user marks the entry and runs it again; the viewer searches again afterwards.
    static void runAgain(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        // Three row numbers meet here: recNo counts the dataset from 1, the dataset's row counts
        // from 0, and shownRow turns that into the row of the grid under its filter. The run ends
        // with a new search, so rows found before it must not be used afterwards.
        ASSERT_TRUE(w.Q_Log.locate("ID_INTEGRACAO_LOG", {std::stoi(id)}));
        const int gridRow = w.grid_log->gridModel().shownRow(w.Q_Log.recNo() - 1);
        w.grid_log->model()->setData(w.grid_log->masterIndex(gridRow, 0), Qt::Checked, Qt::CheckStateRole);
        codeClick(w.b_Executar);
    }
    static void ctrlEnter(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        // Does with the keyboard what the double click on the resolution column does with the
        // mouse: it follows the entry's ties. A negative row means that the entry is not listed,
        // and the helper stops there.
        const int gridRow = gridRowOf(w, id);
        ASSERT_GE(gridRow, 0);
        w.grid_log->setCurrentIndex(w.grid_log->masterIndex(gridRow, 1));
        QCoreApplication::processEvents();
        QTest::keyClick(w.grid_log, Qt::Key_Return, Qt::ControlModifier);
    }
    static QString cell(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id, const char* column) {
        // The opposite way to runAgain: gridRowOf gives the row shown, masterRow the dataset's
        // row, and that is what cellText takes. The entry has to be listed.
        return w.view_log->cellText(w.grid_log->gridModel().masterRow(gridRowOf(w, id)),
                                    w.view_log->columnIndex(column));
    }
    // The tooltip the user sees resting the mouse over a cell of the entry.
    static QString toolTipOf(TF_ConsoleIntegracaoDetalheLog& w, const std::string& id) {
        // A tooltip normally needs the mouse to rest for a while, so the event is made by hand. It
        // goes to the viewport, which is the widget under the mouse in a scrolling view, with both
        // the local and the global position. If no tooltip comes up, the result is an empty text.
        const QRect cell = w.grid_log->visualRect(
            w.grid_log->masterIndex(gridRowOf(w, id), w.view_log->columnIndex("view_logCHAVE")));
        QHelpEvent event(QEvent::ToolTip, cell.center(), w.grid_log->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(w.grid_log->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    std::string createdAt(const std::string& id) {
        // Formatted with seconds, because the tooltip gives the time of the last attempt that way.
        return asOwner(
            "SELECT to_char(data_criacao_log, 'DD/MM/YYYY HH24:MI:SS') FROM kravo_mat.integracao_log "
            "WHERE id_integracao_log = " +
            id);
    }
    // Ids grow with each insertion, so right after a run the highest one is the entry that the run
    // wrote.
    std::string lastEntry() { return asOwner("SELECT max(id_integracao_log) FROM kravo_mat.integracao_log"); }

    sim::PlantApiSimulator simulator{"api", "senha-do-teste"};
    int port = 0;
};

}  // namespace

// Follows one tie in both directions. The failed entry keeps the situation 'ERRO' and only gains
// the id of the entry that settled it; that entry is a success and thus not in a list of errors,
// so the viewer has to widen its filter to show it.
TEST_F(LogLinksTest, AResolvedFailureLeadsToTheEntryItsRunWroteAndThatEntryBackToIt) {
    const std::string failure = failedReception();
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        ASSERT_TRUE(w.rbSituacaoErro->isChecked());
        runAgain(w, failure);
        const std::string newEntry = lastEntry();
        ASSERT_NE(newEntry, failure);
        EXPECT_EQ(asOwner("SELECT situacao || ' ' || id_resolve_integracao FROM kravo_mat.integracao_log l "
                          "WHERE id_integracao_log = " +
                          failure),
                  "ERRO " + newEntry);
        // Only errors are listed: the entry the run wrote is not.
        EXPECT_EQ(gridRowOf(w, newEntry), -1);
        // The failure is still listed after the run because settling it does not change its
        // situation, and its row now shows the id of the new entry.
        ASSERT_GE(gridRowOf(w, failure), 0);
        EXPECT_EQ(cell(w, failure, "view_logID_RESOLVE_INTEGRACAO").toStdString(), newEntry);

        // The grid is scrolled to its right end before following the link. Going to another entry
        // must bring the row's beginning back into view, which the position of the mark column
        // proves.
        w.grid_log->horizontalScrollBar()->setValue(w.grid_log->horizontalScrollBar()->maximum());
        doubleClick(w, gridRowOf(w, failure), "view_logID_RESOLVE_INTEGRACAO");
        EXPECT_EQ(current(w), newEntry);
        const QModelIndex mark = w.grid_log->masterIndex(w.grid_log->currentIndex().row(),
                                                         w.view_log->columnIndex("view_logSELECIONADO"));
        EXPECT_GE(w.grid_log->visualRect(mark).left(), 0) << "the entry's mark is in sight";
        EXPECT_TRUE(w.RbSituacaoTodos->isChecked());
        EXPECT_TRUE(w.pnlVinculo->isVisibleTo(&w));
        EXPECT_EQ(w.lblVinculo->text().toStdString(), "Registro " + newEntry +
                                                          ", cuja execução resolveu o registro " + failure +
                                                          ". O filtro foi ampliado para mostrá-lo.");
        EXPECT_TRUE(w.b_RestaurarFiltro->isVisibleTo(&w));
        // The run that settled the failure was its second try.
        EXPECT_EQ(cell(w, newEntry, "view_logVINCULOS").toStdString(), "Resolveu 1; 2 tentativas");
        // Both the failure and the run that settled it count as attempts, hence two. The tooltip
        // adds the time of the later one and how many failures it settled.
        EXPECT_EQ(toolTipOf(w, newEntry).toStdString(),
                  "2 tentativas; última em " + createdAt(newEntry) + "\nResolveu 1 registro(s) com falha");
        w.resize(1366, 768);  // as maximized on the users' screens
        screenshot(w, "log-viewer-after-following-a-link");

        // Back: the entry the run wrote lists the one failure it settled, which becomes current.
        ctrlEnter(w, newEntry);
        EXPECT_EQ(current(w), failure);
        EXPECT_EQ(w.lblVinculo->text().toStdString(),
                  "Registro " + failure + ", com falha, resolvido pelo registro " + newEntry + ".");

        // Restoring brings back the list of errors, so the success disappears from it. The
        // failure, which is in both lists, stays the current entry, and the button goes away
        // because nothing is left to restore.
        codeClick(w.b_RestaurarFiltro);
        EXPECT_TRUE(w.rbSituacaoErro->isChecked());
        EXPECT_EQ(gridRowOf(w, newEntry), -1);
        EXPECT_EQ(current(w), failure);
        EXPECT_FALSE(w.b_RestaurarFiltro->isVisibleTo(&w));
        EXPECT_EQ(w.lblVinculo->text().toStdString(), "Filtro restaurado.");
    });
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(simulator.receivedRequests().size(), 1u);
}

// Each run that fails again writes an entry of its own. All of them belong to one series with the
// first failure, whichever of them the run was started from, so the three rows show the same count
// and the same time of the last attempt.
TEST_F(LogLinksTest, AFailureRunAgainAndFailingAgainListsItsAttemptsInOrder) {
    refuseReceptions();
    const std::string failure = failedReception();
    std::vector<std::string> listedEntries;
    std::string picked;
    // With several entries to choose from, the viewer opens a list and does not jump. Column 0
    // holds the id and column 2 the situation. The hook picks the last line, the newest attempt,
    // and the viewer has to make it the current entry.
    onLinks = [&](LogLinksWindow& linksWindow) {
        EXPECT_EQ(linksWindow.windowTitle().toStdString(), "Tentativas do registro " + failure);
        listedEntries.clear();
        for (int i = 0; i < linksWindow.list->topLevelItemCount(); ++i)
            listedEntries.push_back(linksWindow.list->topLevelItem(i)->text(0).toStdString() + " " +
                                    linksWindow.list->topLevelItem(i)->text(2).toStdString());
        screenshot(linksWindow, "log-viewer-attempts-list");
        linksWindow.choose(linksWindow.list->topLevelItemCount() - 1);
    };
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        runAgain(w, failure);
        const std::string second = lastEntry();
        // The second attempt is run from the first one's own failed entry: still one list of attempts.
        runAgain(w, second);
        const std::string third = lastEntry();
        ASSERT_NE(second, third);
        for (const std::string& id : {failure, second, third}) {
            SCOPED_TRACE(id);
            EXPECT_EQ(cell(w, id, "view_logVINCULOS").toStdString(), "3 tentativas");
            EXPECT_EQ(toolTipOf(w, id).toStdString(), "3 tentativas; última em " + createdAt(third));
        }
        ctrlEnter(w, failure);
        EXPECT_THAT(listedEntries, ElementsAre(failure + " ERRO", second + " ERRO", third + " ERRO"));
        EXPECT_EQ(current(w), third);
        EXPECT_EQ(w.lblVinculo->text().toStdString(),
                  "Registro " + third + ": tentativa 3 de 3 do registro " + failure + ".");

        // The plant accepts it now: the fourth attempt settles the failure and both failed attempts.
        acceptReceptions();
        runAgain(w, third);
        const std::string settledEntry = lastEntry();
        // The success settles every failed attempt of the series and not only the one it was
        // started from, so three entries point to it. Its cell then reads "Resolveu 3; 4
        // tentativas": three failures and the success itself.
        EXPECT_EQ(asOwner("SELECT string_agg(id_integracao_log::text, ',' ORDER BY id_integracao_log) "
                          "FROM kravo_mat.integracao_log WHERE id_resolve_integracao = " +
                          settledEntry),
                  failure + "," + second + "," + third);
        w.RbSituacaoTodos->setChecked(true);
        search(w);
        EXPECT_EQ(cell(w, settledEntry, "view_logVINCULOS").toStdString(), "Resolveu 3; 4 tentativas");
    });
    EXPECT_THAT(errors, IsEmpty());
    // The first failure was inserted by SQL and sent nothing. The three requests are those of the
    // second, third and fourth attempt.
    EXPECT_EQ(simulator.receivedRequests().size(), 3u);
}

// Without ties there is nowhere to go: the entry stays current, the bar says why, and the filter
// remains as it was, so the button to restore it is not offered.
TEST_F(LogLinksTest, AnEntryWithoutTiesSaysSoAndLeavesTheFilterAlone) {
    const std::string failure = failedReception();
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        search(w);
        ctrlEnter(w, failure);
        EXPECT_EQ(current(w), failure);
        EXPECT_EQ(w.lblVinculo->text().toStdString(),
                  "O registro " + failure +
                      " não foi resolvido nem executado novamente, e não resolveu outros registros.");
        EXPECT_FALSE(w.b_RestaurarFiltro->isVisibleTo(&w));
        EXPECT_TRUE(w.rbSituacaoErro->isChecked());
        EXPECT_TRUE(cell(w, failure, "view_logVINCULOS").isEmpty());
    });
    EXPECT_TRUE(simulator.receivedRequests().empty());
}

// The link leads to an entry that three filters hide at once: it is from today while the period is
// yesterday, it is a success while errors are listed, and the grid's filter row asks for "ERRO".
// Following it has to lift all three, and restoring has to bring each of them back.
TEST_F(LogLinksTest, FollowingWidensPeriodSituationAndTheGridsFilterAndRestoreGivesThemBack) {
    if (nearMidnight())
        GTEST_SKIP() << "the hour window crosses midnight";
    const std::string settling = asOwner(
        "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, chave_caracter, "
        "situacao) "
        "VALUES (1, 'enviarRecebimento (Ordem Compra Gado)', '1001', 'OK') RETURNING id_integracao_log");
    // Midnight less 14 hours is 10:00 of the day before, well within the 08:00 to 18:00 chosen
    // below. The entry already carries the id of the one that settled it, so no run is needed.
    const std::string failure = asOwner(
        "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, data_criacao_log, identificador, "
        "chave_caracter, situacao, resolve_integracao, id_resolve_integracao) VALUES (1, "
        "date_trunc('day', localtimestamp(0)) - interval '14 hours', 'enviarRecebimento (Ordem Compra "
        "Gado)', "
        "'1001', 'ERRO', 0, " +
        settling + ") RETURNING id_integracao_log");
    withViewer(1, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 1);  // yesterday, from 08:00 to 18:00
        w.edtHorarioInicial->setText("08:00");
        w.edtHorarioFinal->setText("18:00");
        search(w);
        filterBy(w, "view_logSITUACAO", "ERRO");
        ASSERT_GE(gridRowOf(w, failure), 0);

        doubleClick(w, gridRowOf(w, failure), "view_logID_RESOLVE_INTEGRACAO");
        EXPECT_EQ(current(w), settling);
        EXPECT_EQ(w.combo_periodos->currentIndex(), 6) << "Personalizado";
        EXPECT_TRUE(w.PNLData->isVisibleTo(&w));
        EXPECT_FALSE(w.PNLHorario->isVisibleTo(&w));
        EXPECT_TRUE(w.RbSituacaoTodos->isChecked());
        EXPECT_FALSE(w.grid_log->filterRowVisible());
        EXPECT_GE(gridRowOf(w, failure), 0) << "the widened period still holds the entry followed from";

        // The hours typed by hand and the text in the filter box have to return as well, not only
        // the choice of period and situation, or the user would get a wider list than the one
        // left.
        codeClick(w.b_RestaurarFiltro);
        EXPECT_EQ(w.combo_periodos->currentIndex(), 1);
        EXPECT_TRUE(w.PNLHorario->isVisibleTo(&w));
        EXPECT_EQ(w.edtHorarioInicial->text().toStdString(), "08:00");
        EXPECT_TRUE(w.rbSituacaoErro->isChecked());
        EXPECT_TRUE(w.grid_log->filterRowVisible());
        EXPECT_EQ(w.grid_log->filterBox(w.view_log->columnIndex("view_logSITUACAO"))->text().toStdString(),
                  "ERRO");
        EXPECT_EQ(gridRowOf(w, settling), -1);
        EXPECT_EQ(current(w), failure);
    });
}

namespace {

// A resource with more entries in a period than the window lists.
class LogViewerWindowBoundTest : public LogViewerTest {
  protected:
    // count entries of the resource created today, one a second from 00:00:01 and round again after
    // 23:53:20, keyed by their number; every third an error.
    void manyEntries(int resource, int count) {
        // The time is g modulo 86000 plus one second: g = 1 falls on 00:00:02, g = 85999 on
        // 23:53:20 and g = 86000 on 00:00:01 again, so no number of rows spills over into the next
        // day. Below that turn a higher number is also a newer entry, which the tests on the first
        // row count on.
        execAsOwner(
            "INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, data_criacao_log, identificador, "
            "chave_caracter, situacao, json_envio) "
            "SELECT " +
            std::to_string(resource) +
            ", current_date + (1 + g % 86000) * interval '1 second', 'teste', 'N' || g,"
            "       CASE WHEN g % 3 = 0 THEN 'ERRO' ELSE 'OK' END, 'x'"
            "  FROM generate_series(1, " +
            std::to_string(count) + ") g ORDER BY g");
    }
    // The month up to today with every situation covers all the rows manyEntries writes, so the
    // number found equals the number inserted.
    static void searchAllOfThisMonth(TF_ConsoleIntegracaoDetalheLog& w) {
        choosePeriod(w, 4);
        w.RbSituacaoTodos->setChecked(true);
        search(w);
    }
};

}  // namespace

// With a page of 2000 and 2500 rows, the first search lists one page and the bar names both
// numbers. The newest row is the last one numbered, N2500, which must head the list.
TEST_F(LogViewerWindowBoundTest, APeriodWithMoreEntriesListsTheNewestSaysHowManyAndLoadsMoreKeepingMarks) {
    const int r = newResource(3);
    constexpr int kPage = TF_ConsoleIntegracaoDetalheLog::kPageSize;
    manyEntries(r, kPage + 500);
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        searchAllOfThisMonth(w);
        ASSERT_EQ(w.Q_Log.recordCount(), kPage);
        EXPECT_EQ(w.Q_Log.fieldByName("CHAVE").asString(), "N" + std::to_string(kPage + 500))
            << "the newest first";
        EXPECT_EQ(w.foundCount(), kPage + 500);
        ASSERT_TRUE(w.pnlLimite->isVisibleTo(&w));
        EXPECT_EQ(w.lblLimite->text().toStdString(),
                  "Mostrando os 2.000 registros mais recentes de 2.500. Restrinja a busca ou carregue mais.");
        EXPECT_TRUE(w.b_CarregarMais->isEnabled());
        screenshot(w, "log-viewer-page-limit");

        // The second row is marked by hand. Loading more must add older rows below and keep that
        // mark, although other commands that search again drop the marks.
        w.grid_log->model()->setData(w.grid_log->masterIndex(1, 0), Qt::Checked, Qt::CheckStateRole);
        const std::vector<std::string> marked = markedIds(w.Q_Log);
        ASSERT_EQ(marked.size(), 1u);
        codeClick(w.b_CarregarMais);
        EXPECT_EQ(w.Q_Log.recordCount(), kPage + 500);
        EXPECT_EQ(markedIds(w.Q_Log), marked) << "loading more keeps the rows the user marked";
        EXPECT_FALSE(w.pnlLimite->isVisibleTo(&w)) << "everything is listed";

        // Marking repeats the search as it was listed: the whole list, not the first page again.
        codeClick(w.b_SelecionarTodos);
        EXPECT_EQ(markedCount(w.Q_Log), kPage + 500);

        // Another search starts again from the first page, with the filter it is given.
        w.rbSituacaoErro->setChecked(true);
        search(w);
        // Every third of the 2500 rows is an error, which makes 833 in whole numbers. They fit on
        // one page, so the bar that speaks of further entries is hidden.
        EXPECT_EQ(w.Q_Log.recordCount(), (kPage + 500) / 3);
        EXPECT_FALSE(w.pnlLimite->isVisibleTo(&w));
    });
}

// With ten rows more than the window may hold, the bar has to say that the limit is the window's
// and that only a narrower search shows the rest; loading more is no longer offered.
TEST_F(LogViewerWindowBoundTest, TheWindowNeverListsMoreThanItsBound) {
    const int r = newResource(3);
    constexpr int kMax = TF_ConsoleIntegracaoDetalheLog::kMaxEntries;
    manyEntries(r, kMax + 10);
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        searchAllOfThisMonth(w);
        // Each click adds a page, so four clicks after the first search lead from 2,000 to 10,000
        // rows. The second condition ends the loop at the bound even if the button stayed enabled,
        // and the check below then reports it.
        while (w.b_CarregarMais->isEnabled() && w.Q_Log.recordCount() < kMax)
            codeClick(w.b_CarregarMais);
        EXPECT_EQ(w.Q_Log.recordCount(), kMax);
        EXPECT_FALSE(w.b_CarregarMais->isEnabled());
        EXPECT_EQ(
            w.lblLimite->text().toStdString(),
            "Mostrando os 10.000 registros mais recentes de 10.010, o máximo da tela. Restrinja a busca "
            "para ver os demais.");
        // Another language words the bar at once, its numbers written as that language writes them.
        const struct {
            int language;
            const char* text;
            const char* hint;
        } languages[] = {
            {2,
             "Mostrando los 10.000 registros más recientes de 10.010, el máximo de la pantalla. Restrinja la "
             "búsqueda para ver los demás.",
             "Lista los 2.000 registros siguientes, más antiguos"},
            {3,
             "Showing the newest 10,000 of 10,010 entries, as many as the window lists. Narrow the search to "
             "see the others.",
             "Lists the next 2,000 entries, older ones"},
        };
        for (const auto& l : languages) {
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(l.language);
            EXPECT_EQ(w.lblLimite->text().toStdString(), l.text);
            EXPECT_EQ(w.b_CarregarMais->toolTip().toStdString(), l.hint);
            screenshot(w, QString("log-viewer-page-limit-%1").arg(l.language));
        }
        // A new search starts again with one page, so the bar returns to its other wording and
        // offers more. The texts are in English because language 3 was the last one set in the
        // loop.
        codeClick(w.B_Localiza);
        EXPECT_EQ(w.lblLimite->text().toStdString(),
                  "Showing the newest 2,000 of 10,010 entries. Narrow the search or load more.");
        EXPECT_EQ(w.b_CarregarMais->text().toStdString(), "Load &more");
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);
    });
}

// The key search ignores the period and the situation: it finds a success of 2021 beside an error
// of today, and below even a row whose situation is null. It matches the beginning only, so
// 'GTA-2123' stays out, and it stays within the resource, so 'GTA-1235' of the other one does too.
TEST_F(LogViewerTest, KeySearchFindsAKeyOrItsBeginningInTheWholeLogOfTheResource) {
    const int r = newResource(3);
    const int other = newResource(2);
    const std::string old = entry(r, "timestamp '2021-05-01 10:00:00'", "'OK'", "'GTA-123'");
    const std::string recent =
        entry(r, "current_date::timestamp + interval '1 second'", "'ERRO'", "'GTA-1234'");
    entry(r, "current_date::timestamp", "'ERRO'", "'GTA-2123'");
    entry(other, "current_date::timestamp", "'ERRO'", "'GTA-1235'");
    const std::string percent = entry(r, "current_date::timestamp", "NULL", "'A%B'");
    const std::string underscore = entry(r, "current_date::timestamp", "'OK'", "'A_B'");
    // Two levels of escaping: the C++ literal yields E'A\\B', and the SQL escape text turns that
    // into the three characters A\B.
    const std::string backslash = entry(r, "current_date::timestamp", "'OK'", "E'A\\\\B'");
    const std::string markup = entry(r, "current_date::timestamp", "'OK'", "'<b>A</b>'");
    entry(r, "current_date::timestamp", "'OK'", "'AXB'");
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        // With an empty box nothing is searched. The message is shown and the focus goes to the
        // box, so the user can type the key at once.
        codeClick(w.b_LocalizarChave);
        EXPECT_THAT(script.shownTexts(), ElementsAre("É necessário informar a chave."));
        EXPECT_EQ(QApplication::focusWidget(), w.edtChave);

        QTest::keyClicks(w.edtChave, "GTA-123");
        EXPECT_EQ(w.edtChave->text().toStdString(), "GTA-123");
        codeClick(w.b_LocalizarChave);
        EXPECT_EQ(listedIds(w.Q_Log), (std::vector<std::string>{recent, old}))
            << "any period and situation, this resource only, newest first";
        ASSERT_TRUE(w.pnlLimite->isVisibleTo(&w));
        EXPECT_EQ(w.lblLimite->text().toStdString(),
                  "Chave iniciada por \"GTA-123\", em todo o log do recurso.");
        screenshot(w, "log-viewer-key-search");

        // Marking repeats the key search; "Localiza" goes back to the period's filter.
        codeClick(w.b_SelecionarTodos);
        EXPECT_EQ(markedIds(w.Q_Log), (std::vector<std::string>{recent, old}));
        // Used as a pattern, "A%" would match every key that begins with A, 'AXB' among them.
        // Exactly one row found shows that the sign is taken literally; the underscore and the
        // backslash, which also have a meaning in LIKE, are tried in the same way below.
        w.edtChave->setText("A%");
        codeClick(w.b_LocalizarChave);
        EXPECT_EQ(listedIds(w.Q_Log), std::vector<std::string>{percent}) << "% is a character of the key";
        const struct {
            const char* key;
            const std::string& found;
        } literal[] = {{"A_", underscore}, {"A\\", backslash}};
        for (const auto& k : literal) {
            w.edtChave->setText(k.key);
            codeClick(w.b_LocalizarChave);
            EXPECT_EQ(listedIds(w.Q_Log), std::vector<std::string>{k.found})
                << k.key << " is a character of the key";
        }
        w.edtChave->setText("<b>A");
        codeClick(w.b_LocalizarChave);
        EXPECT_EQ(listedIds(w.Q_Log), std::vector<std::string>{markup});
        // The bar quotes what the user typed. As plain text the tag is shown letter by letter; a
        // label left to detect the format by itself could take it for markup and swallow it.
        EXPECT_EQ(w.lblLimite->textFormat(), Qt::PlainText) << "the key is quoted as typed";
        EXPECT_EQ(w.lblLimite->text().toStdString(),
                  "Chave iniciada por \"<b>A\", em todo o log do recurso.");
        search(w);
        EXPECT_FALSE(w.pnlLimite->isVisibleTo(&w));
        EXPECT_TRUE(w.Q_Log.isEmpty()) << "no error within the hour";

        const struct {
            int language;
            const char* label;
            const char* button;
        } captions[] = {
            {2, "C&lave", "Buscar clave"}, {3, "&Key", "Find key"}, {1, "C&have", "Localizar chave"}};
        for (const auto& c : captions) {
            DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
            EXPECT_EQ(w.findChild<QLabel*>("lblChave")->text().toStdString(), c.label);
            EXPECT_EQ(w.b_LocalizarChave->text().toStdString(), c.button);
        }
    });
}

// Counting stops beyond 100,000 entries. With one row above that limit the bar says "mais de
// 100.000" and gives no exact number, while the list itself still holds its first page.
TEST_F(LogViewerWindowBoundTest, BeyondItsExactCountTheWindowSaysMoreThan) {
    const int r = newResource(3);
    manyEntries(r, TF_ConsoleIntegracaoDetalheLog::kExactCountLimit + 1);
    withViewer(r, [&](TF_ConsoleIntegracaoDetalheLog& w) {
        searchAllOfThisMonth(w);
        EXPECT_EQ(w.Q_Log.recordCount(), TF_ConsoleIntegracaoDetalheLog::kPageSize);
        EXPECT_EQ(
            w.lblLimite->text().toStdString(),
            "Mostrando os 2.000 registros mais recentes de mais de 100.000. Restrinja a busca ou carregue "
            "mais.");
    });
}
