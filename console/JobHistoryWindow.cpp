#include "console/JobHistoryWindow.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/ListExport.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/values/DateTime.h"

using platform::db::DateTime;

namespace {

// Failed runs take the colour of failed log entries.
const QColor kRunFailed(255, 174, 174);
const QColor kRunSkipped(212, 208, 200);

const char* const kRunLines[] = {
    "select e.inicio,",
    "       e.fim,",
    "       e.resultado,",
    "       e.erro,",
    "       e.sob_demanda",
    "  from kravo_mat.integracao_job_execucao e",
    " where e.id_job = cast(:ID_JOB as integer)",
    " order by e.inicio desc",
    " fetch first 100 rows only",
};

using JobRun = JobHistoryWindow::Run;

bool isFailure(const JobRun& run) {
    return run.outcome == "F" || run.outcome == "T";
}

QDateTime toQDateTime(const DateTime& d) {
    const DateTime::Parts p = d.parts();
    return {QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond)};
}

QString durationText(double ms) {
    if (ms < 1000)
        return QString("%1 ms").arg(qRound(ms));
    if (ms < 60000)
        return QString("%1 s").arg(ms / 1000, 0, 'f', 1).replace('.', ',');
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

    B_ExportarCsv =
        new platform::ui::SpeedButton(toolStrip_.ToolBar1, "B_ExportarCsv", "Exportar &CSV",
                                      "Exporta as execuções listadas para uma planilha (.xlsx) ou CSV");
    toolStrip_.addSeparator("ToolButton1", 8);
    toolStrip_.add(B_ExportarCsv);
    B_ExportarCsv->onClick = [this] { exportJobHistory(*this); };
    B_ExportarCsv->setGlyph(QStyle::SP_DialogSaveButton);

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
    siLang_JobHistory.setCaption(
        "F_JobHistory", {"Console de Integração - Histórico do Job",
                         "Consola de Integración - Historial del Job", "Integration Console - Job History"});
    siLang_JobHistory.setCaption("B_ExportarCsv", {"Exportar &CSV", "Exportar a &CSV", "Export to &CSV"});
    siLang_JobHistory.setCaption("B_Sair", {"&Sair", "&Salir", "E&xit"});
    siLang_JobHistory.setCaption("Sair1", {"&Sair", "&Salir", "E&xit"});
    siLang_JobHistory.setHint("B_Sair", {"Fechar a tela", "Cerrar la pantalla", "Close the window"});
    siLang_JobHistory.setHint("B_ExportarCsv",
                              {"Exporta as execuções listadas para uma planilha (.xlsx) ou CSV",
                               "Exporta las ejecuciones listadas a una hoja de cálculo (.xlsx) o CSV",
                               "Exports the listed runs to a workbook (.xlsx) or CSV"});
    const std::pair<const char*, platform::ui::TranslationComponent::Texts> texts[] = {
        {"Inicio", {"Início", "Inicio", "Start"}},
        {"Duracao", {"Duração", "Duración", "Duration"}},
        {"DuracaoSegundos", {"Duração (s)", "Duración (s)", "Duration (s)"}},
        {"Resultado", {"Resultado", "Resultado", "Outcome"}},
        {"Erro", {"Erro", "Error", "Error"}},
        {"Origem", {"Origem", "Origen", "Started by"}},
        {"S", {"Sucesso", "Éxito", "Success"}},
        {"F", {"Falha", "Fallo", "Failure"}},
        {"T", {"Tempo esgotado", "Tiempo agotado", "Timed out"}},
        {"B", {"Ignorada: job parado", "Omitida: job detenido", "Skipped: job stopped"}},
        {"Fila", {"Fila de jobs", "Cola de jobs", "Job queue"}},
        {"SobDemanda", {"Iniciar Job", "Iniciar Job", "Start Job"}},
        {"Titulo",
         {"Job %1 - %2: %3 execuções mais recentes", "Job %1 - %2: %3 ejecuciones más recientes",
          "Job %1 - %2: %3 most recent runs"}},
        {"Nenhuma",
         {"Job %1 - %2: nenhuma execução registrada", "Job %1 - %2: ninguna ejecución registrada",
          "Job %1 - %2: no runs recorded"}},
        {"Grafico", {"Duração das execuções (s)", "Duración de las ejecuciones (s)", "Run duration (s)"}},
        {"Duracoes", {"Duração", "Duración", "Duration"}},
        {"Falhas", {"Falhas", "Fallos", "Failures"}},
    };
    for (const auto& [id, translations] : texts)
        siLang_JobHistory.setString(id, translations);
    addExportTexts(siLang_JobHistory);
    if (DataModule_Library)
        siLang_JobHistory.bind(DataModule_Library->siLangDispatcher_Main);
}

QString JobHistoryWindow::localText(const char* id) const {
    return QString::fromStdString(siLang_JobHistory.string(id));
}

void JobHistoryWindow::showRuns(int job, const std::string& resource) {
    job_ = job;
    Q_Execucoes.close();
    Q_Execucoes.paramByName("ID_JOB").setInteger(job);
    Q_Execucoes.open();
    std::vector<JobRun>& runs = runs_;
    runs.clear();
    for (Q_Execucoes.first(); !Q_Execucoes.eof(); Q_Execucoes.next()) {
        JobRun e;
        e.start = Q_Execucoes.fieldByName("INICIO").asDateTime();
        e.durationMs = std::max(0.0, (Q_Execucoes.fieldByName("FIM").asDateTime() - e.start) * 86400000.0);
        e.outcome = Q_Execucoes.fieldByName("RESULTADO").asString();
        e.error = QString::fromStdString(Q_Execucoes.fieldByName("ERRO").asString());
        e.onDemand = Q_Execucoes.fieldByName("SOB_DEMANDA").asBoolean();
        runs.push_back(std::move(e));
    }
    Q_Execucoes.close();

    const QString name = QString::fromStdString(resource);
    // One pass over the markers, so that a "%1" in the resource's name stays as it is.
    const QString number = QString::number(job);
    jobLabel->setText(runs.empty() ? localText("Nenhuma").arg(number, name)
                                   : localText("Titulo").arg(number, name, QString::number(runs.size())));
    runList->clear();
    runList->setHeaderLabels({localText("Inicio"), localText("Duracao"), localText("Resultado"),
                              localText("Origem"), localText("Erro")});
    for (const JobRun& e : runs) {
        auto* item = new QTreeWidgetItem(runList);
        item->setText(0, toQDateTime(e.start).toString("dd/MM/yyyy hh:mm:ss.zzz"));
        item->setText(1, durationText(e.durationMs));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, localText(e.outcome.c_str()));
        item->setText(3, localText(e.onDemand ? "SobDemanda" : "Fila"));
        item->setText(4, e.error.section('\n', 0, 0));
        item->setToolTip(4, e.error);
        if (isFailure(e) || e.outcome == "B") {
            for (int column = 0; column < runList->columnCount(); ++column)
                item->setBackground(column, isFailure(e) ? kRunFailed : kRunSkipped);
        }
    }
    const int widths[] = {170, 80, 150, 100};
    for (int column = 0; column < 4; ++column)
        runList->header()->resizeSection(column, widths[column]);

    auto* chart = new QChart;
    chart->setTitle(localText("Grafico"));
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setLocalizeNumbers(true);
    // Decimals as the interface language writes them.
    const QLocale locales[] = {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale(QLocale::Spanish),
                               QLocale(QLocale::English, QLocale::UnitedStates)};
    chart->setLocale(locales[std::clamp(siLang_JobHistory.language(), 1, 3) - 1]);
    auto* durations = new QLineSeries(chart);
    durations->setName(localText("Duracoes"));
    durations->setPointsVisible(true);
    auto* failures = new QScatterSeries(chart);
    failures->setName(localText("Falhas"));
    failures->setColor(QColor(200, 0, 0));
    failures->setMarkerSize(10);
    double longest = 0;
    // Oldest first, so that the line runs left to right in time.
    for (auto e = runs.rbegin(); e != runs.rend(); ++e) {
        const QPointF point(static_cast<double>(toQDateTime(e->start).toMSecsSinceEpoch()),
                            e->durationMs / 1000);
        durations->append(point);
        if (isFailure(*e))
            failures->append(point);
        longest = std::max(longest, point.y());
    }
    chart->addSeries(durations);
    chart->addSeries(failures);
    auto* timeAxis = new QDateTimeAxis;
    // Runs on more than one day carry the day in their labels, fewer of them so that they fit.
    const bool severalDays =
        !runs.empty() && toQDateTime(runs.front().start).date() != toQDateTime(runs.back().start).date();
    timeAxis->setFormat(severalDays ? "dd/MM hh:mm" : "hh:mm:ss");
    const int mostTicks = severalDays ? 4 : 6;
    timeAxis->setTickCount(mostTicks);
    // A narrow window gets fewer labels rather than cut ones: each label keeps its width and a gap.
    connect(chart, &QChart::plotAreaChanged, timeAxis, [timeAxis, mostTicks](const QRectF& plot) {
        const QString widest = QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)).toString(timeAxis->format());
        const int labelWidth = QFontMetrics(timeAxis->labelsFont()).horizontalAdvance(widest) + 16;
        const int ticks = std::clamp(static_cast<int>(plot.width()) / labelWidth + 1, 2, mostTicks);
        if (ticks != timeAxis->tickCount())
            timeAxis->setTickCount(ticks);
    });
    if (!runs.empty()) {
        // A margin on each side, so that the first and last points are not cut by the plot's edges.
        const QDateTime first = toQDateTime(runs.back().start), last = toQDateTime(runs.front().start);
        const qint64 margin = std::max<qint64>(1000, first.msecsTo(last) / 40);
        timeAxis->setRange(first.addMSecs(-margin), last.addMSecs(margin));
    }
    auto* secondsAxis = new QValueAxis;
    secondsAxis->setRange(0, longest > 0 ? longest * 1.15 : 1);
    secondsAxis->setLabelFormat("%.1f");
    chart->addAxis(timeAxis, Qt::AlignBottom);
    chart->addAxis(secondsAxis, Qt::AlignLeft);
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(durations), static_cast<QAbstractSeries*>(failures)}) {
        series->attachAxis(timeAxis);
        series->attachAxis(secondsAxis);
    }
    durationChart->setChart(chart);
}

platform::sheet::Table JobHistoryWindow::runTable() const {
    using platform::db::Variant;
    using platform::sheet::ColumnKind;
    platform::sheet::Table table;
    const QTreeWidgetItem& header = *runList->headerItem();
    table.columns = {{header.text(0).toStdString(), ColumnKind::DateTimeMs},
                     {localText("DuracaoSegundos").toStdString(), ColumnKind::Seconds},
                     {header.text(2).toStdString()},
                     {header.text(3).toStdString()},
                     {header.text(4).toStdString()}};
    for (const JobRun& e : runs_)
        table.rows.push_back({Variant(e.start), Variant(std::round(e.durationMs) / 1000),
                              Variant(localText(e.outcome.c_str()).toStdString()),
                              Variant(localText(e.onDemand ? "SobDemanda" : "Fila").toStdString()),
                              e.error.isEmpty() ? Variant() : Variant(e.error.toStdString())});
    return table;
}
