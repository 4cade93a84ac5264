#pragma once

#include <QLabel>
#include <QTreeWidget>

#include "console/BulkResend.h"
#include "framework/C_Form5.h"
#include "platform/language/Language.h"
#include "platform/ui/Controls.h"

// What a bulk re-send did, shown after "Execução das integrações concluida.": how many entries were
// sent again and accepted, how many failed, each with its error, and how many other pending entries
// their successes settled. "Copiar" puts the summary on the clipboard.
class ResendOutcomeWindow : public TF_Single_Form5 {
  public:
    ResendOutcomeWindow();

    void showOutcome(const BulkResend& resend);
    void B_CopiarClick();

    QLabel* lblAceitos;
    QLabel* lblFalhas;
    QLabel* lblResolvidos;
    QTreeWidget* failedList;
    platform::ui::SpeedButton* B_Copiar;
    platform::ui::TranslationComponent siLang_ResendOutcome{this};

  private:
    void translateCaptions();
    void fill();

    const BulkResend* resend_ = nullptr;
};
