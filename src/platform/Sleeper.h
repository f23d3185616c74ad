#pragma once
#include <chrono>
#include <thread>

namespace torvik {

// Pauses and the monotonic time they are measured on; tests put a clock
// that moves only when asked to sleep.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
    virtual std::chrono::steady_clock::time_point Now() const = 0;
};

// The calling thread really waits.
class ThreadSleeper : public Sleeper {
public:
    void Sleep(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
    std::chrono::steady_clock::time_point Now() const override {
        return std::chrono::steady_clock::now();
    }
};

} // namespace torvik
