// What the console shows of a job's runs: the resource list's state of a job that runs again after
// a failure, and each outcome of the history window and of its CSV.
#include <libpq-fe.h>

#include <QChart>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScatterSeries>

#include <chrono>

#include "console/JobHistoryWindow.h"
#include "tests/console/ConsoleWindowTest.h"
#include "tests/testkit/Eventually.h"

using namespace platform::ui;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testkit::eventually;

namespace {

const QColor kFailed(255, 174, 174);
const QColor kSkipped(212, 208, 200);

// The demo's slaughter job (job 1 of resource 5) runs the test's procedures instead of its own.
class JobOutcomes : public ConsoleWindowTest {
  protected:
    JobOutcomes() {
        execAsOwner(
            "CREATE SCHEMA teste_execucao;"
            "GRANT USAGE ON SCHEMA teste_execucao TO PUBLIC;"
            "CREATE PROCEDURE teste_execucao.falhar() LANGUAGE plpgsql AS $$ BEGIN "
            "  RAISE EXCEPTION 'ORA-29273: o SIF recusou a conexão'; END $$;"
            "CREATE PROCEDURE teste_execucao.dormir(p_segundos numeric) LANGUAGE sql AS $$ SELECT "
            "pg_sleep(p_segundos) $$;");
        execAsOwner("DELETE FROM dbms_job.execucao WHERE job = 1");
    }

    void jobRuns(const std::string& block) {
        execAsOwner(
            "UPDATE dbms_job.job SET what = 'begin " + block +
            "; end;', \"interval\" = '(sysdate + 1)', next_date = localtimestamp(0) - interval '1 second' "
            "WHERE job = 1");
    }
    testkit::Connection& queue() {
        if (!queue_)
            queue_ = database.connect("kravo_mat");
        return queue_;
    }
    // The list read again with the resource's row current; returns its row.
    int refreshAt(TF_ConsoleIntegracao& console, int resource) {
        userClick(console.B_Localiza);
        selectResource(resource);
        return console.MainTable.recNo() - 1;
    }
    static QString jobStateCell(TF_ConsoleIntegracao& console, int row) {
        const auto& columns = console.view_Recurso->columns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].fieldName == "ULTIMO_ERRO")
                return console.view_Recurso->model()->cellText(row, static_cast<int>(i));
        return "(no column)";
    }
    static QString toolTip(TF_ConsoleIntegracao& console, int row) {
        QueryModel& grid = *console.view_Recurso->model();
        return grid.data(grid.index(row, 1), Qt::ToolTipRole).toString();
    }

  private:
    testkit::Connection queue_;
};

}  // namespace

// A job that failed and now runs again shows that it runs, not its old error; the tooltip keeps both.
TEST_F(JobOutcomes, AJobRunningAgainAfterAFailureShowsSinceWhenItRuns) {
    jobRuns("teste_execucao.falhar");
    testkit::exec(queue().get(), "CALL dbms_job.executar_pendentes()");
    ASSERT_EQ(asOwner("SELECT string_agg(resultado, ',') FROM dbms_job.execucao WHERE job = 1"), "F");

    jobRuns("teste_execucao.dormir(4)");
    ASSERT_EQ(PQsendQuery(queue().get(), "CALL dbms_job.executar_pendentes()"), 1);
    ASSERT_TRUE(eventually(std::chrono::seconds(10), [&] {
        return asOwner("SELECT count(*) FROM dbms_job.em_execucao WHERE job = 1") == "1";
    }));
    TF_ConsoleIntegracao& console = openConsole();
    const int row = refreshAt(console, 5);
    const QRegularExpression since("^Executando desde \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$");
    EXPECT_TRUE(since.match(jobStateCell(console, row)).hasMatch())
        << jobStateCell(console, row).toStdString();
    EXPECT_THAT(toolTip(console, row).toStdString(),
                AllOf(HasSubstr("Executando desde "), HasSubstr("Última falha em "),
                      HasSubstr("ORA-29273: o SIF recusou a conexão")));
    while (PGresult* result = PQgetResult(queue().get()))
        PQclear(result);

    // Done, and this run succeeded: the old failure is no longer the job's state.
    const int after = refreshAt(console, 5);
    EXPECT_EQ(jobStateCell(console, after), "");
    EXPECT_THAT(errors, IsEmpty());
}

// Each outcome of a run, newest first: its name, its colour, its error's first line in the list and
// the whole error in the tooltip and the CSV; failures and timeouts are the chart's marked points.
TEST_F(JobOutcomes, TheHistoryShowsEachOutcomeAndItsCsvKeepsWholeErrors) {
    jobRun({.started = "localtimestamp(3) - interval '1 minute'",
            .ended = "localtimestamp(3) - interval '59 seconds'",
            .onDemand = true});
    jobRun({.started = "localtimestamp(3) - interval '2 minutes'",
            .ended = "localtimestamp(3) - interval '1 minute'",
            .outcome = "T",
            .error = "ORA-01013: o job 1 passou do tempo limite de execução e foi cancelado"});
    jobRun({.started = "localtimestamp(3) - interval '3 minutes'",
            .ended = "localtimestamp(3) - interval '3 minutes'",
            .outcome = "B"});
    jobRun({.started = "localtimestamp(3) - interval '4 minutes'",
            .ended = "localtimestamp(3) - interval '4 minutes'",
            .outcome = "F",
            .error = "ORA-20001: lote recusado\nlinha 2 do erro"});
    const struct {
        const char* outcome;
        const char* startedBy;
        const char* error;
        const char* tooltip;
        QColor background;
    } expected[] = {
        {"Sucesso", "Iniciar Job", "", "", QColor()},
        {"Tempo esgotado", "Fila de jobs",
         "ORA-01013: o job 1 passou do tempo limite de execução e foi cancelado",
         "ORA-01013: o job 1 passou do tempo limite de execução e foi cancelado", kFailed},
        {"Ignorada: job parado", "Fila de jobs", "", "", kSkipped},
        {"Falha", "Fila de jobs", "ORA-20001: lote recusado", "ORA-20001: lote recusado\nlinha 2 do erro",
         kFailed},
    };
    TF_ConsoleIntegracao& console = openConsole();
    refreshAt(console, 5);
    const std::string exportPath =
        (QDir::tempPath() + "/kravo_execucoes_" + QString::fromStdString(database.name()) + ".csv")
            .toStdString();
    script.onSaveFile = [&](const std::string&) { return exportPath; };
    withHistory(console, [&](JobHistoryWindow& history) {
        ASSERT_EQ(history.runList->topLevelItemCount(), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(expected[i].outcome);
            const QTreeWidgetItem& item = *history.runList->topLevelItem(i);
            EXPECT_EQ(item.text(2).toStdString(), expected[i].outcome);
            EXPECT_EQ(item.text(3).toStdString(), expected[i].startedBy);
            EXPECT_EQ(item.text(4).toStdString(), expected[i].error);
            EXPECT_EQ(item.toolTip(4).toStdString(), expected[i].tooltip);
            for (int column = 0; column < history.runList->columnCount(); ++column) {
                const QBrush background = item.background(column);
                if (expected[i].background.isValid())
                    EXPECT_EQ(background.color(), expected[i].background) << column;
                else
                    EXPECT_EQ(background.style(), Qt::NoBrush) << column;
            }
        }
        const QList<QAbstractSeries*> series = history.durationChart->chart()->series();
        ASSERT_EQ(series.size(), 2);
        EXPECT_EQ(static_cast<QScatterSeries*>(series[1])->count(), 2) << "the failure and the timeout";
        codeClick(history.B_ExportarCsv);
    });

    // Texts with digits carry the invisible text mark (U+2060) that keeps a spreadsheet from reading them
    // as numbers.
    QFile file(QString::fromStdString(exportPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(file.readAll());
    file.remove();
    EXPECT_TRUE(
        csv.contains(";Tempo esgotado;Fila de jobs;\xE2\x81\xA0"
                     "ORA-01013: o job 1 passou do tempo limite de execução "
                     "e foi cancelado\r\n"))
        << csv.toStdString();
    EXPECT_TRUE(csv.contains(";Ignorada: job parado;Fila de jobs;\r\n")) << csv.toStdString();
    EXPECT_TRUE(
        csv.contains(";Falha;Fila de jobs;\"\xE2\x81\xA0"
                     "ORA-20001: lote recusado\nlinha 2 do erro\"\r\n"))
        << csv.toStdString();
    EXPECT_THAT(errors, IsEmpty());
}
