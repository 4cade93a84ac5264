#include "console/JobHistoryWindow.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <vector>

#include "console/ConsoleCsvExport.h"
#include "frame/U_Datamodule_Library.h"
#include "platform/db/DateTime.h"

using platform::db::DateTime;

namespace {

// Failed runs take the colour of failed log entries.
const QColor kRunFailed(255, 174, 174);
const QColor kRunSkipped(212, 208, 200);

const char* const kLinhasExecucoes[] = {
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

struct JobRun {
    DateTime inicio;
    double duracaoMs = 0;
    std::string resultado;
    QString erro;
    bool sobDemanda = false;
};

bool falhou(const JobRun& execucao) {
    return execucao.resultado == "F" || execucao.resultado == "T";
}

QDateTime dataHora(const DateTime& d) {
    const DateTime::Parts p = d.parts();
    return {QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond)};
}

QString duracao(double ms) {
    if (ms < 1000)
        return QString("%1 ms").arg(qRound(ms));
    if (ms < 60000)
        return QString("%1 s").arg(ms / 1000, 0, 'f', 1).replace('.', ',');
    const int segundos = qRound(ms / 1000);
    return QString("%1:%2 min").arg(segundos / 60).arg(segundos % 60, 2, 10, QChar('0'));
}

}  // namespace

JobHistoryWindow::JobHistoryWindow() {
    setObjectName("F_JobHistory");
    setWindowTitle("Console de Integração - Histórico do Job");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(980, 640);
    for (const char* linha : kLinhasExecucoes)
        Q_Execucoes.sql().add(linha);

    B_ExportarCsv = new platform::ui::SpeedButton(toolStrip_.ToolBar1, "B_ExportarCsv", "Exportar &CSV",
                                                  "Exporta para CSV as execuções listadas");
    toolStrip_.addSeparator("ToolButton1", 8);
    toolStrip_.add(B_ExportarCsv);
    B_ExportarCsv->onClick = [this] { exportJobHistoryCsv(*this); };

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    jobLabel = new QLabel(clientArea());
    jobLabel->setObjectName("jobLabel");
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
    layout->addWidget(jobLabel);
    layout->addWidget(durationChart);
    layout->addWidget(runList, 1);
    translateCaptions();
}

void JobHistoryWindow::translateCaptions() {
    siLang_JobHistory.setCaption(
        "F_JobHistory", {"Console de Integração - Histórico do Job",
                         "Consola de Integración - Historial del Job", "Integration Console - Job History"});
    siLang_JobHistory.setCaption("B_ExportarCsv", {"Exportar &CSV", "Exportar a &CSV", "Export to &CSV"});
    siLang_JobHistory.setHint(
        "B_ExportarCsv", {"Exporta para CSV as execuções listadas", "Exporta a CSV las ejecuciones listadas",
                          "Exports the listed runs to CSV"});
    const std::pair<const char*, platform::ui::TranslationComponent::Texts> textos[] = {
        {"Inicio", {"Início", "Inicio", "Start"}},
        {"Duracao", {"Duração", "Duración", "Duration"}},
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
    for (const auto& [id, texto] : textos)
        siLang_JobHistory.setString(id, texto);
    if (DataModule_Library)
        siLang_JobHistory.bind(DataModule_Library->siLangDispatcher_Main);
}

QString JobHistoryWindow::texto(const char* id) const {
    return QString::fromStdString(siLang_JobHistory.string(id));
}

void JobHistoryWindow::showRuns(int job, const std::string& recurso) {
    job_ = job;
    Q_Execucoes.close();
    Q_Execucoes.paramByName("ID_JOB").setInteger(job);
    Q_Execucoes.open();
    std::vector<JobRun> execucoes;
    for (Q_Execucoes.first(); !Q_Execucoes.eof(); Q_Execucoes.next()) {
        JobRun e;
        e.inicio = Q_Execucoes.fieldByName("INICIO").asDateTime();
        e.duracaoMs = std::max(0.0, (Q_Execucoes.fieldByName("FIM").asDateTime() - e.inicio) * 86400000.0);
        e.resultado = Q_Execucoes.fieldByName("RESULTADO").asString();
        e.erro = QString::fromStdString(Q_Execucoes.fieldByName("ERRO").asString());
        e.sobDemanda = Q_Execucoes.fieldByName("SOB_DEMANDA").asBoolean();
        execucoes.push_back(std::move(e));
    }
    Q_Execucoes.close();

    const QString nome = QString::fromStdString(recurso);
    jobLabel->setText(execucoes.empty() ? texto("Nenhuma").arg(job).arg(nome)
                                        : texto("Titulo").arg(job).arg(nome).arg(execucoes.size()));
    runList->clear();
    runList->setHeaderLabels(
        {texto("Inicio"), texto("Duracao"), texto("Resultado"), texto("Origem"), texto("Erro")});
    for (const JobRun& e : execucoes) {
        auto* item = new QTreeWidgetItem(runList);
        item->setText(0, dataHora(e.inicio).toString("dd/MM/yyyy hh:mm:ss.zzz"));
        item->setText(1, duracao(e.duracaoMs));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, texto(e.resultado.c_str()));
        item->setText(3, texto(e.sobDemanda ? "SobDemanda" : "Fila"));
        item->setText(4, e.erro.section('\n', 0, 0));
        item->setToolTip(4, e.erro);
        if (falhou(e) || e.resultado == "B") {
            for (int coluna = 0; coluna < runList->columnCount(); ++coluna)
                item->setBackground(coluna, falhou(e) ? kRunFailed : kRunSkipped);
        }
    }
    const int larguras[] = {170, 80, 150, 100};
    for (int coluna = 0; coluna < 4; ++coluna)
        runList->header()->resizeSection(coluna, larguras[coluna]);

    auto* grafico = new QChart;
    grafico->setTitle(texto("Grafico"));
    grafico->legend()->setAlignment(Qt::AlignRight);
    grafico->setMargins(QMargins(4, 4, 4, 4));
    grafico->setLocalizeNumbers(true);
    grafico->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto* duracoes = new QLineSeries(grafico);
    duracoes->setName(texto("Duracoes"));
    duracoes->setPointsVisible(true);
    auto* falhas = new QScatterSeries(grafico);
    falhas->setName(texto("Falhas"));
    falhas->setColor(QColor(200, 0, 0));
    falhas->setMarkerSize(10);
    double maior = 0;
    // Oldest first, so that the line runs left to right in time.
    for (auto e = execucoes.rbegin(); e != execucoes.rend(); ++e) {
        const QPointF ponto(static_cast<double>(dataHora(e->inicio).toMSecsSinceEpoch()),
                            e->duracaoMs / 1000);
        duracoes->append(ponto);
        if (falhou(*e))
            falhas->append(ponto);
        maior = std::max(maior, ponto.y());
    }
    grafico->addSeries(duracoes);
    grafico->addSeries(falhas);
    auto* tempo = new QDateTimeAxis;
    tempo->setFormat(execucoes.size() > 1 && execucoes.front().inicio - execucoes.back().inicio > 1
                         ? "dd/MM hh:mm"
                         : "hh:mm:ss");
    tempo->setTickCount(6);
    if (!execucoes.empty()) {
        // A margin on each side, so that the first and last points are not cut by the plot's edges.
        const QDateTime primeira = dataHora(execucoes.back().inicio),
                        ultima = dataHora(execucoes.front().inicio);
        const qint64 margem = std::max<qint64>(1000, primeira.msecsTo(ultima) / 40);
        tempo->setRange(primeira.addMSecs(-margem), ultima.addMSecs(margem));
    }
    auto* segundos = new QValueAxis;
    segundos->setRange(0, maior > 0 ? maior * 1.15 : 1);
    segundos->setLabelFormat("%.1f");
    grafico->addAxis(tempo, Qt::AlignBottom);
    grafico->addAxis(segundos, Qt::AlignLeft);
    for (QAbstractSeries* serie :
         {static_cast<QAbstractSeries*>(duracoes), static_cast<QAbstractSeries*>(falhas)}) {
        serie->attachAxis(tempo);
        serie->attachAxis(segundos);
    }
    durationChart->setChart(grafico);
}
