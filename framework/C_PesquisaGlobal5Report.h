#pragma once

#include <QCheckBox>

#include <optional>
#include <string>
#include <vector>

#include "framework/C_PesquisaPalavra.h"
#include "platform/db/UpdateSql.h"
#include "platform/grid/Grids.h"
#include "platform/values/Variant.h"

// What a caller of TF_PesquisaGlobal5Report fills before Open; the dialog restores these defaults
// after every use.
struct TParametrosPesquisa {
    std::string Sql;
    platform::db::Variant ResultField = 1;  // multiple selection: field counted from 0, 1 = first after SEL
    platform::db::Variant DefaultField = 2;
    platform::db::Variant DefaultOperator = 3;
    std::string nomeCampoAtivo;  // upper case; the column that flags a row active (1) or not
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
    bool EscondeCheckAtivoInativo = false;
};

// The look-up dialog of reports: a table view of at most nine columns, an optional filter on an
// active flag, and in multiple-selection mode one key per ticked row.
class TF_PesquisaGlobal5Report : public WordSearchWithLocate {
  public:
    TF_PesquisaGlobal5Report();

    TParametrosPesquisa parametrosPesquisa;
    platform::db::UpdateSql UPD_Query;  // no statements: ticks stay in memory
    platform::ui::Panel *pnlAtivo, *pnlMultiplasSelecao;
    QCheckBox *chkAtivos, *chkInativos;
    platform::ui::SpeedButton *b_SelecionarTodos, *b_DesmarcarTodos, *b_InverterSelecao;
    platform::ui::GridTableView* cxGrid1DBTableView1;
    int Tag = 0;

    static constexpr int kActiveColumn = 10;  // grdAtivo, after the check box and nine data columns

    // The chosen row's fields, or one ResultField value per ticked row; nothing when cancelled or when
    // the query does not fit the view.
    std::optional<std::vector<std::string>> Open();
    void LimpaParametros() { parametrosPesquisa = TParametrosPesquisa(); }
    void MontaSqlBase();

    void B_LocalizaClick() override;
    virtual void b_SelecionarTodosClick();
    virtual void b_DesmarcarTodosClick();
    virtual void b_InverterSelecaoClick();
    virtual void cxGrid1DBTableView1DblClick();
    virtual void cxGrid1DBTableView1CustomDrawCell(const platform::ui::GridColumn& column, int row,
                                                   platform::ui::CellStyle& style);
    virtual void FormShow();
    virtual void FormCloseQuery(bool& canClose);

  protected:
    void onShow() override { FormShow(); }
    void onCloseQuery(bool& canClose) override { FormCloseQuery(canClose); }

  private:
    // SEL of every row through a rule, the current row kept.
    void markAll(int (*rule)(int current));
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
