#pragma once

#include <QString>

namespace platform::ui {

// Texts from the database, a file or a peer are shown as they are, never read as markup: a label,
// tooltip or message box in Qt's automatic format takes "<b>" for bold and loads whatever an "<img>"
// names (reading /dev/zero never ends).

// From now on every tooltip of the application is plain text, whichever widget or model gives it.
// Idempotent; a new QApplication needs it again.
void showToolTipsAsPlainText();

// A text as the caption of a menu item or button shows it literally: "&" is not a mnemonic there.
QString literalCaption(const QString& text);

}  // namespace platform::ui
