// The toolkit's keyboard rules, as a user who works without the mouse meets them.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

using namespace platform::ui;

namespace {

// A window closed by Esc through a menu item, with a drop-down list.
class EscWindow : public Form {
  public:
    // The Esc item and the window's key preview are both armed, so a test can tell which of them
    // met a key: exits counts the item's clicks and escKeys counts previews of Esc.
    EscWindow() {
        setObjectName("F_Teste");
        setKeyPreview(true);
        menu = new PopupMenu(this, "PopupMenu1");
        MenuItem& item = menu->addItem("Sair1", "&Sair", QKeySequence(Qt::Key_Escape));
        item.onClick = [this] { ++exits; };
        setPopupMenu(menu);
        list = new QComboBox(this);
        list->addItems({"Hoje", "Ontem", "Semana"});
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(list);
    }
    PopupMenu* menu;
    QComboBox* list;
    int exits = 0;
    int escKeys = 0;

  protected:
    // Counts Esc, character 27, and leaves key as it is, so the preview observes the key without
    // swallowing it.
    void onKeyPress(char& key) override {
        if (key == 27)
            ++escKeys;
    }
};

}  // namespace

TEST(Keyboard, EscOnAnOpenListClosesOnlyTheList) {
    EscWindow window;
    window.showModeless();
    QApplication::processEvents();
    window.list->setFocus();
    window.list->showPopup();
    QApplication::processEvents();
    ASSERT_TRUE(window.list->view()->isVisible());
    // Sent to whichever widget holds the focus, as a real key press would be. An open list has its
    // own view for that, so naming the combo box here would go round the popup.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(window.list->view()->isVisible());
    EXPECT_EQ(window.exits, 0) << "the window's Esc item must not run";
    EXPECT_EQ(window.escKeys, 0) << "nor its key preview see the key";
    EXPECT_TRUE(window.isVisible());

    // The same key with the list closed takes exits from 0 to 1, which proves that the item's
    // shortcut works and that the open list had held it back.
    QTest::keyClick(window.list, Qt::Key_Escape);
    EXPECT_EQ(window.exits, 1) << "with the list closed Esc is the window's again";
}

TEST(Keyboard, AHiddenButtonsShortcutDoesNotRunItsCommand) {
    Form window;
    auto* button = new SpeedButton(&window, "B_Filtro", "&Filtro");
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    auto* menu = new PopupMenu(&window, "PopupMenu1");
    MenuItem& item = menu->addItem("Filtro1", "&Filtro", QKeySequence(Qt::CTRL | Qt::Key_F));
    // The item gets no handler of its own. Following the button is what makes the shortcut count
    // in clicks and what hides the item along with the button.
    item.follow(*button);
    window.setPopupMenu(menu);
    window.showModeless();
    QApplication::processEvents();

    button->setVisible(false);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(item.isVisible()) << "nor is it offered in the menu";

    // Shown but disabled, the button still lets its item run, so the count goes from 0 to 1: being
    // visible decides whether the shortcut works, being enabled does not.
    button->setVisible(true);
    button->setEnabled(false);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1) << "a shown button's item clicks it whatever its state";
}
