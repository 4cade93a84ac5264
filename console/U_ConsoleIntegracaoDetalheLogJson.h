#pragma once

#include <QLabel>

#include "frame/U_Datamodule_Library.h"
#include "framework/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/jsonview/JsonDocumentView.h"
#include "platform/language/Language.h"

// What the document views of the console's windows say in the language (1 to 3).
platform::jsonview::ViewTexts documentViewTexts(int language);

// The whole document that one log entry sent (or the answer it received), read when the window is
// asked for it and shown formatted, searchable and folded per object and array.
class TF_ConsoleIntegracaoDetalheLogJson : public TF_Single_Form5 {
  public:
    TF_ConsoleIntegracaoDetalheLogJson();

    platform::db::Query Q_Log{kReadDatabaseAlias};
    platform::db::Query Q_Retorno{kReadDatabaseAlias};
    // In the memo's place: the document view.
    platform::jsonview::JsonDocumentView* Memo1;
    // Which entry the window shows, and which of its documents.
    QLabel* entryLabel;
    platform::ui::TranslationComponent siLang_F_ConsoleIntegracaoDetalheLogJson{this};

    void carregar_json(int p_id_integracao_log);
    // The answer the entry received, in the same view.
    void loadReturnedJson(int p_id_integracao_log);

  private:
    void translateCaptions();
    void loadDocument(platform::db::Query& query, const char* fieldName, int p_id_integracao_log);
    void showEntry();

    int shownEntry_ = 0;
    const char* shownDocument_ = "Enviado";
};
