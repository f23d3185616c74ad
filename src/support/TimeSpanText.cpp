#include "support/TimeSpanText.h"

#include <cmath>
#include <cstdint>

#include "common/Text.h"

namespace torvik {

std::wstring TimeSpanToFreeText(double seconds) {
    const bool negative = seconds < 0;
    // A span beyond any process's life (or not a number) would overflow the
    // conversion; it is shown as the longest span that converts.
    constexpr double kLongest = 9.0e15;
    const double whole = std::trunc(std::fabs(seconds));
    const auto total = static_cast<int64_t>(std::isnan(whole) ? 0 : std::fmin(whole, kLongest));
    const int64_t days = total / 86400;
    const int64_t hours = total / 3600 % 24;
    const int64_t minutes = total / 60 % 60;
    const int64_t secs = total % 60;
    std::wstring text;
    if (days > 0) {
        text += std::to_wstring(days) + L"d ";
    }
    if (hours > 0) {
        text += std::to_wstring(hours) + L"h ";
    }
    if (minutes > 0) {
        text += std::to_wstring(minutes) + L"m ";
    }
    if (secs > 0 || text.empty()) {
        text += std::to_wstring(secs) + L"s ";
    }
    text = Trim(text);
    return negative ? L"(-)" + text : text;
}

} // namespace torvik
