/*
 * Checks two text formatters with table-driven cases. TimeSpanToFreeText writes a number of
 * seconds as days, hours, minutes and seconds, and SizeToGBMB scales a byte count to b, KB, MB or
 * GB. Each row gives one input and compares the whole string, and streams the input on failure so
 * the failing row is named.
 */
#include <gtest/gtest.h>

#include "support/SizeText.h"
#include "support/TimeSpanText.h"

namespace torvik {
namespace {

// Fractions of a second are dropped, not rounded, so 59.9 gives 59s. Units that are zero are
// skipped, so 86405 = 86400 + 5 gives 1d 5s, yet a span under one second still writes 0s. A
// negative span gets a (-) prefix, even -0.5.
TEST(TimeSpanToFreeText, WritesOnlyThePartsAboveZero) {
    const struct {
        double seconds;
        const wchar_t* text;
    } cases[] = {
        {3725, L"1h 2m 5s"},
        {0, L"0s"},
        {0.999, L"0s"},
        {59.9, L"59s"},
        {60, L"1m"},
        {3600, L"1h"},
        {86400, L"1d"},
        {86405, L"1d 5s"},
        {90061, L"1d 1h 1m 1s"},
        {10 * 86400 + 59 * 60, L"10d 59m"},
        {-3725, L"(-)1h 2m 5s"},
        {-0.5, L"(-)0s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeSpanToFreeText(c.seconds), c.text) << c.seconds;
    }
}

// Each unit starts at a power of 1024: 1023 stays in bytes with a thousands separator, and 1024 is
// 1.00KB.
TEST(SizeToGBMB, PicksTheUnitByTheThresholds) {
    const struct {
        uint64_t bytes;
        const wchar_t* text;
    } cases[] = {
        {0, L"0b"},
        {1023, L"1,023b"},
        {1024, L"1.00KB"},
        {1536, L"1.50KB"},
        {1048575, L"1,024.00KB"}, // rounds up inside its unit, never into the next
        {1048576, L"1.00MB"},
        {5 * 1048576 + 1048576 / 4, L"5.25MB"},
        {1073741823, L"1,024.00MB"},
        {1073741824, L"1.00GB"},
        {4294967296ull * 512, L"2,048.00GB"},
        {1099511627776ull * 1500, L"1,536,000.00GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SizeToGBMB(c.bytes), c.text) << c.bytes;
    }
}

TEST(SizeToGBMB, UsesTheLocaleSeparators) {
    // The first field acts as the thousands separator and the second as the decimal point, as the
    // expected 1.024,00KB shows.
    const NumberSeparators german{L'.', L','};
    EXPECT_EQ(SizeToGBMB(1536, german), L"1,50KB");
    EXPECT_EQ(SizeToGBMB(1048575, german), L"1.024,00KB");
    EXPECT_EQ(SizeToGBMB(1000, german), L"1.000b");
}

} // namespace
} // namespace torvik
