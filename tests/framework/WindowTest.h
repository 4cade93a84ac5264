/*
 * Provides the windows and the fixture that the window tests share. A browse window reads the
 * companies through one query and writes them back with its own update, insert and delete
 * statements, and an editor window binds its fields to the data source of such a browse window, so
 * both work on the same current row. The fixture adds a way to take rights from the session user;
 * it writes to the database, so it has to be called before the action that is to notice it.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>

#include "frame/U_Datamodule_Library.h"
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "module/Exports.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "tests/testkit/ModuleTest.h"

// A browse window over the companies of the reference database, as a module window derives it.
class CompaniesWindow : public TF_EntryGrid5 {
  public:
    CompaniesWindow() {
        setObjectName("F_Empresas");
        setWindowTitle("Empresas");
        // Ordered by the key, so the position of a row, and which row follows a deleted one, is
        // predictable.
        MainTable.sql().setText(
            "select codigo_empresa, razao_social, nome_fantasia, uf\n  from kravo_fis.empresa\n"
            "/* Clausula WHERE */\n/* Clausula ORDER BY */\norder by codigo_empresa");
        // The row is found by the key it had before the edit, under the OLD_ prefix, and the code
        // itself is not among the columns written.
        UPD_MainTable.modifySql().add(
            "update kravo_fis.empresa set razao_social = :razao_social, nome_fantasia = :nome_fantasia, uf = "
            ":uf"
            " where codigo_empresa = :OLD_codigo_empresa");
        UPD_MainTable.insertSql().add(
            "insert into kravo_fis.empresa (codigo_empresa, razao_social, nome_fantasia, uf)"
            " values (:codigo_empresa, :razao_social, :nome_fantasia, :uf)");
        UPD_MainTable.deleteSql().add(
            "delete from kravo_fis.empresa where codigo_empresa = :OLD_codigo_empresa");

        Grid = new platform::ui::DataGrid(clientArea(), "DBGrid1");
        for (const char* field : {"codigo_empresa", "razao_social", "nome_fantasia", "uf"})
            Grid->addColumn({field, field, QString(field).toUpper(), 110});
        // Both grids hang on the same data source and therefore follow the same current row.
        Grid->setDataSource(&DS_MainTable);
        // The grid only reports the click; the handler inherited by the window does the work and
        // needs to know which grid it came from.
        Grid->onTitleClick = [this](platform::ui::GridColumn& column) { CliqueTitulo(*Grid, column); };
        cxGridTV = new platform::ui::GridTableView(clientArea(), "cxGrid1DBTableView1");
        // Column names are the view's name plus the field, such as
        // cxGrid1DBTableView1codigo_empresa.
        for (const char* field : {"codigo_empresa", "razao_social"})
            cxGridTV->addColumn({std::string("cxGrid1DBTableView1") + field, field, field, 110});
        cxGridTV->setDataSource(&DS_MainTable);
        cxGridTV->onColumnHeaderClick = [this](platform::ui::GridColumn& column) {
            CliqueTituloCxGrid(*cxGridTV, column);
        };
        // The two line edits are only created and laid out here; a test that wants them to act has
        // to connect them.
        searchEdit = new QLineEdit(clientArea());
        stateFilterEdit = new QLineEdit(clientArea());
        auto* layout = new QVBoxLayout(clientArea());
        layout->addWidget(Grid);
        layout->addWidget(cxGridTV);
        layout->addWidget(searchEdit);
        layout->addWidget(stateFilterEdit);
        resize(640, 420);
    }
    QLineEdit *searchEdit, *stateFilterEdit;
};

// The record editor of a company, on the browse window's data source.
class CompanyEditor : public TF_DetailGrid5 {
  public:
    // Keeps the address of the source in its controls, so the source has to outlive the editor.
    explicit CompanyEditor(platform::db::DataSource& source) {
        setObjectName("F_EmpresaDetalhe");
        setWindowTitle("Empresa");
        codeEdit = new platform::ui::DBEdit(clientArea(), "DBE_Codigo");
        nameEdit = new platform::ui::DBEdit(clientArea(), "DBE_Razao");
        stateEdit = new platform::ui::DBEdit(clientArea(), "DBE_Uf");
        codeEdit->bind(&source, "codigo_empresa");
        nameEdit->bind(&source, "razao_social");
        stateEdit->bind(&source, "uf");
        grid = new platform::ui::DataGrid(clientArea(), "DBGrid1");
        grid->addColumn({"codigo_empresa", "codigo_empresa", "Código", 50});
        grid->addColumn({"uf", "uf", "UF", 40});
        grid->setDataSource(&source);
        auto* layout = new QVBoxLayout(clientArea());
        for (QWidget* w : std::initializer_list<QWidget*>{codeEdit, nameEdit, stateEdit, grid})
            layout->addWidget(w);
        // The field that has the focus when the editor opens and when it goes on to another new
        // row.
        designedActiveControl = codeEdit;
    }
    platform::ui::DBEdit *codeEdit, *nameEdit, *stateEdit;
    platform::ui::DataGrid* grid;
};

// The module loaded and synchronised with a fresh database, as its windows' tests need it.
class WindowTest : public testkit::ModuleTest {
  protected:
    // Each flag set to 1 takes a right away: restrict(0, 1, 0) forbids updating only. It adds a
    // row and replaces none.
    void restrict(int noInsert, int noUpdate, int noDelete) {
        testkit::exec(host.get(), "insert into kravo.usuario_restricao values (session_user, " +
                                      std::to_string(noInsert) + ", " + std::to_string(noUpdate) + ", " +
                                      std::to_string(noDelete) + ")");
    }
};
