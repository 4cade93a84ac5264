#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "console/U_ConsoleIntegracao.h"
#include "console/U_ConsoleIntegracaoDetalhe.h"
#include "frame/U_Datamodule_Library.h"
#include "module/Exports.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "tests/testkit/DatabaseTest.h"

// The module in this test process, synchronised with a fresh copy of the demo plant's database as
// one of its users; message boxes and modal windows are scripted.
class ConsoleWindowTest : public testkit::DatabaseTest {
  protected:
    explicit ConsoleWindowTest(const std::string& user = "kravo_admin") : DatabaseTest(user) {
        DBSync(0, host.get(), 0);
        platform::ui::Application::instance().setExceptionHook(
            [this](const std::exception& e) { errors.push_back(e.what()); });
    }
    ~ConsoleWindowTest() override {
        if (F_ConsoleIntegracao)
            platform::ui::Application::instance().destroyForm(F_ConsoleIntegracao);
        platform::ui::Application::instance().setExceptionHook(nullptr);
        DataModule_Library->Database1.close();
    }

    // The console as the host opens it without waiting for it.
    TF_ConsoleIntegracao& openConsole() {
        Ex_F_ConsoleIntegracao(0, 0);
        return *F_ConsoleIntegracao;
    }
    void selectResource(int id) {
        ASSERT_TRUE(F_ConsoleIntegracao->MainTable.locate("ID_INTEGRACAO_RECURSO", {id}));
    }
    // The resources listed, as "id" in list order.
    std::vector<std::string> listedResources() {
        std::vector<std::string> ids;
        platform::db::Query& q = F_ConsoleIntegracao->MainTable;
        const int field = q.fieldByName("ID_INTEGRACAO_RECURSO").index();
        for (int row = 0; row < q.recordCount(); ++row)
            ids.push_back(q.rowValue(row, field).toString());
        return ids;
    }

    // A click of the user: through the dispatcher, and nothing when the button is disabled.
    static void userClick(platform::ui::SpeedButton* button) { button->QToolButton::click(); }
    // A click made by code (a menu item, a shortcut): runs the handler whatever the button's state.
    static void codeClick(platform::ui::SpeedButton* button) {
        platform::ui::Application::instance().dispatch([button] { button->runClickHandler(); });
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

    // A value as committed, seen from another session.
    std::string committed(const std::string& sql) { return asOwner(sql); }
    // A change made and committed by another session.
    void elsewhere(const std::string& sql) { execAsOwner(sql); }
    std::string resource(int id, const std::string& columns) {
        return committed(
            "select " + columns +
            " from kravo_mat.integracao_recurso where id_integracao_recurso = " + std::to_string(id));
    }
    std::string job(int number, const std::string& columns) {
        return committed("select " + columns + " from dba_jobs where job = " + std::to_string(number));
    }
    static void screenshot(QWidget& window, const QString& name) {
        QCoreApplication::sendPostedEvents();  // pending layouts, as the user's screen has them
        QDir().mkpath(SCREENSHOT_DIR);
        window.grab().save(QDir(SCREENSHOT_DIR).filePath(name + ".png"));
    }

    platform::ui::DialogScript script;
    std::vector<std::string> errors;
};
