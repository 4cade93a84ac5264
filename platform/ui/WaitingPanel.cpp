/*
 * Shows a short text in a panel that is a child of the widget it covers. The panel measures its
 * text whenever it is centred, and it watches the parent's events so that a resize centres it
 * again, even while hidden.
 */
#include "platform/ui/WaitingPanel.h"

#include <QEvent>

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"

namespace platform::ui {

WaitingPanel::WaitingPanel(QWidget* covered, const char* name, const QString& text) : QLabel(text, covered) {
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, QColor(128, 128, 128));
    setPalette(colours);
    setFont(designFont("Verdana", 12, QFont::Bold));
    covered->installEventFilter(this);
    hide();
}

void WaitingPanel::showWhileWorking() {
    centre();
    show();
    raise();
    Application::instance().processMessages();
}

void WaitingPanel::centre() {
    // Sized on its text each time, which a language switch may have changed.
    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
    resize(textSize.width() + 48, textSize.height() + 32);
    const QSize area = parentWidget()->size();
    // An area 300 wide and a panel 200 wide give x = 50; a panel larger than the area is held at
    // 0.
    move(std::max(0, (area.width() - width()) / 2), std::max(0, (area.height() - height()) / 2));
}

bool WaitingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        centre();
    // False passes the event on, so the covered widget still handles its own resize.
    return false;
}

}  // namespace platform::ui
