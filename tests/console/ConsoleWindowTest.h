#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <string>
#include <vector>

#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalhe.h"
#include "frame/U_Datamodule_Library.h"
#include "module/Exports.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "tests/testkit/ModuleTest.h"

// The console of the module synchronised with a fresh copy of the demo plant's database, as one of
// its users.
class ConsoleWindowTest : public testkit::ModuleTest {
  protected:
    explicit ConsoleWindowTest(const std::string& user = testkit::kApiAdministrator) : ModuleTest(user) {}

    void selectResource(int id) {
        ASSERT_TRUE(F_ConsoleIntegracao->MainTable.locate("ID_INTEGRACAO_RECURSO", {id}));
    }
    // The resources listed, as "id" in list order.
    static std::vector<std::string> listedResources() {
        return columnValues(F_ConsoleIntegracao->MainTable, "ID_INTEGRACAO_RECURSO");
    }

    static void type(platform::ui::DBEdit* edit, const std::string& text) {
        edit->setFocus();
        edit->setText(QString::fromStdString(text));
        emit edit->textEdited(edit->text());
    }
    // Runs the editor that the command opens through the script, then the command's own steps.
    void withEditor(const std::function<void(TF_ConsoleIntegracaoDetalhe&)>& user) {
        script.onModal = [user](platform::ui::Form& window) {
            ASSERT_EQ(&window, F_ConsoleIntegracaoDetalhe);
            user(*F_ConsoleIntegracaoDetalhe);
            if (window.isShowingModal())
                window.closeForm();
        };
    }

    std::string resource(int id, const std::string& columns) {
        return asOwner(
            "select " + columns +
            " from kravo_mat.integracao_recurso where id_integracao_recurso = " + std::to_string(id));
    }
    std::string job(int number, const std::string& columns) {
        return asOwner("select " + columns + " from dba_jobs where job = " + std::to_string(number));
    }
};
