/*
 * Shows a long cell text in a frame that pops up beneath its cell, and paints the arrow button for
 * such cells. The constructor builds the child widgets once; showText then refills, sizes, places
 * and shows them, so one pop-up can serve many cells. The action given to the latest showText is
 * the one the button runs, and its presence decides whether that button is visible.
 */
#include "platform/grid/MemoPopup.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/Application.h"

namespace platform::ui {
namespace {

constexpr int kPopupButtonWidth = 15;

}  // namespace

MemoPopup::MemoPopup(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setObjectName("MemoPopup");
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName("MemoPopupText");
    editor_->setReadOnly(true);
    layout->addWidget(editor_);
    open_ = new QPushButton("Abrir", this);
    open_->setObjectName("MemoPopupOpen");
    open_->setToolTip("Abre o documento inteiro");
    layout->addWidget(open_, 0, Qt::AlignRight);
    connectDispatched(open_, &QPushButton::clicked, this, [this] {
        // Closed first, so that the pop-up no longer covers the screen while the action runs.
        close();
        if (openAction_)
            openAction_();
    });
}

void MemoPopup::showText(const QString& text, const QRect& cellOnScreen, std::function<void()> openAction) {
    editor_->setPlainText(text);
    openAction_ = std::move(openAction);
    open_->setVisible(static_cast<bool>(openAction_));
    resize(std::max(cellOnScreen.width(), 320), openAction_ ? 190 : 160);
    move(cellOnScreen.bottomLeft() + QPoint(0, 1));
    show();
    editor_->setFocus(Qt::PopupFocusReason);
}

void MemoPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QFrame::keyPressEvent(event);
}

QRect popupButtonRect(const QRect& cell) {
    // QRect::right() is left + width - 1: in a cell at x 0, 100 wide, the button starts at 99 - 15
    // + 1 = 85 and covers 85 to 98, leaving one pixel free at the right, top and bottom.
    return {cell.right() - kPopupButtonWidth + 1, cell.top() + 1, kPopupButtonWidth - 1, cell.height() - 2};
}

void drawPopupButton(QPainter* painter, const QRect& button, const QPalette& palette) {
    painter->save();
    painter->fillRect(button, palette.color(QPalette::Button));
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawRect(button.adjusted(0, 0, -1, -1));
    const QPoint c = button.center();
    const QPoint arrow[] = {{c.x() - 3, c.y() - 1}, {c.x() + 3, c.y() - 1}, {c.x(), c.y() + 2}};
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawPolygon(arrow, 3);
    painter->restore();
}

}  // namespace platform::ui
