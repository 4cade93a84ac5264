#pragma once

#include <QObject>

#include <span>

#include "platform/db/DataSource.h"

namespace platform::ui {

// A data-aware control of a window, by object name, and the field it edits or shows.
struct FieldBinding {
    const char* control;
    const char* field;
};

// Binds each control of the table (a DBEdit, DBText, DBComboBox or DBCheckBox) to its field of the
// source; a table naming a control the window lacks is a fault of the window's description.
void bindFields(const QObject& window, db::DataSource* source, std::span<const FieldBinding> bindings);

}  // namespace platform::ui
