#pragma once

#include <QDateTimeEdit>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <string>

#include "catalogue/U_CatalogoIntegracao.h"
#include "platform/language/Language.h"
#include "platform/ui/Controls.h"

// A job's state as a job console shows it (broken or not, its failures, its next run, its
// interval) and "Reativar": an administrator of the resource's API marks the broken job as not
// broken, to run next at the date he chose, after a confirmation. The server refuses anyone else
// (catalogue::reactivateJob); the button is offered to the resource's API's administrators only.
class JobControlPanel : public QWidget {
  public:
    explicit JobControlPanel(QWidget* parent);

    // Reads the job's state again; administers: whether the user administers the resource's API.
    void showJob(int job, bool administers);
    void B_ReativarClick();
    // Runs after a reactivation, for the windows that show the job's state (the resource list).
    std::function<void()> onReactivated;

    QLabel* lblEstadoJob;
    QLabel* lblProximaExecucao;
    QDateTimeEdit* edtProximaExecucao;
    platform::ui::SpeedButton* B_Reativar;
    platform::ui::TranslationComponent siLang_JobControl{this};

  private:
    void translateCaptions();
    void showState();
    QString localText(const char* id) const;

    int job_ = 0;
    bool administers_ = false;
    catalogue::JobState state_;
};
