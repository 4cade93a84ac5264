#pragma once

#include <string>

#include "framework/C_PesquisaPalavra.h"
#include "platform/grid/Grids.h"
#include "platform/values/Variant.h"

// The look-up dialog with an initial sort column: a ROWID column is neither offered nor shown, and a
// search that finds exactly one row confirms it at once.
class TF_PesquisaGlobal5 : public WordSearchWithLocate {
  public:
    TF_PesquisaGlobal5();

    platform::ui::DataGrid* DBGrid1;
    int Tag = 0;  // 1 while the search panel is in use

    platform::db::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                               pgStyle Style, const std::string& OrderField);
    std::string Predicado(const std::string& operador, const std::string& valor) const {
        return ::Predicado(operador, valor);
    }

    void B_LocalizaClick() override;
    virtual void DBGrid1TitleClick(platform::ui::GridColumn& Column);
    virtual void DBGrid1DblClick() { B_OKClick(); }
    virtual void QueryAfterOpen();
    virtual void FormShow();

  protected:
    void onShow() override { FormShow(); }
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
