/*
 * Builds a plain window around one close button. The button and the Esc menu entry share one way
 * out: Sair1Click runs the button's handler, which ends in closeForm, so a change to
 * B_Sair->onClick changes what Esc does too.
 */
#include "framework/C_Form5.h"

#include "platform/ui/Application.h"

using namespace platform::ui;

TF_Single_Form5::TF_Single_Form5() {
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setKeyPreview(true);
    B_Sair = new SpeedButton(toolStrip_.ToolBar1, "B_Sair", "&Sair", "Fechar a tela");
    B_Sair->setGlyph(QStyle::SP_DialogCloseButton);
    toolStrip_.add(B_Sair);
    B_Sair->onClick = [this] { B_SairClick(); };
    PopupMenu3 = new PopupMenu(this, "PopupMenu3");
    Sair1 = &PopupMenu3->addItem("Sair1", "&Sair", QKeySequence(Qt::Key_Escape));
    Sair1->onClick = [this] { Sair1Click(); };
    setPopupMenu(PopupMenu3);
}

void TF_Single_Form5::FormCreate() {
    Application::instance().processMessages();
}

void TF_Single_Form5::FormKeyPress(char& key) {
    // Both flags are on, so multi-line editors and table views keep Enter.
    enterKeyRule(*this, key, true, true);
}

void TF_Single_Form5::B_SairClick() {
    closeForm();
}

void TF_Single_Form5::Sair1Click() {
    B_Sair->runClickHandler();
}
