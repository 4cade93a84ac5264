/*
 * Wraps Qt's application-wide override cursor, which is a stack, and its clipboard; nested
 * BusyCursor objects each push and pop one entry, and callers exchange text as UTF-8 std::string.
 */
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QClipboard>

namespace platform::ui {

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}
bool cursorIsBusy() {
    return QApplication::overrideCursor() != nullptr;
}

void setClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}
std::string clipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

}  // namespace platform::ui
