#pragma once

#include "framework/C_Global_Form5.h"

class TF_FiltroGlobal2;
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/grid/Grids.h"
#include "platform/language/Language.h"

// The browse window: lists the rows of its main query and offers New, Edit, Delete, Find, Filter,
// Print and Exit. The derived window supplies the SQL, the update statements, a grid on DS_MainTable
// and the handlers of New, Edit and Delete.
class TF_EntryGrid5 : public platform::ui::Form {
  public:
    TF_EntryGrid5();
    ~TF_EntryGrid5() override;

    platform::ui::PopupMenu* PopupMenu1;
    platform::ui::MenuItem *Novo1, *Altera1, *Exclui1, *Filtro1, *Imprime1, *Sair1;
    platform::db::Query MainTable{"Data_Base"};
    platform::db::DataSource DS_MainTable{&MainTable};
    platform::db::UpdateSql UPD_MainTable;
    platform::db::Query Q_Criterio_Filtro2{"Data_Base"};
    platform::db::UpdateSql Upd_Criterio;
    platform::ui::Panel* Template_Panel1;
    platform::ui::SpeedButton *B_Novo, *B_Altera, *B_Exclui, *B_Localiza, *B_Pesquisa_Principal, *B_Filtro,
        *B_Print, *B_Sair;
    platform::ui::TranslationComponent siLang_F_EntryGrid5{this};

    // The grid to print, set by the derived window.
    platform::ui::DataGrid* Grid = nullptr;
    platform::ui::GridTableView* cxGridTV = nullptr;
    platform::ui::GridTableView* cxGridBandTV = nullptr;

    void Ativa_Desativa_Botoes();
    void CliqueTitulo(platform::ui::DataGrid& grid, platform::ui::GridColumn& Column);
    void CliqueTituloCxGrid(platform::ui::GridTableView& pGrid, platform::ui::GridColumn& Column);

    virtual void FormCreate() {}
    virtual void FormShow();
    virtual void FormClose(platform::ui::CloseAction& action);
    virtual void FormDestroy();
    virtual void FormKeyPress(char& key);
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_LocalizaClick();
    // Previews a listing of the first grid set among Grid, cxGridTV and cxGridBandTV.
    virtual void B_PrintClick();
    virtual void B_FiltroClick();
    virtual void B_SairClick();
    virtual void MainTableAfterOpen() { Ativa_Desativa_Botoes(); }
    virtual void MainTableAfterPost() { Ativa_Desativa_Botoes(); }
    virtual void MainTableAfterDelete() { Ativa_Desativa_Botoes(); }

    bool insertRestricted() const { return NO_Insert; }
    bool updateRestricted() const { return NO_Update; }
    bool deleteRestricted() const { return NO_Delete; }

  protected:
    void onCreate() override { FormCreate(); }
    void onShow() override { FormShow(); }
    void onClose(platform::ui::CloseAction& action) override { FormClose(action); }
    void onDestroy() override { FormDestroy(); }
    void onKeyPress(char& key) override { FormKeyPress(key); }

    QWidget* clientArea() const { return clientArea_; }

  private:
    ToolStrip toolStrip_;
    QWidget* clientArea_;
    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;  // while B_FiltroClick runs
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
};

// The user's restrictions as the server gives them: insert, update, delete (true = not allowed).
struct UserRestrictions {
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
};
UserRestrictions readUserRestrictions();
