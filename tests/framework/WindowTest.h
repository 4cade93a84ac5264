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
class TF_Empresas : public TF_EntryGrid5 {
  public:
    TF_Empresas() {
        setObjectName("F_Empresas");
        setWindowTitle("Empresas");
        MainTable.sql().setText(
            "select codigo_empresa, razao_social, nome_fantasia, uf\n  from kravo_fis.empresa\n"
            "/* Clausula WHERE */\n/* Clausula ORDER BY */\norder by codigo_empresa");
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
        Grid->setDataSource(&DS_MainTable);
        Grid->onTitleClick = [this](platform::ui::GridColumn& column) { CliqueTitulo(*Grid, column); };
        cxGridTV = new platform::ui::GridTableView(clientArea(), "cxGrid1DBTableView1");
        for (const char* field : {"codigo_empresa", "razao_social"})
            cxGridTV->addColumn({std::string("cxGrid1DBTableView1") + field, field, field, 110});
        cxGridTV->setDataSource(&DS_MainTable);
        cxGridTV->onColumnHeaderClick = [this](platform::ui::GridColumn& column) {
            CliqueTituloCxGrid(*cxGridTV, column);
        };
        EDT_Busca = new QLineEdit(clientArea());
        EDT_Uf = new QLineEdit(clientArea());
        auto* layout = new QVBoxLayout(clientArea());
        layout->addWidget(Grid);
        layout->addWidget(cxGridTV);
        layout->addWidget(EDT_Busca);
        layout->addWidget(EDT_Uf);
        resize(640, 420);
    }
    QLineEdit *EDT_Busca, *EDT_Uf;
};

// The record editor of a company, on the browse window's data source.
class TF_EmpresaDetalhe : public TF_DetailGrid5 {
  public:
    explicit TF_EmpresaDetalhe(platform::db::DataSource& source) {
        setObjectName("F_EmpresaDetalhe");
        setWindowTitle("Empresa");
        DBE_Codigo = new platform::ui::DBEdit(clientArea(), "DBE_Codigo");
        DBE_Razao = new platform::ui::DBEdit(clientArea(), "DBE_Razao");
        DBE_Uf = new platform::ui::DBEdit(clientArea(), "DBE_Uf");
        DBE_Codigo->bind(&source, "codigo_empresa");
        DBE_Razao->bind(&source, "razao_social");
        DBE_Uf->bind(&source, "uf");
        DBGrid1 = new platform::ui::DataGrid(clientArea(), "DBGrid1");
        DBGrid1->addColumn({"codigo_empresa", "codigo_empresa", "Código", 50});
        DBGrid1->addColumn({"uf", "uf", "UF", 40});
        DBGrid1->setDataSource(&source);
        auto* layout = new QVBoxLayout(clientArea());
        for (QWidget* w : std::initializer_list<QWidget*>{DBE_Codigo, DBE_Razao, DBE_Uf, DBGrid1})
            layout->addWidget(w);
        designedActiveControl = DBE_Codigo;
    }
    platform::ui::DBEdit *DBE_Codigo, *DBE_Razao, *DBE_Uf;
    platform::ui::DataGrid* DBGrid1;
};

// The module loaded and synchronised with a fresh database, as its windows' tests need it.
class WindowTest : public testkit::ModuleTest {
  protected:
    void restrict(int noInsert, int noUpdate, int noDelete) {
        testkit::exec(host.get(), "insert into kravo.usuario_restricao values (session_user, " +
                                      std::to_string(noInsert) + ", " + std::to_string(noUpdate) + ", " +
                                      std::to_string(noDelete) + ")");
    }
};
