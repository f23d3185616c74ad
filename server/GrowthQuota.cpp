#include "server/GrowthQuota.h"

#include "server/ClientAddress.h"
#include "server/ReplyText.h"

namespace torvik::server {
namespace {

// The first of the three counts that would pass its bound, by name.
std::optional<std::string> Exceeded(const Growth& used, const Growth& growth, const Growth& bound) {
    if (used.installations + growth.installations > bound.installations) {
        return "new installations";
    }
    if (used.programs + growth.programs > bound.programs) {
        return "new program names";
    }
    if (used.details + growth.details > bound.details) {
        return "new program details";
    }
    return std::nullopt;
}

} // namespace

GrowthQuota::GrowthQuota(GrowthLimits limits, Clock clock)
    : limits_(limits), clock_(std::move(clock)) {}

std::optional<std::string> GrowthQuota::Take(const std::string& client, const Growth& growth,
                                             const Growth& stored) {
    if (growth.installations == 0 && growth.programs == 0 && growth.details == 0) {
        return std::nullopt;
    }
    if (const auto full = Exceeded(stored, growth, limits_.total)) {
        return "the service takes no more " + *full + " for now; please try again later";
    }
    const std::lock_guard lock(mutex_);
    const auto now = clock_();
    const std::string key = AddressKey(client);
    auto found = windows_.find(key);
    if (found != windows_.end() && now - found->second.start >= limits_.window) {
        windows_.erase(found);
        found = windows_.end();
    }
    if (found == windows_.end()) {
        if (windows_.size() >= limits_.addresses) {
            Sweep(now);
        }
        if (windows_.size() >= limits_.addresses) {
            return std::string(kBusy);
        }
        found = windows_.emplace(key, Window{now, {}}).first;
    }
    Window& window = found->second;
    if (const auto over = Exceeded(window.used, growth, limits_.perAddress)) {
        const auto minutes =
            std::chrono::ceil<std::chrono::minutes>(limits_.window - (now - window.start));
        return "too many " + *over + " from your address; please try again in " +
               std::to_string(minutes.count()) + (minutes.count() == 1 ? " minute" : " minutes");
    }
    window.used.installations += growth.installations;
    window.used.programs += growth.programs;
    window.used.details += growth.details;
    return std::nullopt;
}

void GrowthQuota::Sweep(std::chrono::steady_clock::time_point now) {
    std::erase_if(windows_,
                  [&](const auto& entry) { return now - entry.second.start >= limits_.window; });
}

} // namespace torvik::server
