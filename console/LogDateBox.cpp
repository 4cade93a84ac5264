/*
 * Builds the line edits for a date and time, converts between their text and DateTime values, and
 * rounds moments to whole minutes. The button in a box writes the server's time through writeDate,
 * and dateInBox reads the text back. The text holds no seconds, so startOfMinute and endOfMinute
 * give limits that a box can show exactly.
 */
#include "console/LogDateBox.h"

#include <QAction>
#include <QPainter>
#include <QRegularExpression>

#include "frame/U_Utilitarios.h"
#include "platform/ui/Application.h"

using platform::db::DateTime;

namespace {

// A small clock: the button that takes the present time.
QIcon nowIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 1.5));
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    painter.drawLine(QPointF(8, 8), QPointF(8, 4.5));
    painter.drawLine(QPointF(8, 8), QPointF(10.5, 9.5));
    return QIcon(picture);
}

}  // namespace

QLineEdit* makeDateBox(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setInputMask("99/99/9999 99:99");
    edit->setFixedWidth(160);
    edit->setClearButtonEnabled(true);
    QAction* nowAction = edit->addAction(nowIcon(), QLineEdit::TrailingPosition);
    nowAction->setObjectName("agora");
    nowAction->setToolTip("Agora");
    platform::ui::connectDispatched(nowAction, &QAction::triggered, edit,
                                    [edit] { writeDate(edit, DataHoraServidor()); });
    return edit;
}

// The mask's slashes and colon stay in the text when nothing was typed, so the text is not empty
// then and only a digit tells a filled box.
bool isBlank(const QLineEdit* edit) {
    return !edit->text().contains(QRegularExpression("[0-9]"));
}

DateTime dateInBox(const QLineEdit* edit) {
    return DateTime::parse(edit->text().trimmed().toStdString());
}

void writeDate(QLineEdit* edit, DateTime value) {
    const DateTime::Parts p = value.parts();
    // Hour and minute are padded with zeros, 9:05 as 09:05, to fill the mask's two places each.
    edit->setText(QString::fromStdString(value.shortDate()) +
                  QString(" %1:%2").arg(p.hour, 2, 10, QChar('0')).arg(p.minute, 2, 10, QChar('0')));
}

DateTime startOfMinute(DateTime value) {
    DateTime::Parts p = value.parts();
    p.second = 0;
    p.millisecond = 0;
    return DateTime::fromParts(p);
}

// Adding 1 to a DateTime adds a day, so 1/1440 is a minute: 10:15:20 gives 10:16, while 10:15:00
// exactly stays 10:15.
DateTime endOfMinute(DateTime value) {
    const DateTime start = startOfMinute(value);
    return start == value ? start : start + 1.0 / 1440.0;
}
