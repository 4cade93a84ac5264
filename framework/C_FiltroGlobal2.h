#pragma once

#include <QLabel>

#include <string>
#include <vector>

#include "framework/C_Global_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/grid/ControlGrid.h"
#include "platform/language/Language.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "platform/values/Params.h"

// Makes a query the empty criteria rows of the filter builder, in cached updates whose update
// statements are comments: criteria are edited in memory and never written.
void prepareCriteria(platform::db::Query& criteria, platform::db::UpdateSql& updates);

// The filter dialog of a browse window: criteria rows (connective, column, operator, values) turned
// into a WHERE clause, tried on the database and, when accepted, written into the browse query, which
// is reopened. Values never change what the statement does: anything that is not a proper literal
// for its column is refused before any SQL runs.
class TF_FiltroGlobal2 : public platform::ui::Form {
  public:
    TF_FiltroGlobal2();

    platform::db::Query Q_Criterio{"Data_Base"};
    platform::db::UpdateSql Upd_Criterio;
    platform::db::DataSource DS_Criterio{&Q_Criterio};
    platform::db::Query QryTeste{"Data_Base"};

    platform::ui::SpeedButton *B_OK, *B_Cancela;
    QLabel *Label_Titulo, *Label_Campo, *Label_Operador, *Label_Valor;
    platform::ui::TranslationComponent siLang_F_FiltroGlobal2{this};
    platform::ui::DBNavigator* DBNavigator1;
    platform::ui::ControlGrid* DBCtrlGrid1;
    platform::ui::DBComboBox *DBComboBox3, *DBComboBox1, *DBComboBox2;
    platform::ui::DBEdit *DBEdit1, *DBEdit2;

    bool OK = false;  // the last Filtro changed the filtered query
    std::string CampoDefault;

    // Shows the dialog over the criteria in Q_Criterio and, when confirmed and accepted, rewrites the
    // stretch of MTable's SQL between its WHERE and ORDER BY markers and reopens it.
    void Filtro(platform::db::Query& MTable);

    virtual void B_OK1Click();
    virtual void B_Cancela1Click();
    virtual void Q_CriterioAfterInsert();
    virtual void DBComboBox2Change();
    virtual void DBEdit1Click();
    virtual void DBEdit2Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void translateCaptions();
    std::string currentOperator() const;
    // The filtered SQL of the criteria over the unfiltered lines; empty criteria give no WHERE.
    std::vector<std::string> filteredLines(const platform::db::Query& MTable,
                                           std::vector<std::string> lines) const;
    bool queryAccepted(const std::vector<std::string>& lines);

    ToolStrip toolStrip_;
    std::vector<platform::db::Param> ParametersValues;
};
