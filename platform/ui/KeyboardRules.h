#pragma once

namespace platform::ui {

// Keyboard rules every window of the toolkit follows, installed once on the application:
// - while a drop-down list or a calendar is open, its keys are its own: Esc or Enter close the list,
//   never reach a window's shortcut.
void installKeyboardRules();

}  // namespace platform::ui
