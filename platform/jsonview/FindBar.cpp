#include "platform/jsonview/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace platform::jsonview {

namespace {

QToolButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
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
    text_->setPlaceholderText("Localizar");
    text_->setClearButtonEnabled(true);
    text_->setMinimumWidth(220);
    text_->installEventFilter(this);
    matchCase_ = new QCheckBox("Maiúsculas/minúsculas", this);
    matchCase_->setObjectName("FindMatchCase");
    wholeWord_ = new QCheckBox("Palavra inteira", this);
    wholeWord_->setObjectName("FindWholeWord");
    previous_ = button(this, "FindPrevious", "\u25B2", "Anterior (Shift+F3)");
    next_ = button(this, "FindNext", "\u25BC", "Próxima (F3)");
    close_ = button(this, "FindClose", "\u2715", "Fechar (Esc)");
    count_ = new QLabel(this);
    count_->setObjectName("FindCount");
    count_->setMinimumWidth(120);
    layout->addWidget(new QLabel("Localizar:", this));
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
}

void FindBar::run(const std::function<void()>& handler) const {
    if (handler)
        handler();
}

void FindBar::open() {
    show();
    text_->setFocus(Qt::ShortcutFocusReason);
    text_->selectAll();
}

void FindBar::showCount(int current, int total) {
    if (text_->text().isEmpty())
        count_->clear();
    else if (total == 0)
        count_->setText("Nenhuma ocorrência");
    else
        count_->setText(QString("%1 de %2").arg(current).arg(total));
}

// Esc belongs to the bar while its text has the focus: the window's own Esc (close) waits.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                run(onClose);
            return event->type() == QEvent::KeyPress;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace platform::jsonview
