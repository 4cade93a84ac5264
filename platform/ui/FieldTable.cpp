/*
 * Connects a window's data controls to the fields of a data source from a table of names.
 */
#include "platform/ui/FieldTable.h"

#include <stdexcept>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"

namespace platform::ui {

namespace {

// Tries the control types in the order given and binds the first match; the recursion ends with
// false when no type is left.
template <class Control, class... Others>
bool bindAs(const QObject& window, db::DataSource* source, const FieldBinding& binding) {
    if (auto* control = findControl<Control>(window, binding.control)) {
        control->bind(source, binding.field);
        return true;
    }
    if constexpr (sizeof...(Others) > 0)
        return bindAs<Others...>(window, source, binding);
    return false;
}

}  // namespace

// Bindings ahead of a missing control stay in force when this throws.
void bindFields(const QObject& window, db::DataSource* source, std::span<const FieldBinding> bindings) {
    for (const FieldBinding& binding : bindings)
        if (!bindAs<DBEdit, DBText, DBComboBox, DBCheckBox>(window, source, binding))
            throw std::logic_error(std::string("The window has no data control ") + binding.control);
}

}  // namespace platform::ui
