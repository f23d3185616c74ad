/*
 * Rounds a wait up to whole minutes: 61 seconds gives "please try again in 2 minutes".
 */
#include "server/AddressWindows.h"

namespace torvik::server {

std::string TryAgainIn(std::chrono::steady_clock::duration left) {
    const auto minutes = std::chrono::ceil<std::chrono::minutes>(left).count();
    return "please try again in " + std::to_string(minutes) +
           (minutes == 1 ? " minute" : " minutes");
}

} // namespace torvik::server
