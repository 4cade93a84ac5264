#pragma once

#include <QChartView>
#include <QLabel>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "console/JobControlPanel.h"
#include "frame/U_Datamodule_Library.h"
#include "framework/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/language/Language.h"
#include "platform/sheet/Table.h"
#include "platform/ui/Controls.h"
#include "platform/values/DateTime.h"

class QDateTime;

// A moment of the data layer as Qt's, to the millisecond.
QDateTime toQDateTime(const platform::db::DateTime& d);

// The newest runs of one resource's job, newest first: start, duration, outcome, error, and whether
// "Iniciar Job" started it; above them a chart of their durations with the failures marked. The
// runs are read once when the window opens, and the query is closed at once.
class JobHistoryWindow : public TF_Single_Form5 {
  public:
    // How many of the newest runs the window shows.
    static constexpr int kRunsShown = 100;

    JobHistoryWindow();

    struct Run {
        platform::db::DateTime start;
        double durationMs = 0;
        std::string outcome;
        QString error;
        bool onDemand = false;
        // Failed or timed out.
        bool failed() const { return outcome == "F" || outcome == "T"; }
    };

    void showRuns(int job, const std::string& resource);
    void B_ExportarCsvClick();
    int job() const { return job_; }
    // The listed runs as an export writes them: start to the millisecond, duration in seconds, outcome,
    // who started it and the whole error, under the list's captions.
    platform::sheet::Table runTable() const;

    platform::db::Query Q_Execucoes{kReadDatabaseAlias};
    QLabel* jobLabel;
    // The job's state and "Reativar", under its name.
    JobControlPanel* jobControl;
    QChartView* durationChart;
    QTreeWidget* runList;
    platform::ui::SpeedButton* B_ExportarCsv;
    platform::ui::TranslationComponent siLang_JobHistory{this};

  private:
    void translateCaptions();
    // The runs read, under the job's and the resource's name; their chart (JobHistoryChart.cpp).
    void fillList(const QString& resource);
    void drawChart();
    QString localText(const char* id) const;

    int job_ = 0;
    std::string resource_;
    std::vector<Run> runs_;
};
