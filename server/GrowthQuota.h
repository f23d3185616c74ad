#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "server/AddressWindows.h"

namespace torvik::server {

// What a check adds to the storage: a new installation, program names the
// service has not met, and executable details it does not hold yet.
struct Growth {
    size_t installations = 0;
    size_t programs = 0;
    size_t details = 0;
};

struct GrowthLimits {
    // What one client address may add within one window. A first check of
    // an ordinary installation (a few hundred programs, each with its
    // details) takes a fraction of it.
    Growth perAddress{20, 2000, 2000};
    std::chrono::seconds window{3600};
    // What the storage may hold in all; past it, only what is known grows.
    Growth total{5'000'000, 2'000'000, 5'000'000};
    // The addresses followed at once; past it, old windows are swept out,
    // and a new address's growth waits while none has ended.
    size_t addresses = 100'000;
};

// Bounds what strangers can make the service store: checks under invented
// installation ids with invented program names and details would otherwise
// fill the disk and the memory of every instance (the reports are held in
// memory). Counted per client address (AddressKey) in fixed windows, kept
// in memory: a restart starts every address afresh, which bounds growth
// per restart as well. Safe to use from several threads.
class GrowthQuota {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    GrowthQuota(GrowthLimits limits, Clock clock);

    // Whether client may add growth now to a storage that holds stored:
    // nothing when it may (the growth is then counted), else why not, as
    // the client is shown it.
    std::optional<std::string> Take(const std::string& client, const Growth& growth,
                                    const Growth& stored);

private:
    GrowthLimits limits_;
    AddressWindows<Growth> windows_;
};

} // namespace torvik::server
