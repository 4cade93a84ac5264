/*
 * Declares a form that holds its own query, grid and report, so that screen and paper draw on the
 * same rows. The control pointers have no value until the constructor's build methods set them.
 */
#pragma once

#include <string>

#include "framework/C_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/Grids.h"
#include "platform/language/Language.h"
#include "platform/report/Report.h"

// The inconsistencies of a refused accounting posting: a grid of them and their printed report.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
  public:
    TF_ProcessarContabilizacaoInconsistencia();

    platform::db::Query Q_Inconsistencia{"Data_Base"};
    // Takes the query's address, so it must stay declared after the query: members are destroyed
    // in reverse order.
    platform::db::DataSource DS_Inconsistencia{&Q_Inconsistencia};
    platform::ui::SpeedButton* B_Imprime;
    platform::report::Report Relatorio;
    // Both labels belong to the report's page header and must not be deleted through these
    // pointers.
    platform::report::Label* pplbEmpresa;
    platform::report::Label* pplbPeriodo;
    platform::ui::GridTableView* cxGrid1DBTableView1;
    platform::ui::GridFooter* cxGrid1DBTableView1Footer;
    platform::ui::TranslationComponent siLang_F_ProcessarContabilizacaoInconsistencia{this};

    void FormCreate() override;
    void FormShow() override;
    virtual void B_ImprimeClick();
    virtual void RelatorioBeforePrint();

  private:
    void buildGrid();
    void buildReport();
    void translateCaptions();

    std::string sEmpresaContabil;
    std::string sPeriodoContabil;
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
