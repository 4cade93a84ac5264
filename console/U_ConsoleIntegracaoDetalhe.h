#pragma once

#include <QLabel>

#include "framework/C_DetailGrid5.h"
#include "platform/ui/DataControls.h"

// The editor of one integration resource. It has no query of its own: its controls edit the
// console's current row in place, and the console's save rules run when it saves.
class TF_ConsoleIntegracaoDetalhe : public TF_DetailGrid5 {
  public:
    TF_ConsoleIntegracaoDetalhe();
    ~TF_ConsoleIntegracaoDetalhe() override;

    // Whether the session user administers at least one API, taken when the window is shown.
    bool UsuarioAdm = false;

    platform::ui::DBText* DBText1;
    platform::ui::DBEdit* DBE_API;
    platform::ui::SpeedButton* b_api;
    platform::ui::DBText* DBT_API;
    platform::ui::DBEdit* DBE_Recurso;
    platform::ui::DBComboBox* DBC_Consumo;
    platform::ui::DBComboBox* DBC_Metodo;
    platform::ui::DBEdit* DBE_StoredProcedure;
    platform::ui::DBEdit* DBE_Frequencia;
    platform::ui::DBEdit* DBE_Ponteiro;
    platform::ui::DBCheckBox* cb_resolve;
    platform::ui::DBCheckBox* cbCargaInicial;
    platform::ui::DBCheckBox* cxGravarLogSubItem;

    void FormShow() override;
    virtual void b_apiClick();
    virtual void DBE_APIKeyDown(int& Key);
    virtual void DBE_APIExit();

  private:
    void createLayout();
    // Spanish and English captions of the editor's controls, beside the base window's.
    void translateCaptions();
};

// The search of the APIs a resource may be given, offered by b_api.
inline constexpr const char* kApiSearchSql =
    " SELECT a.id_integracao_api \"Código\", a.nome \"API\"    FROM kravo_mat.integracao_api a,          "
    "        "
    "      kravo_mat.Integracao_Usuario u               where a.Id_Integracao_Api = u.Id_Integracao_api  "
    "    and "
    "u.admin = 1    and u.Username = user";
// The APIs the session user administers: the only ones a resource may be given.
inline constexpr const char* kAdministeredApisCondition =
    "ID_INTEGRACAO_API IN (SELECT U.ID_INTEGRACAO_API FROM KRAVO_MAT.INTEGRACAO_USUARIO U"
    " WHERE U.USERNAME = USER AND U.ADMIN = 1)";

// The editor while the console's New, Edit or Delete runs.
extern TF_ConsoleIntegracaoDetalhe* F_ConsoleIntegracaoDetalhe;
