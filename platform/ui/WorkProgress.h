#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform::ui {

// The progress of long work, centred over the widget it covers: a line of text, a bar and
// "Cancelar", which asks the work to stop once the step that is running has ended.
class WorkProgress : public QFrame {
  public:
    WorkProgress(QWidget* covered, const char* name);

    // Before each step: shows the text and the steps done, then lets the window repaint and take the
    // user's click on "Cancelar".
    void report(const QString& text, int done, int total);
    bool cancelled() const { return cancelled_; }
    // Hides it and forgets a cancellation, ready for the next work.
    void finish();

    QString text() const;
    QProgressBar* bar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void centre();

    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool cancelled_ = false;
};

}  // namespace platform::ui
