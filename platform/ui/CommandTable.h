#pragma once

#include <QObject>

#include "platform/ui/Controls.h"

namespace platform::ui {

// A window's button, by object name, and the handler its click runs.
template <class Window>
struct CommandBinding {
    const char* button;
    void (Window::*handler)();
};

// Binds each button of the table to its handler; a table naming a button the window lacks is a
// fault of the window's description, raised when it is built (see child).
template <class Window, std::size_t N>
void bindCommands(Window& window, const CommandBinding<Window> (&bindings)[N]) {
    for (const CommandBinding<Window>& binding : bindings) {
        child<SpeedButton>(window, binding.button).onClick = [&window, handler = binding.handler] {
            (window.*handler)();
        };
    }
}

}  // namespace platform::ui
