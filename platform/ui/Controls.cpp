/*
 * Thin wrappers that give Qt widgets an object name and, for buttons and menu items, a replaceable
 * onClick handler. The constructors connect the Qt signal once; onClick is read when the signal
 * fires, so it can be assigned later, and an empty one does nothing. Qt's parent ownership frees
 * the objects.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Application.h"

namespace platform::ui {

SpeedButton::SpeedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
    : QToolButton(parent) {
    setObjectName(name);
    setText(caption);
    setToolTip(hint);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connectDispatched(this, &QToolButton::clicked, this, [this] { runClickHandler(); });
}

// Called directly, this does not pass through the dispatcher: an exception from onClick reaches
// the caller. Only the connected clicked signal adds that protection.
void SpeedButton::runClickHandler() {
    if (onClick)
        onClick();
}

MenuItem::MenuItem(QObject* parent, const char* name, const QString& caption, const QKeySequence& shortcut)
    : QAction(caption, parent) {
    setObjectName(name);
    setShortcut(shortcut);
    setShortcutContext(Qt::WindowShortcut);
    connectDispatched(this, &QAction::triggered, this, [this] {
        if (onClick)
            onClick();
    });
}

PopupMenu::PopupMenu(QWidget* parent, const char* name) : QMenu(parent) {
    setObjectName(name);
}

MenuItem& PopupMenu::addItem(const char* name, const QString& caption, const QKeySequence& shortcut) {
    auto* item = new MenuItem(this, name, caption, shortcut);  // owned by the menu
    // Creating the item with the menu as parent does not list it; this does.
    addAction(item);
    return *item;
}

void PopupMenu::addSeparatorItem(const char* name) {
    addSeparator()->setObjectName(name);
}

Panel::Panel(QWidget* parent, const char* name) : QFrame(parent) {
    setObjectName(name);
}

Bevel::Bevel(QWidget* parent, const char* name) : QFrame(parent) {
    setObjectName(name);
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
}

}  // namespace platform::ui
