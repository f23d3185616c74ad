#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/ClientAddress.h"
#include "server/ReplyText.h"

namespace torvik::server {

// "please try again in N minutes" for a wait of left, rounded up.
std::string TryAgainIn(std::chrono::steady_clock::duration left);

// What each client address (AddressKey) has used in fixed windows of time,
// so that no one address takes more than its share of something the
// service keeps. Kept in memory: a restart starts every address afresh.
// At most `addresses` windows are followed at once; past it, ended ones are
// swept out, and a new address waits ("busy") while none has ended. Safe to
// use from several threads.
template <typename Used> class AddressWindows {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    AddressWindows(std::chrono::seconds window, size_t addresses, Clock clock)
        : window_(window), addresses_(addresses), clock_(std::move(clock)) {}

    // Calls take(used, left) under the lock with what client's address has
    // used in its window and the time left in it: take adds its share to
    // used and returns nothing, or returns why it may not. Nothing when take
    // ran and agreed, else why not, as the client is shown it.
    template <typename Use> std::optional<std::string> Take(const std::string& client, Use&& take) {
        const std::lock_guard lock(mutex_);
        const auto now = clock_();
        const std::string key = AddressKey(client);
        auto found = windows_.find(key);
        if (found != windows_.end() && now - found->second.start >= window_) {
            windows_.erase(found);
            found = windows_.end();
        }
        if (found == windows_.end()) {
            if (windows_.size() >= addresses_) {
                std::erase_if(windows_, [&](const auto& entry) {
                    return now - entry.second.start >= window_;
                });
            }
            if (windows_.size() >= addresses_) {
                return std::string(kBusy);
            }
            found = windows_.emplace(key, Window{now, {}}).first;
        }
        Window& window = found->second;
        return take(window.used, window_ - (now - window.start));
    }

private:
    struct Window {
        std::chrono::steady_clock::time_point start;
        Used used;
    };

    std::chrono::seconds window_;
    size_t addresses_;
    Clock clock_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
};

} // namespace torvik::server
