#pragma once

#include <QLineEdit>

#include "platform/values/DateTime.h"

// The log viewer's date-and-time boxes ("99/99/9999 99:99"), with buttons to clear one and to take
// the present time, the server's as the periods' presets take it.
QLineEdit* makeDateBox(QWidget* parent, const char* name);

// A date box is empty when no digit was typed in it.
bool isBlank(const QLineEdit* edit);
platform::db::DateTime dateInBox(const QLineEdit* edit);
void writeDate(QLineEdit* edit, platform::db::DateTime value);

// The minute a moment falls in, its start and the start of the next one (the moment itself when it
// starts a minute).
platform::db::DateTime startOfMinute(platform::db::DateTime value);
platform::db::DateTime endOfMinute(platform::db::DateTime value);
