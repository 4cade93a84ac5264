#pragma once

#include <QObject>

#include <stdexcept>
#include <string>

#include "platform/ui/Controls.h"

namespace platform::ui {

// A window's button, by object name, and the handler its click runs.
template <class Window>
struct CommandBinding {
    const char* button;
    void (Window::*handler)();
};

// Binds each button of the table to its handler; a table naming a button the window lacks is a
// fault of the window's description, raised when it is built.
template <class Window, std::size_t N>
void bindCommands(Window& window, const CommandBinding<Window> (&bindings)[N]) {
    for (const CommandBinding<Window>& binding : bindings) {
        auto* button = window.template findChild<SpeedButton*>(binding.button);
        if (!button)
            throw std::logic_error(std::string("The window has no button ") + binding.button);
        button->onClick = [&window, handler = binding.handler] { (window.*handler)(); };
    }
}

}  // namespace platform::ui
