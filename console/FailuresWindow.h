#pragma once

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QTreeWidget>

#include <cstdint>
#include <vector>

#include "console/FailureList.h"
#include "framework/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/language/Language.h"
#include "platform/ui/Controls.h"

// "Falhas": the failed or still pending entries of a period over every resource the user sees,
// grouped by API and resource with their counts and newest error, the newest group first, each
// opening on its newest entries. Double-clicking an entry opens the log viewer on its resource and
// the period with the entry current.
class FailuresWindow : public TF_Single_Form5 {
  public:
    FailuresWindow();

    // Reads the failures of the chosen period.
    void B_LocalizaClick();
    void combo_periodosCloseUp();
    // Opens the log viewer on the entry's resource and the period, with the entry current.
    void openEntry(const FailureGroup& group, std::int64_t entryId);

    platform::db::DateTime periodStart() const;
    platform::db::DateTime periodEnd() const;

    platform::db::Query Q_Datas{"data_base"};
    QComboBox* combo_periodos;
    QDateTimeEdit* edtDataInicial;
    QDateTimeEdit* edtDataFinal;
    QLabel* lblResumo;
    QTreeWidget* failureList;
    platform::ui::SpeedButton* B_Localiza;
    platform::ui::TranslationComponent siLang_Failures{this};

  private:
    void FormShow() override;
    void translateCaptions();
    void fillList();
    QString localText(const char* id) const;

    std::vector<FailureGroup> groups_;
};
