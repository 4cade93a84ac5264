#pragma once

#include "framework/C_Global_Form5.h"

// A simple window with a close button: Esc closes it, Enter moves the focus on.
class TF_Single_Form5 : public TF_Global_Form5 {
  public:
    TF_Single_Form5();

    platform::ui::SpeedButton* B_Sair;
    platform::ui::PopupMenu* PopupMenu3;
    platform::ui::MenuItem* Sair1;

    virtual void FormCreate();
    virtual void FormShow() {}
    virtual void FormDestroy() {}
    virtual void FormKeyPress(char& key);
    virtual void B_SairClick();
    virtual void Sair1Click();

  protected:
    void onCreate() override { FormCreate(); }
    void onShow() override { FormShow(); }
    void onDestroy() override { FormDestroy(); }
    void onKeyPress(char& key) override { FormKeyPress(key); }
};
