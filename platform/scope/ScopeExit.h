#pragma once

#include <concepts>
#include <utility>

namespace platform {

// Runs an action when the scope ends, on a normal exit and when an exception leaves it. The action
// runs in a destructor, which throws nothing: an action that throws ends the program.
template <std::invocable Action>
class [[nodiscard]] ScopeExit {
  public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

  private:
    Action action_;
};

}  // namespace platform
