#include "platform/ui/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>

#include <stdexcept>

#include "platform/scope/ScopeExit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/KeyboardRules.h"
#include "platform/ui/PlainText.h"

namespace platform::ui {
namespace {

constexpr double kRestoredShare = 0.8;

}  // namespace

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window) {
    showToolTipsAsPlainText();
    installKeyboardRules();
}

Form::~Form() {
    if (keyPreview_)
        qApp->removeEventFilter(this);
    if (loop_)
        loop_->quit();
}

ModalResult Form::showModal() {
    if (loopRunning_)
        throw std::logic_error("window " + objectName().toStdString() + " is already shown modally");
    modalResult_ = ModalResult::None;
    loopRunning_ = true;
    const platform::ScopeExit endsModal{[this] { endModal(); }};
    onShow();
    // A window may decide its result while it is being shown; then it never appears.
    if (loopRunning_) {
        setWindowModality(Qt::ApplicationModal);
        showActive();
        onActivate();
    }
    if (loopRunning_)
        runModalLoop();
    return modalResult_;
}

void Form::runModalLoop() {
    if (DialogScript* script = Application::instance().script()) {
        script->modalShown(*this);
        if (loopRunning_)
            throw std::logic_error("the test left window " + objectName().toStdString() + " open");
        return;
    }
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

void Form::endModal() {
    loopRunning_ = false;
    hide();
    setWindowModality(Qt::NonModal);
}

void Form::showModeless() {
    onShow();
    showActive();
    onActivate();
}

void Form::setMaximized() {
    const QScreen* display = screen();
    if (!display) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    const QRect area = display->availableGeometry();
    if (!(windowState() & Qt::WindowMaximized)) {
        // The geometry at the moment of maximizing is the one restoring returns to.
        QRect restored(QPoint(), area.size() * kRestoredShare);
        restored.moveCenter(area.center());
        setGeometry(restored);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    // A window manager maximizes a window that asks for it; without one the window's own geometry is
    // what the display shows, so a hidden window takes the whole area before it appears.
    if (!isVisible())
        setGeometry(area);
}

void Form::showActive() {
    if (centredOnScreen_ && !shownBefore_) {
        if (const QScreen* display = screen())
            move(display->availableGeometry().center() - rect().center());
    }
    shownBefore_ = true;
    show();
    raise();
    activateWindow();
    // A scripted user acts at once; let the window system make the window active first, so that
    // focus changes behave as for a real user.
    if (Application::instance().script())
        QApplication::processEvents();
}

bool Form::runCloseHandlers(CloseAction& action) {
    bool canClose = true;
    onCloseQuery(canClose);
    if (!canClose)
        return false;
    action = CloseAction::Hide;
    onClose(action);
    return action != CloseAction::None;
}

void Form::setModalResult(ModalResult result) {
    modalResult_ = result;
    if (!loopRunning_ || result == ModalResult::None)
        return;
    CloseAction action = CloseAction::Hide;
    bool closes = false;
    try {
        closes = runCloseHandlers(action);
    } catch (...) {
        modalResult_ = ModalResult::None;  // a failing close handler keeps the window open
        throw;
    }
    if (!closes) {
        modalResult_ = ModalResult::None;
        return;
    }
    loopRunning_ = false;
    if (loop_)
        loop_->quit();
}

void Form::closeForm() {
    if (loopRunning_) {
        setModalResult(ModalResult::Cancel);
        return;
    }
    CloseAction action = CloseAction::Hide;
    if (!runCloseHandlers(action))
        return;
    if (action == CloseAction::Minimize) {
        showMinimized();
        return;
    }
    hide();
    if (action == CloseAction::Free) {
        if (Application::instance().owns(this))
            Application::instance().destroyForm(this);
        else
            deleteLater();
    }
}

void Form::closeEvent(QCloseEvent* event) {
    // The window system asks; our close rules decide.
    event->ignore();
    Application::instance().dispatch([this] { closeForm(); });
}

void Form::setKeyPreview(bool on) {
    if (on == keyPreview_)
        return;
    keyPreview_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool Form::handleKey(QKeyEvent* event) {
    char key = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = '\r';
    else if (event->key() == Qt::Key_Escape)
        key = 27;
    else if (event->text().size() == 1 && event->text()[0].unicode() < 128)
        key = static_cast<char>(event->text()[0].unicode());
    if (!key)
        return false;
    Application::instance().dispatch([&] { onKeyPress(key); });
    return key == 0;
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)) || !widget->isVisible())
        return false;
    return handleKey(static_cast<QKeyEvent*>(event));
}

void Form::keyPressEvent(QKeyEvent* event) {
    // With key preview the filter has seen the key already.
    if (keyPreview_ || !handleKey(event))
        QWidget::keyPressEvent(event);
}

void Form::selectNext() {
    focusNextChild();
}

QWidget* Form::activeControl() const {
    QWidget* focused = focusWidget();
    return focused && focused != this ? focused : nullptr;
}

void Form::setActiveControl(QWidget* control) {
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* focused = activeControl();
    if (!focused)
        return;
    const bool windowFocus = focused->hasFocus();
    focused->clearFocus();
    // In a window the window system has not activated, the control never had the real focus; it
    // still must hear that it lost it, as data-aware controls write their text then.
    if (!windowFocus) {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(focused, &out);
    }
}

void Form::setPopupMenu(PopupMenu* menu) {
    if (popupMenu_)
        removeAction(popupMenu_->menuAction());
    popupMenu_ = menu;
    if (!menu)
        return;
    // The items' shortcuts work anywhere in the window.
    addActions(menu->actions());
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& pos) { menu->popup(mapToGlobal(pos)); });
}

}  // namespace platform::ui
