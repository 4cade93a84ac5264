/*
 * Shows a progress box over a widget and takes a cancel request while the work runs. The work
 * calls report before each step, which updates the text and bar, shows the box if hidden and then
 * processes events; a click handled there sets a flag that the caller must poll through
 * cancelled(). finish hides the box and resets that flag.
 */
#include "platform/ui/WorkProgress.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Fonts.h"

namespace platform::ui {

WorkProgress::WorkProgress(QWidget* covered, const char* name) : QFrame(covered) {
    setObjectName(name);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, QColor(64, 64, 64));
    setPalette(colours);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(designFont("Verdana", 10, QFont::Bold));
    label_->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(true);
    cancel_ = new QPushButton("Cancelar", this);
    cancel_->setObjectName("B_Cancelar");
    // The click only records the request and interrupts nothing; the disabled button shows that it
    // was taken until finish() enables it again.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        cancel_->setEnabled(false);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    setFixedWidth(360);
    covered->installEventFilter(this);
    hide();
}

void WorkProgress::report(const QString& text, int done, int total) {
    label_->setText(text);
    // A range of 0 to 0 would turn the Qt bar into a busy indicator, so a total of 0 becomes 1.
    bar_->setRange(0, std::max(total, 1));
    bar_->setValue(done);
    if (!isVisible()) {
        adjustSize();
        centre();
        show();
        raise();
    }
    Application::instance().processMessages();
    if (DialogScript* script = Application::instance().script(); script && script->onProgress)
        script->onProgress(*this);
}

void WorkProgress::finish() {
    hide();
    cancelled_ = false;
    cancel_->setEnabled(true);
}

QString WorkProgress::text() const {
    return label_->text();
}

void WorkProgress::centre() {
    const QSize area = parentWidget()->size();
    // A box larger than the covered widget starts at its edge: 300 wide under 360 gives 0, not
    // -30.
    move(std::max(0, (area.width() - width()) / 2), std::max(0, (area.height() - height()) / 2));
}

bool WorkProgress::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        centre();
    // Returning false lets the covered widget handle its own resize.
    return false;
}

}  // namespace platform::ui
