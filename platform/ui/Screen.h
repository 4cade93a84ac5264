#pragma once

#include <string>

namespace platform::ui {

// The hourglass cursor while an object of this class lives; the previous cursor comes back after it,
// also when an exception leaves the scope.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
bool cursorIsBusy();

void setClipboardText(const std::string& text);
std::string clipboardText();

}  // namespace platform::ui
