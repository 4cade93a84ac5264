#pragma once

#include <chrono>
#include <thread>

namespace testkit {

// Polls until the condition holds or the deadline passes; for what the server does on its own
// (the job queue's scheduler).
template <typename Condition>
bool eventually(std::chrono::seconds deadline, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return condition();
}

}  // namespace testkit
