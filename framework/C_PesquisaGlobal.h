#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <vector>

#include "framework/C_Global_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/grid/Grids.h"
#include "platform/language/Language.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/values/Variant.h"

// The look-up dialog whose SQL the caller writes into Query: the search word reaches it as the
// parameter WordSearch, and every field of the chosen row stays readable through GetResults.
class TF_PesquisaGlobal : public platform::ui::Form {
  public:
    TF_PesquisaGlobal();

    platform::db::Query Query{"Data_Base"};
    platform::db::DataSource DS_Query{&Query};
    platform::ui::SpeedButton *B_OK, *B_Cancela, *B_Pesquisa;
    platform::ui::Panel* Panel1;
    QLineEdit* Word_Search;
    QLabel* Label1;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    platform::ui::DataGrid* DBGrid1;
    platform::ui::PopupMenu *PopupMenu1, *PopupMenu2;
    platform::ui::TranslationComponent siLang_F_Pesquisa{this};
    platform::ui::MenuItem *Pesquisar1, *OK1, *Cancela1, *Pesquisar2;

    int ResultField = 1;      // 1-based position of the field Open returns
    bool WordSearch = false;  // show the search panel

    // The field ResultField of the row the user confirms, Null when cancelled.
    platform::db::Variant Open();
    // Field index (1-based) of the row chosen by the last confirmed Open.
    platform::db::Variant GetResults(int index) const { return Results.at(index - 1); }

    virtual void B_OKClick() { setModalResult(platform::ui::ModalResult::Ok); }
    virtual void B_CancelaClick() { setModalResult(platform::ui::ModalResult::Cancel); }
    virtual void B_PesquisaClick();
    virtual void Pesquisar2Click();
    virtual void DBGrid1TitleClick(platform::ui::GridColumn& Column);
    virtual void FormShow();

  protected:
    void onShow() override { FormShow(); }

  private:
    ToolStrip toolStrip_;
    std::vector<platform::db::Variant> Results;
};

// Title-click sort of any grid over a query: toggles between ascending and descending on the clicked
// column, keeping the query's condition and parameters; "Erro no filtro!" and the old SQL back when the
// sorted query cannot be opened.
void OrdenaColunaGrid(platform::ui::DataGrid& grid, const platform::ui::GridColumn& column);

extern TF_PesquisaGlobal* F_PesquisaGlobal;
