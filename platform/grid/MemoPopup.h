#pragma once

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

namespace platform::ui {

// The text of a memo cell in a pop-up under the cell, read-only; with an open action, an "Abrir"
// button under the text runs it.
class MemoPopup : public QFrame {
  public:
    explicit MemoPopup(QWidget* parent);
    void showText(const QString& text, const QRect& cellOnScreen, std::function<void()> openAction = nullptr);
    QString text() const { return editor_->toPlainText(); }
    QPushButton* openButton() const { return open_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPlainTextEdit* editor_;
    QPushButton* open_;
    std::function<void()> openAction_;
};

// The button at the right of a memo cell that opens its pop-up.
QRect popupButtonRect(const QRect& cell);
void drawPopupButton(QPainter* painter, const QRect& button, const QPalette& palette);

}  // namespace platform::ui
