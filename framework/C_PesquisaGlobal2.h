#pragma once

#include <string>

#include "framework/C_PesquisaPalavra.h"
#include "framework/PesquisaStyle.h"
#include "platform/grid/Grids.h"
#include "platform/values/Variant.h"

// The look-up dialog the console uses: the caller's SQL wrapped with the dialog's own WHERE and ORDER
// BY lines, a search by column, operator and word, and one field of the chosen row as the result.
class TF_PesquisaGlobal2 : public TF_PesquisaPalavra {
  public:
    TF_PesquisaGlobal2();

    platform::ui::SpeedButton* B_Pesquisa;
    platform::ui::DataGrid* DBGrid1;
    platform::ui::PopupMenu* PopupMenu2;
    platform::ui::MenuItem* Localizar1;

    // The field ResultField (1-based) of the row the user confirms; Null when cancelled or when there
    // is no row. A query that cannot be opened raises its error and shows no window.
    platform::db::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                               pgStyle Style);
    std::string Predicado(const std::string& operador, const std::string& valor) const {
        return ::Predicado(operador, valor);
    }

    virtual void B_PesquisaClick();
    virtual void DBGrid1TitleClick(platform::ui::GridColumn& Column);
    virtual void DBGrid1DblClick();
    virtual void FormShow();
    virtual void Pesquisar1Click() { B_PesquisaClick(); }
    virtual void Localizar1Click();

  protected:
    void onShow() override { FormShow(); }
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
