#pragma once

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include <functional>
#include <stdexcept>
#include <string>

namespace platform::ui {

// A flat tool-strip button, caption under the glyph. Its click handler runs through the dispatcher.
// Tab reaches it and Space presses it; a dotted frame shows it has the focus.
class SpeedButton : public QToolButton {
  public:
    SpeedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});
    // Runs the click handler whatever the button's state, as code that clicks a button expects;
    // a user's click (or QAbstractButton::click) on a disabled button does nothing.
    void runClickHandler();
    // Shows the style's standard glyph beside the caption; the strip's height stays the same.
    void setGlyph(QStyle::StandardPixmap glyph);
    std::function<void()> onClick;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Draws the style's focus frame over a control while it has the focus, for controls whose style
// shows none there (a drop-down list that is not editable), so that a keyboard user sees where he is.
void markFocus(QWidget& control);

// An item of a popup menu; triggering it (menu, shortcut or code) runs its handler.
class MenuItem : public QAction {
  public:
    MenuItem(QObject* parent, const char* name, const QString& caption, const QKeySequence& shortcut = {});
    void click() { trigger(); }
    // The item of a button's command: it clicks the button whatever the button's state, and while
    // the button is hidden the item is too, so that its shortcut does nothing.
    void follow(SpeedButton& button);
    std::function<void()> onClick;
};

class PopupMenu : public QMenu {
  public:
    PopupMenu(QWidget* parent, const char* name);
    MenuItem& addItem(const char* name, const QString& caption, const QKeySequence& shortcut = {});
    void addSeparatorItem(const char* name);
};

// A panel of the window layout.
class Panel : public QFrame {
  public:
    Panel(QWidget* parent, const char* name);
};

// A line under the tool strip.
class Bevel : public QFrame {
  public:
    Bevel(QWidget* parent, const char* name);
};

// The child named `name` of the window, of that type, or null. The toolkit's controls declare no
// meta-object of their own, so the type is checked as C++ knows it.
template <class Control>
Control* findControl(const QObject& window, const char* name) {
    for (QObject* found : window.findChildren<QObject*>(name))
        if (auto* control = dynamic_cast<Control*>(found))
            return control;
    return nullptr;
}

// The same, where a description naming none is a fault.
template <class Control>
Control& child(const QObject& window, const char* name) {
    auto* control = findControl<Control>(window, name);
    if (!control)
        throw std::logic_error(std::string("The window has no control ") + name);
    return *control;
}

}  // namespace platform::ui
