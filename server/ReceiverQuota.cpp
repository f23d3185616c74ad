/*
 * Per-address admission for crash reports and feedback: each kind keeps its own AddressWindows of
 * counts, and TakeOne applies the matching per-address bound from the limits.
 */
#include "server/ReceiverQuota.h"

namespace torvik::server {
namespace {

std::optional<std::string> TakeOne(AddressWindows<size_t>& windows, const std::string& client,
                                   size_t bound, const char* what) {
    // The callback gets the client's count in the current window and the time left. A bound of 10
    // admits ten and refuses the eleventh until the window ends.
    return windows.Take(client, [&](size_t& used, auto left) -> std::optional<std::string> {
        if (used >= bound) {
            return std::string("too many ") + what + " from your address; " + TryAgainIn(left);
        }
        ++used;
        return std::nullopt;
    });
}

} // namespace

ReceiverQuota::ReceiverQuota(ReceiverLimits limits, Clock clock)
    : limits_(limits), crashReports_(limits.window, limits.addresses, clock),
      feedback_(limits.window, limits.addresses, clock) {}

std::optional<std::string> ReceiverQuota::TakeCrashReport(const std::string& client) {
    return TakeOne(crashReports_, client, limits_.crashReportsPerAddress, "crash reports");
}

std::optional<std::string> ReceiverQuota::TakeFeedback(const std::string& client) {
    return TakeOne(feedback_, client, limits_.feedbackPerAddress, "feedback messages");
}

} // namespace torvik::server
