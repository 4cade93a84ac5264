#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include <functional>

#include "platform/jsonview/ViewTexts.h"

namespace platform::jsonview {

// The find bar of a document view: text, match case, whole word, the count of matches and the
// buttons to move between them. Esc in its text closes the bar, not the window.
class FindBar : public QWidget {
  public:
    explicit FindBar(QWidget* parent);

    QLineEdit* textBox() const { return text_; }
    QCheckBox* matchCaseBox() const { return matchCase_; }
    QCheckBox* wholeWordBox() const { return wholeWord_; }
    QLabel* countLabel() const { return count_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }

    // Shows the bar with its text selected, ready for typing.
    void open();
    // current is 1-based, 0 when none is current.
    void showCount(int current, int total);
    void setTexts(const ViewTexts& texts);

    std::function<void()> onCriteriaChanged, onNext, onPrevious, onClose;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void run(const std::function<void()>& handler) const;

    ViewTexts texts_;
    QLabel* label_;
    QLineEdit* text_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QLabel* count_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* close_;
    int current_ = 0, total_ = 0;
};

}  // namespace platform::jsonview
