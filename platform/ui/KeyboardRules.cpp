#include "platform/ui/KeyboardRules.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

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
    static QPointer<KeyboardRules> rules;
    if (rules || !qApp)
        return;
    rules = new KeyboardRules(qApp);  // owned by the application
    qApp->installEventFilter(rules);
}

}  // namespace platform::ui
