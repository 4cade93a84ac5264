#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFontMetrics>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>

#include "console/JobHistoryWindow.h"

// The chart of a job's run durations, oldest to newest, with the failures marked.

void JobHistoryWindow::drawChart() {
    const std::vector<Run>& runs = runs_;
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
        if (e->failed())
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
