/*
 * Builds the search strip and turns its widget signals into four callbacks; the searching itself
 * is done by whoever assigns them. That owner reads the criteria from the text box and check
 * boxes, searches, and reports back through showCount. The last reported numbers are kept, so that
 * setTexts can write the count label again when the texts change.
 */
#include "platform/jsonview/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace platform::jsonview {

namespace {

QToolButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
    setObjectName("FindBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    text_ = new QLineEdit(this);
    text_->setObjectName("FindText");
    text_->setClearButtonEnabled(true);
    text_->setMinimumWidth(220);
    text_->installEventFilter(this);
    matchCase_ = new QCheckBox(this);
    matchCase_->setObjectName("FindMatchCase");
    wholeWord_ = new QCheckBox(this);
    wholeWord_->setObjectName("FindWholeWord");
    previous_ = button(this, "FindPrevious", "\u25B2");
    next_ = button(this, "FindNext", "\u25BC");
    close_ = button(this, "FindClose", "\u2715");
    count_ = new QLabel(this);
    count_->setObjectName("FindCount");
    count_->setMinimumWidth(120);
    label_ = new QLabel(this);
    layout->addWidget(label_);
    layout->addWidget(text_);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    layout->addWidget(count_);
    layout->addWidget(matchCase_);
    layout->addWidget(wholeWord_);
    layout->addStretch();
    layout->addWidget(close_);

    connect(text_, &QLineEdit::textChanged, this, [this] { run(onCriteriaChanged); });
    connect(matchCase_, &QCheckBox::toggled, this, [this] { run(onCriteriaChanged); });
    connect(wholeWord_, &QCheckBox::toggled, this, [this] { run(onCriteriaChanged); });
    connect(previous_, &QToolButton::clicked, this, [this] { run(onPrevious); });
    connect(next_, &QToolButton::clicked, this, [this] { run(onNext); });
    connect(close_, &QToolButton::clicked, this, [this] { run(onClose); });
    // Comes after all widgets exist, since setTexts writes to the label, boxes and buttons and,
    // through showCount, to count_.
    setTexts(texts_);
}

// An unset callback is skipped, so the bar can be used before its owner has assigned any. The
// constructor's lambdas read the member when they fire, so a callback replaced later takes effect.
void FindBar::run(const std::function<void()>& handler) const {
    if (handler)
        handler();
}

void FindBar::open() {
    show();
    text_->setFocus(Qt::ShortcutFocusReason);
    text_->selectAll();
}

// An empty text box shows no count, whatever the numbers. Otherwise (0, 0) gives noMatch and (2,
// 7) puts 2 and 7 into matchOf.
void FindBar::showCount(int current, int total) {
    current_ = current;
    total_ = total;
    if (text_->text().isEmpty())
        count_->clear();
    else if (total == 0)
        count_->setText(texts_.noMatch);
    else
        count_->setText(texts_.matchOf.arg(current).arg(total));
}

void FindBar::setTexts(const ViewTexts& texts) {
    texts_ = texts;
    label_->setText(texts_.findLabel);
    text_->setPlaceholderText(texts_.find);
    matchCase_->setText(texts_.matchCase);
    wholeWord_->setText(texts_.wholeWord);
    previous_->setToolTip(texts_.previousHint);
    next_->setToolTip(texts_.nextHint);
    close_->setToolTip(texts_.closeHint);
    showCount(current_, total_);
}

// Esc belongs to the bar while its text has the focus: the window's own Esc (close) waits.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Accepting the ShortcutOverride makes Qt deliver Esc as a KeyPress instead of firing
            // a shortcut, so one stroke can pass here twice. Only the KeyPress runs onClose and is
            // swallowed.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                run(onClose);
            return event->type() == QEvent::KeyPress;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace platform::jsonview
