#pragma once
#include <chrono>
#include <thread>

namespace torvik::server {

// Polls condition until it holds (true) or limit has passed (false): for
// states another thread reaches, such as a caller queued behind a write.
template <typename Condition>
bool WaitFor(const Condition& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace torvik::server
