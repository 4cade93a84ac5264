/*
 * Drives the console's view of a job's past runs against the database, from the run itself to what
 * the user reads. The fixture empties job 1's history and points the job at test procedures; a
 * pass of the queue, or rows inserted directly, then fills dbms_job.execucao. The tests read the
 * outcome back from the resource list's ULTIMO_ERRO cell, the row's tooltip, the history window
 * with its chart, and the exported files. The list shows what it last read, so refreshAt comes
 * after a run and before its cells are checked. Resource 6 keeps the demo's own runs for the tests
 * of language and layout.
 */
#include <libpq-fe.h>

#include <QApplication>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHelpEvent>
#include <QLineSeries>
#include <QPainter>
#include <QRegularExpression>
#include <QScatterSeries>

#include <algorithm>
#include <chrono>
#include <optional>

#include "console/JobHistoryWindow.h"
#include "tests/console/ConsoleWindowTest.h"
#include "tests/console/ExportReadBack.h"
#include "tests/testkit/Eventually.h"

using namespace platform::ui;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testkit::eventually;

namespace {

// Compared by exact colour, both with the list's cell for a broken job and with the rows of failed
// runs in the history window.
const QColor kFailureBackground(255, 174, 174);

// Procedures for the demo's slaughter job (job 1 of resource 5) to run instead of its own.
constexpr const char* kTestProcedures = R"sql(
    CREATE SCHEMA teste_historico;
    GRANT USAGE ON SCHEMA teste_historico TO PUBLIC;
    CREATE SEQUENCE teste_historico.tentativas;
    GRANT USAGE ON SEQUENCE teste_historico.tentativas TO PUBLIC;
    CREATE PROCEDURE teste_historico.falhar_duas_vezes() LANGUAGE plpgsql AS $$
    DECLARE
      tentativa constant bigint := nextval('teste_historico.tentativas');
    BEGIN
      IF tentativa <= 2 THEN
        RAISE EXCEPTION 'tentativa % falhou', tentativa;
      END IF;
    END $$;
    CREATE PROCEDURE teste_historico.falhar_sempre() LANGUAGE plpgsql AS $$
    BEGIN
      RAISE EXCEPTION 'ORA-29273: o SIF recusou a conexão';
    END $$;
    CREATE PROCEDURE teste_historico.dormir(p_segundos numeric) LANGUAGE sql AS $$ SELECT pg_sleep(p_segundos) $$;
)sql";

// The base class is constructed first, so its database is there when this constructor prepares job
// 1. The user given is the one the console runs as; the preparation itself is done as the owner.
class JobHistory : public ConsoleWindowTest {
  protected:
    explicit JobHistory(const std::string& user = "kravo_admin") : ConsoleWindowTest(user) {
        // The script creates its schema unconditionally, so it needs a database that does not have
        // teste_historico yet. The grants to PUBLIC let the session that runs the job reach the
        // schema and its sequence, whichever role that is.
        execAsOwner(kTestProcedures);
        // With job 1's earlier runs gone, the exact counts and positions expected below depend on
        // the test's own runs.
        execAsOwner("DELETE FROM dbms_job.execucao WHERE job = 1");
    }

    // Job 1 runs the block from now on.
    void jobRuns(const std::string& block) {
        // The block is pasted inside a quoted SQL literal, so it must hold no single quote. For
        // example teste_historico.dormir(0) is stored as "begin teste_historico.dormir(0); end;".
        // The next date is left as it was: the job still has to be made due.
        execAsOwner("UPDATE dbms_job.job SET what = 'begin " + block +
                    "; end;', \"interval\" = '(sysdate + 1)' WHERE job = 1");
    }
    // Counts finished runs of any outcome, so a failure ends the wait in runWhenDue just as a
    // success does.
    int runCount() { return std::stoi(asOwner("SELECT count(*) FROM dbms_job.execucao WHERE job = 1")); }
    // Makes job 1 due and runs the queue's pass as the scheduler's session does. The scheduler may
    // take the job first: either way it runs once, and the run is waited for.
    void runWhenDue() {
        // Read before the job becomes due. Were it read later, the scheduler could already have
        // added the run, and the wait below would look for a second one that does not come.
        const int before = runCount();
        // localtimestamp(0) rounds to the nearest second and may land ahead of the clock:
        // 10:00:00.7 becomes 10:00:01. Taking one second off gives 10:00:00, which is past in
        // either case.
        execAsOwner(
            "UPDATE dbms_job.job SET next_date = localtimestamp(0) - interval '1 second' WHERE job = 1");
        testkit::exec(queue().get(), "CALL dbms_job.executar_pendentes()");
        // A fatal assertion leaves just this helper, not the test that called it; the test goes on
        // to its own checks.
        ASSERT_TRUE(eventually(std::chrono::seconds(10), [&] { return runCount() > before; }));
    }
    // Connects at the first call and hands out the same connection afterwards. That matters to the
    // test that sends a call without waiting: it must collect the results from the connection it
    // sent on.
    testkit::Connection& queue() {
        if (!queue_)
            queue_ = database.connect("kravo_mat");
        return queue_;
    }

    // Reads the list again and makes the resource's row current; returns its row.
    int refreshAt(TF_ConsoleIntegracao& console, int resource) {
        // The list is read again before the row is chosen, so the returned number belongs to the
        // new contents and not to the earlier ones.
        userClick(console.B_Localiza);
        selectResource(resource);
        // Record numbers start at 1 and the grid model's rows at 0, so record 1 is row 0.
        return console.MainTable.recNo() - 1;
    }
    // Looks the column up by its field, so the tests do not depend on where it stands in the grid;
    // the result is -1 if no column shows that field.
    static int lastErrorColumn(TF_ConsoleIntegracao& console) {
        const auto& columns = console.view_Recurso->columns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].fieldName == "ULTIMO_ERRO")
                return static_cast<int>(i);
        return -1;
    }
    static QString lastError(TF_ConsoleIntegracao& console, int row) {
        return console.view_Recurso->model()->cellText(row, lastErrorColumn(console));
    }
    // Asks the model directly for the tooltip's text, so no hover and no visible cell is needed.
    static QString toolTip(TF_ConsoleIntegracao& console, int row) {
        QueryModel& grid = *console.view_Recurso->model();
        return grid.data(grid.index(row, 1), Qt::ToolTipRole).toString();
    }

    // The list scrolled to the new column, with the row's tooltip shown as the user hovers it.
    static void screenshotWithToolTip(TF_ConsoleIntegracao& console, int row, const QString& name) {
        console.resize(1366, 768);
        QTableView& view = *console.view_Recurso;
        const QModelIndex cell = view.model()->index(row, lastErrorColumn(console));
        // The cell has to be scrolled into view first, or its rectangle would lie outside the
        // viewport and the hover would miss it.
        view.scrollTo(cell);
        QCoreApplication::sendPostedEvents();
        const QPoint at = view.visualRect(cell).center();
        // The view handles help events on its viewport, so the event carries the point in viewport
        // coordinates along with the same point on the screen.
        QHelpEvent hover(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view.viewport(), &hover);
        QCoreApplication::sendPostedEvents();
        QPixmap shot = console.grab();
        // A tooltip is a top-level window of its own and is missing from the console's grab. It is
        // found by the class name Qt gives it and painted onto the picture.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->inherits("QTipLabel") && window->isVisible()) {
                // Below the pointer and within the screen, as a tooltip opens.
                QPoint place = view.viewport()->mapTo(&console, at) + QPoint(2, 16);
                // Keeps the right edge inside the picture: with a shot 1366 wide and a tooltip 300
                // wide, x is at most 1066.
                place.setX(std::min(place.x(), shot.width() - window->width()));
                QPainter painter(&shot);
                painter.drawPixmap(place, window->grab());
            }
        }
        shot.save(outputPath(name + ".png"));
    }

    // One row of the window without its start and duration, which differ from one execution to the
    // next. The defaulted comparison also supplies the equality that the matchers use.
    struct Run {
        std::string outcome, startedBy, error;
        bool coloured;
        auto operator<=>(const Run&) const = default;
    };
    static std::vector<Run> listedRuns(JobHistoryWindow& history) {
        std::vector<Run> runs;
        // Keeps the window's own order, so comparing the whole vector checks the sorting too. The
        // colour is taken from the first column as a sample of the row.
        for (int i = 0; i < history.runList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem& item = *history.runList->topLevelItem(i);
            runs.push_back({item.text(2).toStdString(), item.text(3).toStdString(),
                            item.text(4).toStdString(), item.background(0).color() == kFailureBackground});
        }
        return runs;
    }

  private:
    // Tests as false until queue() first assigns it; tests that do not need the queue open no such
    // connection.
    testkit::Connection queue_;
};

// The same preparation of job 1, with the console's user changed to one who has no row for the
// API.
class JobHistoryOperator : public JobHistory {
  protected:
    JobHistoryOperator() : JobHistory("kravo_operador") {}
};

}  // namespace

TEST_F(JobHistory, AJobFailingTwiceThenSucceedingShowsThreeRunsAndTheSecondErrorOnlyWhileItFails) {
    // A sequence's nextval is not undone when the exception rolls the attempt back, so failed
    // attempts still count: 1 and 2 raise, 3 returns normally. A counter kept in a table would
    // fall back to its old value and the job would fail for ever.
    jobRuns("teste_historico.falhar_duas_vezes");
    TF_ConsoleIntegracao& console = openConsole();
    int row = refreshAt(console, 5);
    EXPECT_TRUE(lastError(console, row).isEmpty());
    EXPECT_TRUE(toolTip(console, row).isEmpty());

    runWhenDue();
    runWhenDue();
    row = refreshAt(console, 5);
    // The query is not limited to job 1. It relies on the failure just produced being the newest
    // in the table.
    const QString failedAt = QString::fromStdString(asOwner(
        "SELECT to_char(max(inicio), 'DD/MM/YYYY HH24:MI:SS') FROM dbms_job.execucao WHERE resultado = 'F'"));
    EXPECT_EQ(lastError(console, row), failedAt + "  tentativa 2 falhou");
    EXPECT_THAT(toolTip(console, row).toStdString(),
                AllOf(HasSubstr("Última falha em "), HasSubstr("tentativa 2 falhou")));
    EXPECT_THAT(toolTip(console, row).toStdString(), ::testing::Not(HasSubstr("tentativa 1")));
    screenshotWithToolTip(console, row, "console-resource-list-last-error-failing");

    // Its next run succeeds: the job is no longer failing, and only the tooltip keeps the history.
    runWhenDue();
    row = refreshAt(console, 5);
    EXPECT_EQ(lastError(console, row), "");
    const QString tip = toolTip(console, row);
    // The time is still that of attempt 2: the later success clears the cell but leaves the
    // failure's time and text in the tooltip.
    EXPECT_EQ(tip, "Última falha em " + failedAt + ":\ntentativa 2 falhou");
    screenshotWithToolTip(console, row, "console-resource-list-last-error-tooltip");

    ASSERT_TRUE(console.B_Historico->isEnabled());
    withHistory(console, [&](JobHistoryWindow& history) {
        EXPECT_EQ(history.Q_Execucoes.active(), false) << "the window keeps no query open";
        EXPECT_THAT(listedRuns(history),
                    ElementsAre(Run{"Sucesso", "Fila de jobs", "", false},
                                Run{"Falha", "Fila de jobs", "tentativa 2 falhou", true},
                                Run{"Falha", "Fila de jobs", "tentativa 1 falhou", true}));
        // The first series is the line through all three runs and the second the points of the two
        // failures. The casts are unchecked, so they depend on this order, and the size is
        // asserted before indexing.
        const QList<QAbstractSeries*> series = history.durationChart->chart()->series();
        ASSERT_EQ(series.size(), 2);
        EXPECT_EQ(static_cast<QLineSeries*>(series[0])->count(), 3);
        EXPECT_EQ(static_cast<QScatterSeries*>(series[1])->count(), 2) << "the failures are marked";
        EXPECT_EQ(history.jobLabel->text(), "Job 1 - Abates SIF: 3 execuções mais recentes");
    });
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(JobHistory, ExportsTheRunsWithTimesThatSortAndDurationsThatSum) {
    // The prefix has 11 characters, which with 3989 more makes 4000.
    const std::string longError = "ORA-20001: " + std::string(3989, 'x');  // as long as an error is kept
    jobRun(
        {.started = "timestamp '2027-01-04 10:22:08.250'", .ended = "timestamp '2027-01-04 10:22:09.000'"});
    // An error that looks like a formula: it has to come back as the text =1+1, not as a
    // calculated 2.
    jobRun({.started = "timestamp '2027-01-04 10:23:00.000'",
            .ended = "timestamp '2027-01-04 10:23:01.100'",
            .outcome = "F",
            .error = "=1+1"});
    // Brings together what could break a CSV field: separators, quotes, a tab, a line break and a
    // number in local notation.
    jobRun({.started = "timestamp '2027-01-04 10:24:00.000'",
            .ended = "timestamp '2027-01-04 10:25:01.500'",
            .outcome = "F",
            .error = "a,=1+1; \"x\"\tR$ 1.234,56\r\nlinha 2",
            .onDemand = true});
    jobRun({.started = "timestamp '2027-01-04 10:26:00.000'",
            .ended = "timestamp '2027-01-04 10:26:30.000'",
            .outcome = "T",
            .error = longError});
    TF_ConsoleIntegracao& console = openConsole();
    refreshAt(console, 5);
    // Filled inside the callback, while the window exists, and examined after it; it stays empty
    // if the callback does not get that far.
    std::optional<ExportReadBack> read;
    withHistory(console, [&](JobHistoryWindow& history) {
        read.emplace(script, "historico", [&] { codeClick(history.B_ExportarCsv); });
    });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->suggestedName,
              "historico_job_1_" + QDate::currentDate().toString("dd-MM-yyyy").toStdString() + ".xlsx");
    EXPECT_THAT(read->titles(), ElementsAre("Início", "Duração (s)", "Resultado", "Origem", "Erro"));
    EXPECT_THAT(read->message, HasSubstr("Exportação concluída: 4 registro(s) gravado(s) em "));
    read->expectPlainCellsUnderAFrozenHeader();
    // The header and four runs, in the workbook and in the CSV alike.
    EXPECT_EQ(read->workbook.rows.size(), 5u);
    EXPECT_EQ(read->csvInCalc.rows.size(), 5u);
    // Newest first; the times to the millisecond and the durations in seconds.
    const char* starts[] = {"2027-01-04T10:26:00.000", "2027-01-04T10:24:00.000", "2027-01-04T10:23:00.000",
                            "2027-01-04T10:22:08.250"};
    // End minus start of the runs above, newest first: 10:24:00.000 to 10:25:01.500 gives 61.5,
    // and 10:22:08.250 to 10:22:09.000 gives 0.75.
    const double seconds[] = {30, 61.5, 1.1, 0.75};
    for (int row = 1; row <= 4; ++row) {
        // Row 0 holds the titles, so row 1 of the sheet goes with element 0 of the arrays.
        read->expectDate(row, "Início", starts[row - 1]);
        read->expectNumber(row, "Duração (s)", seconds[row - 1]);
    }
    EXPECT_EQ(ExportReadBack::cell(read->workbook, 1, "Início").format, "dd/mm/yyyy hh:mm:ss.000");
    EXPECT_EQ(ExportReadBack::cell(read->workbook, 1, "Duração (s)").format, "0.000");
    read->expectText(1, "Resultado", "Tempo esgotado");
    read->expectText(2, "Origem", "Iniciar Job");
    // The error was stored with a carriage return and line feed; it reads back with the line feed
    // alone.
    read->expectText(2, "Erro", "a,=1+1; \"x\"\tR$ 1.234,56\nlinha 2");
    read->expectText(3, "Erro", "=1+1");
    read->expectText(1, "Erro", longError);
    EXPECT_TRUE(ExportReadBack::cell(read->workbook, 4, "Erro").empty);

    // The columns are named in the interface language, as the list names them.
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(3);
    // The chosen name ends in .csv, unlike the suggested .xlsx, and the file is checked as
    // semicolon-separated text.
    const QString englishPath = QDir::tempPath() + "/kravo_historico_english.csv";
    script.onSaveFile = [&](const std::string&) { return englishPath.toStdString(); };
    withHistory(console, [&](JobHistoryWindow& history) { codeClick(history.B_ExportarCsv); });
    QFile english(englishPath);
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    // The first three bytes are the UTF-8 byte order mark. The hex escape ends before Start
    // because S is no hex digit; a title beginning with A to F would be swallowed by it, and the
    // literal would have to be split there.
    EXPECT_TRUE(english.readAll().startsWith("\xEF\xBB\xBFStart;Duration (s);Outcome;Started by;Error\r\n"));
    english.remove();
    // The dispatcher is reached through the global DataModule_Library, not through the fixture, so
    // the language is put back for whatever runs next.
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(1);
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(JobHistory, ABrokenJobsRowShowsItsLastErrorAndRunsStartedNowAreMarked) {
    jobRuns("teste_historico.falhar_sempre");
    TF_ConsoleIntegracao& console = openConsole();
    // Sixteen failures in a row leave the job broken. runWhenDue sets the next date anew before
    // each pass, so whatever date a failure leaves behind does not hold the loop up.
    for (int i = 0; i < 16; ++i)
        runWhenDue();
    int row = refreshAt(console, 5);
    ASSERT_EQ(console.MainTable.fieldByName("BROKEN").asString(), "Y");
    EXPECT_EQ(console.view_Recurso->model()->cellStyle(row, lastErrorColumn(console)).background,
              kFailureBackground);
    // The moment of the last failure is not known here, so its shape is checked. The anchors make
    // the cell hold nothing besides the date, two blanks and the message.
    const QRegularExpression failure(
        "^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d  ORA-29273: o SIF recusou a conexão$");
    EXPECT_TRUE(failure.match(lastError(console, row)).hasMatch()) << lastError(console, row).toStdString();
    EXPECT_THAT(toolTip(console, row).toStdString(), HasSubstr("ORA-29273: o SIF recusou a conexão"));

    // Fixed, and started from the console: the run is marked, and the row shows no failure.
    jobRuns("teste_historico.dormir(0)");
    // The button acts on the current row, which refreshAt left on resource 5. The start works
    // although the job is broken, and its success sets BROKEN back to N.
    userClick(console.B_IniciarJob);
    row = refreshAt(console, 5);
    EXPECT_EQ(console.MainTable.fieldByName("BROKEN").asString(), "N");
    EXPECT_EQ(lastError(console, row), "");
    withHistory(console, [&](JobHistoryWindow& history) {
        const std::vector<Run> runs = listedRuns(history);
        // Sixteen failures and the one run started by hand. Asserted, since the next lines index
        // the vector.
        ASSERT_EQ(runs.size(), 17u);
        // The parentheses keep the commas inside the braces from being taken as separate arguments
        // of the macro.
        EXPECT_EQ(runs[0], (Run{"Sucesso", "Iniciar Job", "", false}));
        EXPECT_EQ(runs[1], (Run{"Falha", "Fila de jobs", "ORA-29273: o SIF recusou a conexão", true}));
    });
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(JobHistory, AJobRunningNowShowsSinceWhen) {
    // The run lasts four seconds, and the console has to be opened and the list read within that
    // time for the row to show it as running.
    jobRuns("teste_historico.dormir(4)");
    // Made due by hand because runWhenDue returns after the run has ended, when there would be
    // nothing left to see.
    execAsOwner("UPDATE dbms_job.job SET next_date = localtimestamp(0) - interval '1 second' WHERE job = 1");
    // PQsendQuery returns 1 once the call is sent and does not wait for it. The connection then
    // stays busy until its results are collected at the end of the test.
    ASSERT_EQ(PQsendQuery(queue().get(), "CALL dbms_job.executar_pendentes()"), 1);
    ASSERT_TRUE(eventually(std::chrono::seconds(10), [&] {
        return asOwner("SELECT count(*) FROM dbms_job.em_execucao WHERE job = 1") == "1";
    }));
    TF_ConsoleIntegracao& console = openConsole();
    const int row = refreshAt(console, 5);
    const QRegularExpression since("^Executando desde \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$");
    EXPECT_TRUE(since.match(lastError(console, row)).hasMatch()) << lastError(console, row).toStdString();
    EXPECT_THAT(toolTip(console, row).toStdString(), HasSubstr("Executando desde "));
    screenshotWithToolTip(console, row, "console-resource-list-job-running");
    // Collects results until libpq returns null, which also waits for the sleeping run to finish
    // before the test ends. Each result is owned by the caller and must be cleared.
    while (PGresult* result = PQgetResult(queue().get()))
        PQclear(result);
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(JobHistory, TheHistoryWindowShowsTheDemoJobsRunsInTheModulesLanguage) {
    TF_ConsoleIntegracao& console = openConsole();
    selectResource(6);
    // Portuguese comes last, so the loop itself leaves the module in language 1.
    const struct {
        int language;
        const char* button;
        const char* title;
        const char* start;
        const char* failure;
        QChar decimalPoint;
    } cases[] = {
        {2, "&Historial", "Consola de Integración - Historial del Job", "Inicio", "Fallo", ','},
        {3, "&History", "Integration Console - Job History", "Start", "Failure", '.'},
        {1, "&Histórico", "Console de Integração - Histórico do Job", "Início", "Falha", ','},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The console is already open and must rename its button in place; the history window is
        // opened afterwards, in the new language.
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(c.language);
        EXPECT_EQ(console.B_Historico->text().toStdString(), c.button);
        withHistory(console, [&](JobHistoryWindow& history) {
            EXPECT_EQ(history.windowTitle().toStdString(), c.title);
            EXPECT_EQ(history.runList->headerItem()->text(0).toStdString(), c.start);
            // Guards the fixed indices used below, up to row 29. On failure it leaves this
            // callback, and the loop goes on with the next language.
            ASSERT_EQ(history.runList->topLevelItemCount(), 30);
            EXPECT_EQ(history.runList->topLevelItem(0)->text(2).toStdString(), c.failure);
            QChart& chart = *history.durationChart->chart();
            EXPECT_EQ(chart.locale().decimalPoint(), c.decimalPoint);
            // The demo's runs span the last day and so cross midnight: the labels carry the day.
            const auto* timeAxis = static_cast<QDateTimeAxis*>(chart.axes(Qt::Horizontal).front());
            EXPECT_EQ(timeAxis->format(), "dd/MM hh:mm");
            if (c.language == 1) {
                const auto start = [&](int i) {
                    return QDateTime::fromString(history.runList->topLevelItem(i)->text(0),
                                                 "dd/MM/yyyy hh:mm:ss.zzz");
                };
                // Strictly later, so two runs with the same start would fail as well.
                for (int i = 1; i < 30; ++i)
                    EXPECT_GT(start(i - 1), start(i)) << "newest first";
                // Job 2 is broken after 16 failures in a row: they fill rows 0 to 15, and row 16
                // is the first that must not be coloured as one.
                EXPECT_EQ(history.runList->topLevelItem(15)->background(0).color(), kFailureBackground);
                EXPECT_NE(history.runList->topLevelItem(16)->background(0).color(), kFailureBackground);
                QCoreApplication::sendPostedEvents();
                screenshot(history, "job-history");
            }
        });
    }
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(JobHistory, AtSixHundredPixelsAndNarrowerTheChartsTimeLabelsShowWhole) {
    // Job 1 ran every hour of one day; the demo's job runs across midnight.
    execAsOwner(
        "INSERT INTO dbms_job.execucao (job, inicio, fim, resultado, erro, sob_demanda) "
        "SELECT 1, timestamp '2027-01-04 07:00:00' + h * interval '1 hour', "
        "timestamp '2027-01-04 07:00:02' + h * interval '1 hour', 'S', NULL, false "
        "FROM generate_series(0, 11) h");
    // The expected shapes: 07:00:00 when the runs lie within one day, 04/01 07:00 when they span
    // several. A label cut short fits neither.
    const char* const oneDay = "^\\d\\d:\\d\\d:\\d\\d$";
    const char* const severalDays = "^\\d\\d/\\d\\d \\d\\d:\\d\\d$";
    // Resource 5 shows the twelve runs inserted above, from 07:00 to 18:00, and resource 6 the
    // demo's; both are tried at both widths.
    const struct {
        int resource;
        int width;
        const char* label;
    } cases[] = {{5, 600, oneDay}, {6, 600, severalDays}, {5, 420, oneDay}, {6, 420, severalDays}};
    TF_ConsoleIntegracao& console = openConsole();
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("resource %1 at %2 px").arg(c.resource).arg(c.width).toStdString());
        selectResource(c.resource);
        withHistory(console, [&](JobHistoryWindow& history) {
            history.resize(c.width, 640);
            // The chart must have laid itself out at the new width before its labels are read from
            // the scene.
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            const QRegularExpression whole(c.label);
            QStringList labels;
            std::vector<QRectF> places;
            for (const QGraphicsItem* item : history.durationChart->scene()->items()) {
                const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
                if (!text || !text->isVisible())
                    continue;
                const QString shown = text->toPlainText();
                // A shortened label may have lost its colon, so the ellipsis counts as a sign of
                // one too, written as three dots or as a single character. Titles and plain
                // numbers are passed over.
                if (shown.contains(':') || shown.contains("...") || shown.contains(QChar(0x2026))) {
                    labels << shown;
                    // Whole labels alone get a place, so "07:0..." adds to labels but not to
                    // places, and the comparison of the two sizes fails.
                    if (whole.match(shown).hasMatch())
                        places.push_back(text->sceneBoundingRect());
                }
            }
            // Without this minimum, a chart that shows no time labels would pass the checks that
            // follow.
            EXPECT_GE(labels.size(), 2) << labels.join(" | ").toStdString();
            EXPECT_EQ(static_cast<qsizetype>(places.size()), labels.size())
                << "each label whole: " << labels.join(" | ").toStdString();
            // The scene does not list its items from left to right, and the overlap check compares
            // neighbours.
            std::sort(places.begin(), places.end(),
                      [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
            for (std::size_t i = 1; i < places.size(); ++i)
                EXPECT_LT(places[i - 1].right(), places[i].left()) << "labels apart";
            screenshot(history, QString("job-history-%1px-resource-%2").arg(c.width).arg(c.resource));
        });
    }
    EXPECT_THAT(errors, IsEmpty());
}

// The history is read like the log: by every member, whatever the API.
TEST_F(JobHistoryOperator, AUserWithoutARowForTheApiReadsItsJobsRunsAsHeReadsItsLog) {
    // Opened directly, without the console and its resource list, so what is tested is this user's
    // right to read the runs themselves.
    auto& history = Application::instance().createForm<JobHistoryWindow>();
    ReleaseOnExit release(history);
    history.showRuns(2, "Envio de GTAs");
    // The same 30 runs the administrator sees for this job.
    EXPECT_EQ(history.runList->topLevelItemCount(), 30);
}
