/*
 * Reads a job's newest runs from the database, keeps them in memory and shows them as a list and a
 * chart. showRuns is the way in: it stores the job, fills runs_ from the query, then has fillList
 * and drawChart work from that vector, so neither needs the query open. F5 repeats the same path
 * with the stored job and resource. runTable gives the export the same runs under captions taken
 * from the list's header, so the list has to be filled first.
 */
#include "console/JobHistoryWindow.h"

#include <QDateTime>
#include <QHeaderView>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/JobHistoryWindowForm.h"
#include "console/JobHistoryWindowStatements.h"
#include "console/ListExport.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/ui/Application.h"
#include "platform/values/DateTime.h"

using namespace job_history;
using platform::db::DateTime;

namespace {

using JobRun = JobHistoryWindow::Run;

// Picks the unit by size: 850 gives "850 ms", 1500 gives "1,5 s" and 125400 gives "2:05 min".
QString durationText(double ms) {
    if (ms < 1000)
        return QString("%1 ms").arg(qRound(ms));
    if (ms < 60000)
        return QString("%1 s").arg(ms / 1000, 0, 'f', 1).replace('.', ',');
    // Rounded to whole seconds before the split, so that the seconds part stays below 60: 119600
    // ms becomes 120 s and reads "2:00 min", not "1:60 min".
    const int seconds = qRound(ms / 1000);
    return QString("%1:%2 min").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

}  // namespace

JobHistoryWindow::JobHistoryWindow() {
    setObjectName("F_JobHistory");
    setWindowTitle("Console de Integração - Histórico do Job");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(980, 640);
    for (const char* line : kRunLines)
        Q_Execucoes.sql().add(line);

    // The strip comes first because the next line looks its button up by name; the glyph below
    // needs that pointer.
    toolStrip_.add(kToolStrip, *this);
    B_ExportarCsv = &platform::ui::child<platform::ui::SpeedButton>(*this, "B_ExportarCsv");
    // F5 reads the runs again.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    platform::ui::connectDispatched(refresh, &QShortcut::activated, this, [this] {
        // job_ is 0 until showRuns has been called, so F5 does nothing before then.
        if (job_ > 0)
            showRuns(job_, resource_);
    });
    B_ExportarCsv->setGlyph(QStyle::SP_DialogSaveButton);
    platform::ui::bindCommands(*this, kCommands);

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    jobLabel = new QLabel(clientArea());
    jobLabel->setObjectName("jobLabel");
    jobLabel->setTextFormat(Qt::PlainText);  // names the resource
    jobLabel->setContentsMargins(8, 4, 8, 4);
    jobLabel->setStyleSheet("font-weight: bold;");
    durationChart = new QChartView(clientArea());
    durationChart->setObjectName("durationChart");
    durationChart->setRenderHint(QPainter::Antialiasing);
    durationChart->setFixedHeight(220);
    runList = new QTreeWidget(clientArea());
    runList->setObjectName("runList");
    runList->setRootIsDecorated(false);
    runList->setUniformRowHeights(true);
    runList->setFont(QFont("Verdana", 8));
    jobControl = new JobControlPanel(clientArea());
    layout->addWidget(jobLabel);
    layout->addWidget(jobControl);
    layout->addWidget(durationChart);
    layout->addWidget(runList, 1);
    translateCaptions();
}

void JobHistoryWindow::translateCaptions() {
    platform::ui::loadTexts(siLang_JobHistory, kTexts);
    // exportJobHistory takes its messages from this same component, so the export texts are added
    // beside the window's own.
    addExportTexts(siLang_JobHistory);
    if (DataModule_Library)
        siLang_JobHistory.bind(DataModule_Library->siLangDispatcher_Main);
}

void JobHistoryWindow::B_ExportarCsvClick() {
    exportJobHistory(*this);
}

QDateTime toQDateTime(const DateTime& d) {
    const DateTime::Parts p = d.parts();
    return {QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond)};
}

QString JobHistoryWindow::localText(const char* id) const {
    return QString::fromStdString(siLang_JobHistory.string(id));
}

void JobHistoryWindow::showRuns(int job, const std::string& resource) {
    job_ = job;
    // On F5 the argument is resource_ itself; assigning a std::string to itself leaves it
    // unchanged.
    resource_ = resource;
    Q_Execucoes.close();
    Q_Execucoes.paramByName("ID_JOB").setInteger(job);
    Q_Execucoes.open();
    std::vector<JobRun>& runs = runs_;
    runs.clear();
    for (Q_Execucoes.first(); !Q_Execucoes.eof(); Q_Execucoes.next()) {
        JobRun e;
        e.start = Q_Execucoes.fieldByName("INICIO").asDateTime();
        // The difference of two moments is taken as days, and a day has 86400000 ms: 0.00001 day
        // gives 864 ms. An end earlier than the start counts as 0.
        e.durationMs = std::max(0.0, (Q_Execucoes.fieldByName("FIM").asDateTime() - e.start) * 86400000.0);
        e.outcome = Q_Execucoes.fieldByName("RESULTADO").asString();
        e.error = QString::fromStdString(Q_Execucoes.fieldByName("ERRO").asString());
        e.onDemand = Q_Execucoes.fieldByName("SOB_DEMANDA").asBoolean();
        runs.push_back(std::move(e));
    }
    Q_Execucoes.close();
    fillList(QString::fromStdString(resource));
    drawChart();
}

void JobHistoryWindow::fillList(const QString& name) {
    const std::vector<JobRun>& runs = runs_;
    // One pass over the markers, so that a "%1" in the resource's name stays as it is.
    const QString number = QString::number(job_);
    jobLabel->setText(runs.empty() ? localText("Nenhuma").arg(number, name)
                                   : localText("Titulo").arg(number, name, QString::number(runs.size())));
    runList->clear();
    QStringList captions;
    for (const RunColumn& column : kRunColumns)
        captions << localText(column.caption);
    runList->setHeaderLabels(captions);
    for (const JobRun& e : runs) {
        auto* item = new QTreeWidgetItem(runList);
        item->setText(StartColumn, toQDateTime(e.start).toString("dd/MM/yyyy hh:mm:ss.zzz"));
        item->setText(DurationColumn, durationText(e.durationMs));
        item->setTextAlignment(DurationColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(OutcomeColumn, localText(e.outcome.c_str()));
        item->setText(OriginColumn, localText(e.onDemand ? "SobDemanda" : "Fila"));
        // The cell shows just the first line of the error, in keeping with the uniform row heights
        // set in the constructor; the tooltip has the whole text.
        item->setText(ErrorColumn, e.error.section('\n', 0, 0));
        item->setToolTip(ErrorColumn, e.error);
        // failed() does not cover code "B", so it is tested here as well: skipped runs get their
        // own colour, and the remaining codes keep the plain background.
        if (e.failed() || e.outcome == "B") {
            for (int column = 0; column < runList->columnCount(); ++column)
                item->setBackground(column, e.failed() ? kRunFailed : kRunSkipped);
        }
    }
    // Stops before the error column: its width of 0 in the table is a placeholder, and as the
    // header's last section it stretches.
    for (int column = 0; column < ErrorColumn; ++column)
        runList->header()->resizeSection(column, kRunColumns[column].width);
}

platform::sheet::Table JobHistoryWindow::runTable() const {
    using platform::db::Variant;
    using platform::sheet::ColumnKind;
    platform::sheet::Table table;
    const QTreeWidgetItem& header = *runList->headerItem();
    // The duration gets a caption of its own that names the unit, since the list's cells mix ms, s
    // and min.
    table.columns = {{header.text(StartColumn).toStdString(), ColumnKind::DateTimeMs},
                     {localText("DuracaoSegundos").toStdString(), ColumnKind::Seconds},
                     {header.text(OutcomeColumn).toStdString()},
                     {header.text(OriginColumn).toStdString()},
                     {header.text(ErrorColumn).toStdString()}};
    // Values follow the order of the columns above. The duration is rounded to whole milliseconds
    // before it becomes seconds, so 1234.4 ms is written as 1.234.
    for (const JobRun& e : runs_)
        table.rows.push_back({Variant(e.start), Variant(std::round(e.durationMs) / 1000),
                              Variant(localText(e.outcome.c_str()).toStdString()),
                              Variant(localText(e.onDemand ? "SobDemanda" : "Fila").toStdString()),
                              e.error.isEmpty() ? Variant() : Variant(e.error.toStdString())});
    return table;
}
