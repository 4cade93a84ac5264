#include "platform/ui/Controls.h"

#include <QEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "platform/ui/Application.h"

namespace platform::ui {

SpeedButton::SpeedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
    : QToolButton(parent) {
    setObjectName(name);
    setText(caption);
    setToolTip(hint);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Tab reaches it, a click does not take the focus from the control being edited.
    setFocusPolicy(Qt::TabFocus);
    connectDispatched(this, &QToolButton::clicked, this, [this] { runClickHandler(); });
}

void SpeedButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = rect().adjusted(3, 3, -3, -3);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}

void SpeedButton::setGlyph(QStyle::StandardPixmap glyph) {
    setIcon(style()->standardIcon(glyph, nullptr, this));
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

// Called directly, this does not pass through the dispatcher: an exception from onClick reaches
// the caller. Only the connected clicked signal adds that protection.
void SpeedButton::runClickHandler() {
    if (onClick)
        onClick();
}

namespace {

// A child over the whole control that lets every mouse event through and paints only the frame.
class FocusMark : public QWidget {
  public:
    explicit FocusMark(QWidget& control) : QWidget(&control), control_(control) {
        setObjectName("FocusMark");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control.rect());
        control.installEventFilter(this);
        show();
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            setGeometry(control_.rect());
        else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        if (!control_.hasFocus())
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect frame;
        frame.initFrom(&control_);
        // Some styles draw the frame only after a Tab press; the mark shows however the focus came.
        frame.state |= QStyle::State_KeyboardFocusChange;
        frame.rect = rect().adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    }

  private:
    QWidget& control_;
};

}  // namespace

void markFocus(QWidget& control) {
    new FocusMark(control);  // owned by the control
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

namespace {

// Keeps an item hidden while its button is.
class VisibilityFollower : public QObject {
  public:
    VisibilityFollower(MenuItem& item, SpeedButton& button) : QObject(&item), item_(item) {
        button.installEventFilter(this);
        item.setVisible(button.isVisibleTo(button.parentWidget()));
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            item_.setVisible(event->type() == QEvent::ShowToParent);
        return false;
    }

  private:
    MenuItem& item_;
};

}  // namespace

void MenuItem::follow(SpeedButton& button) {
    onClick = [&button] { button.runClickHandler(); };
    new VisibilityFollower(*this, button);  // owned by the item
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
