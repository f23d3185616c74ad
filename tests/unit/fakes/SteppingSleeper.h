#pragma once
#include <vector>

#include "platform/Sleeper.h"

namespace torvik::testing {

// Time moves only while the code under test sleeps; every pause is kept.
class SteppingSleeper : public Sleeper {
public:
    std::vector<std::chrono::milliseconds> slept;

    void Sleep(std::chrono::milliseconds duration) override {
        now_ += duration;
        slept.push_back(duration);
    }
    std::chrono::steady_clock::time_point Now() const override { return now_; }

private:
    std::chrono::steady_clock::time_point now_{};
};

} // namespace torvik::testing
