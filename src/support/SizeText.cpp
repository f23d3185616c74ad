/*
 * Turns numbers and byte counts into display text with the locale's separators. SizeToGBMB picks
 * the unit and scales the count; GroupedNumberText does the rounding, the sign and the digit
 * grouping.
 */
#include "support/SizeText.h"

#include <cmath>

namespace torvik {

std::wstring GroupedNumberText(double value, int decimals, const NumberSeparators& separators) {
    const double scale = std::pow(10.0, decimals);
    // Rounded once, as a whole count of the last decimal, so that 1023.999
    // carries into the integer part instead of showing 1023.100.
    const auto scaled = static_cast<uint64_t>(std::llround(std::fabs(value) * scale));
    // With 2 decimals, 1234.5 gives scaled 123450 and unit 100: whole part 1234, remainder 50.
    const auto unit = static_cast<uint64_t>(scale);
    const std::wstring whole = std::to_wstring(scaled / unit);
    // The sign follows the rounded count, so -0.001 with 2 decimals shows "0.00", not "-0.00".
    std::wstring text = value < 0 && scaled != 0 ? L"-" : L"";
    for (size_t i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the right;
        // for "1234" only the "2" gets one, giving "1,234".
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            text += separators.thousands;
        }
        text += whole[i];
    }
    if (decimals > 0) {
        std::wstring fraction = std::to_wstring(scaled % unit);
        // The remainder is below unit, so it never has more than decimals digits; zeros pad it in
        // front, so 5 with 2 decimals becomes "05".
        fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), L'0');
        text += separators.decimal + fraction;
    }
    return text;
}

std::wstring SizeToGBMB(uint64_t bytes, const NumberSeparators& separators) {
    constexpr uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
    const auto n = static_cast<double>(bytes);
    // Each unit applies below the next: 1023 bytes gives "1,023b", and 1572864 bytes (1.5 MB)
    // gives "1.50MB".
    if (bytes < kKB) {
        return GroupedNumberText(n, 0, separators) + L"b";
    }
    if (bytes < kMB) {
        return GroupedNumberText(n / kKB, 2, separators) + L"KB";
    }
    if (bytes < kGB) {
        return GroupedNumberText(n / kMB, 2, separators) + L"MB";
    }
    return GroupedNumberText(n / kGB, 2, separators) + L"GB";
}

} // namespace torvik
