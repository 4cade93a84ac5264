#pragma once

#include <QTest>

#include "tests/framework/WindowTest.h"

// The search dialogs over the API catalogue, with the test's session user as administrator of every API.
class SearchDialogTest : public WindowTest {
  protected:
    SearchDialogTest() {
        testkit::exec(host.get(),
                      "insert into kravo_mat.integracao_usuario select id_integracao_api, session_user, 1 "
                      "from kravo_mat.integracao_api");
    }
    // The API query of the resource editor.
    static constexpr const char* kApiSearch =
        " SELECT a.id_integracao_api \"Código\", a.nome \"API\"    FROM kravo_mat.integracao_api a,"
        "          kravo_mat.Integracao_Usuario u               where a.Id_Integracao_Api = "
        "u.Id_Integracao_api      and u.admin = 1    and u.Username = user";

    // Clicks as the user does: through the dispatcher, doing nothing when the button is disabled.
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // A key as the user types it, shortcuts included. The offscreen platform does not activate a window
    // shown again, as a window system does.
    static void press(QWidget* target, Qt::Key key) {
        QApplication::setActiveWindow(target->window());
        target->setFocus();
        QTest::keyClick(target, key);
    }
    static std::vector<std::string> comboItems(const QComboBox& combo) {
        std::vector<std::string> items;
        for (int i = 0; i < combo.count(); ++i)
            items.push_back(combo.itemText(i).toStdString());
        return items;
    }
};
