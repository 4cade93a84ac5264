#include "platform/ui/KeyboardRules.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QWidget>

#include <memory>

namespace platform::ui {
namespace {

class KeyboardRules : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        // A popup menu matches its own items' shortcuts; any other popup (a drop-down list, a
        // calendar) keeps the key, which a window shortcut would otherwise take first.
        const QWidget* popup = QApplication::activePopupWidget();
        const auto* target = qobject_cast<QWidget*>(watched);
        if (!popup || qobject_cast<const QMenu*>(popup) || !target || target->window() != popup)
            return false;
        event->accept();
        return true;
    }
};

}  // namespace

void installKeyboardRules() {
    // Owned here, not by the application object: a host unloads the module, and with it this code,
    // before it destroys its application.
    static std::unique_ptr<KeyboardRules> rules;
    if (rules || !qApp)
        return;
    rules = std::make_unique<KeyboardRules>();
    qApp->installEventFilter(rules.get());
}

}  // namespace platform::ui
