#pragma once

#include <QWidget>

#include <string>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Fonts.h"

class QEventLoop;

namespace platform::ui {

class PopupMenu;

enum class CloseAction { None, Hide, Free, Minimize };

// A window of the module. Its events reach the virtual handlers below; the module's base windows
// map them to their own handler names, which derived windows override.
class Form : public QWidget {
  public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Shows the window and returns when it closes; the show and activate handlers run first, and an
    // exception from them reaches the caller.
    ModalResult showModal();
    void showModeless();
    // Asks the close-query handler, then the close handler decides what happens (hide by default).
    void closeForm();
    bool isShowingModal() const { return loopRunning_; }

    ModalResult modalResult() const { return modalResult_; }
    // A result other than None closes a window shown modally.
    void setModalResult(ModalResult result);

    // Maximized on the screen's available area, also where no window manager maximizes windows;
    // restored, it takes most of the screen, centred.
    void setMaximized();
    // Placed in the middle of the screen when first shown, whatever size a derived window gave it.
    void setCentredOnScreen(bool centred) { centredOnScreen_ = centred; }
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on);
    // Moves the focus to the next control in tab order.
    void selectNext();
    QWidget* activeControl() const;
    void setActiveControl(QWidget* control);  // nullptr: no control has the focus
    void setPopupMenu(PopupMenu* menu);
    PopupMenu* popupMenu() const { return popupMenu_; }

  protected:
    friend class Application;
    virtual void onCreate() {}
    virtual void onShow() {}
    virtual void onActivate() {}
    virtual void onCloseQuery(bool& canClose) { (void)canClose; }
    virtual void onClose(CloseAction& action) { (void)action; }
    virtual void onDestroy() {}
    // Only keys that carry a character: '\r' for Enter, 27 for Esc. Setting key to 0 consumes it.
    virtual void onKeyPress(char& key) { (void)key; }

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool runCloseHandlers(CloseAction& action);
    void showActive();
    void runModalLoop();
    void endModal();
    bool handleKey(QKeyEvent* event);

    ModalResult modalResult_ = ModalResult::None;
    bool loopRunning_ = false;
    QEventLoop* loop_ = nullptr;
    bool keyPreview_ = false;
    bool centredOnScreen_ = false;
    bool shownBefore_ = false;
    PopupMenu* popupMenu_ = nullptr;
};

}  // namespace platform::ui
