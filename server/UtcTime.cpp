/*
 * Formats a time point as UTC text to the second, using to_time_t, gmtime_r and strftime.
 */
#include "server/UtcTime.h"

#include <ctime>

namespace torvik::server {

std::string UtcText(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

} // namespace torvik::server
