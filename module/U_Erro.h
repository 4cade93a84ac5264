#pragma once

#include <QLabel>
#include <QPlainTextEdit>

#include <exception>
#include <string>

#include "platform/language/Language.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

// The module's error dialog: shows the server's translation of an error's text and keeps the raw
// text as technical information the user can copy. Errors of the online accounting posting open the
// report of accounting inconsistencies instead.
class TF_Erro : public platform::ui::Form {
  public:
    TF_Erro();

    QLabel* Image1;
    platform::ui::SpeedButton* SpeedButton1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    platform::ui::PopupMenu* PopupMenu1;
    platform::ui::MenuItem* Copiarinformaestcnicas1;
    platform::ui::MenuItem* Fechar1;
    platform::ui::TranslationComponent siLang_F_Erro{this};

    // The handler of every exception an event of the module leaves unhandled.
    void Translate(const std::exception& E);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

  private:
    // The server's text for the user; when the lookup itself fails, the raw text, and the failure
    // joins the technical message.
    std::string translatedMessage(const std::string& message);
    void showAccountingInconsistencies();

    std::string sMensagemTecnica;
};

extern TF_Erro* F_Erro;
