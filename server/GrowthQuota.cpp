/*
 * Decides whether one check's growth may be stored by testing it against two bounds in turn: first
 * the storage-wide totals, then the client address's current window. The growth is added to the
 * window's counts only when both allow it, so a refused check leaves that address's window
 * unchanged.
 */
#include "server/GrowthQuota.h"

namespace torvik::server {
namespace {

// The first of the three counts that would pass its bound, by name.
std::optional<std::string> Exceeded(const Growth& used, const Growth& growth, const Growth& bound) {
    // The counts are tried in a fixed order, and only the first one over its bound is named.
    // Example: with a per-address bound of 2000 program names, 1900 already used and a growth of
    // 150, the sum is 2050 and the reply names "new program names".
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
    : limits_(limits), windows_(limits.window, limits.addresses, std::move(clock)) {}

std::optional<std::string> GrowthQuota::Take(const std::string& client, const Growth& growth,
                                             const Growth& stored) {
    // A check that adds nothing returns before any window is looked up, so checks of already-known
    // data are never refused.
    if (growth.installations == 0 && growth.programs == 0 && growth.details == 0) {
        return std::nullopt;
    }
    // Here the storage's current contents stand in for the used counts. A refusal at this point
    // adds nothing to the address's window.
    if (const auto full = Exceeded(stored, growth, limits_.total)) {
        return "the service takes no more " + *full + " for now; please try again later";
    }
    // The three counts are added only after Exceeded finds them all within the per-address bound.
    // A refused growth therefore adds nothing to the window.
    return windows_.Take(client, [&](Growth& used, auto left) -> std::optional<std::string> {
        if (const auto over = Exceeded(used, growth, limits_.perAddress)) {
            return "too many " + *over + " from your address; " + TryAgainIn(left);
        }
        used.installations += growth.installations;
        used.programs += growth.programs;
        used.details += growth.details;
        return std::nullopt;
    });
}

} // namespace torvik::server
