#pragma once
#include <cstdint>
#include <string>

namespace torvik {

// The thousands and decimal separators of the user's locale.
struct NumberSeparators {
    wchar_t thousands = L',';
    wchar_t decimal = L'.';
};

// A byte count for people: below 1 KB the whole number and "b"; below 1 MB,
// 1 GB and above, the count in KB, MB or GB with two decimals. Separators
// come from the locale; no blank stands before the unit ("1,536.00MB").
std::wstring SizeToGBMB(uint64_t bytes, const NumberSeparators& separators = {});

// value rounded to the given count of decimals, with the thousands
// separator between groups of three digits: 1234.5 with 2 gives "1,234.50".
std::wstring GroupedNumberText(double value, int decimals, const NumberSeparators& separators);

} // namespace torvik
