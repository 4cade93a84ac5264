#pragma once

#include <QPlainTextEdit>

#include "framework/C_Form5.h"
#include "platform/db/Query.h"

// The whole document that one log entry sent, read when the window is asked for it.
class TF_ConsoleIntegracaoDetalheLogJson : public TF_Single_Form5 {
  public:
    TF_ConsoleIntegracaoDetalheLogJson();

    platform::db::Query Q_Log{"Data_Base"};
    QPlainTextEdit* Memo1;

    void carregar_json(int p_id_integracao_log);
};
