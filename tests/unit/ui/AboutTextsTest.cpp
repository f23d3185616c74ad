/*
 * Tests the texts of the About window: dates in the locale's separators and month names, the
 * stacked version label, the user line, year placeholders and the keys that map to About actions.
 */
#include <gtest/gtest.h>

#include "common/DateText.h"
#include "ui/AboutTexts.h"

namespace torvik {
namespace {

// Builds the date value EncodeDateTime produces for the given moment with zero milliseconds.
double Date(int y, int mo, int d, int h, int mi, int s) {
    return EncodeDateTime({y, mo, d, h, mi, s, 0});
}

TEST(AboutTexts, DatesFollowTheLocaleSeparatorsAndMonthNames) {
    const LocaleDateNames english;
    LocaleDateNames german;
    german.dateSeparator = L'.';
    german.timeSeparator = L'-';
    // shortMonths is indexed from zero, so index 2 is March.
    german.shortMonths[2] = L"M\u00e4r";
    const struct {
        double date;
        const LocaleDateNames* locale;
        const wchar_t* text;
    } cases[] = {
        {Date(2024, 3, 5, 7, 8, 9), &english, L"05/Mar/24 07:08:09"},
        {Date(2024, 3, 5, 17, 58, 59), &german, L"05.M\u00e4r.24 17-58-59"},
        {Date(2000, 12, 31, 0, 0, 0), &english, L"31/Dec/00 00:00:00"},
        {0, &english, L"30/Dec/99 00:00:00"},
    };
    // The text is day, short month and two-digit year joined by the date separator, a space, then
    // the time joined by the time separator; the value 0 is 30 December 1899 and shows year 99.
    for (const auto& c : cases) {
        EXPECT_EQ(AboutDateText(c.date, *c.locale), c.text);
    }
}

TEST(AboutTexts, VersionLabelStacksVersionAndBothDates) {
    // The lines are joined by a lone carriage return, and the default locale names give "/" and
    // ":".
    EXPECT_EQ(AboutVersionText(L"1.0.0.67", Date(2026, 12, 1, 10, 0, 0),
                               Date(2026, 12, 13, 12, 30, 5), {}),
              L"1.0.0.67\rProgram Date : 01/Dec/26 10:00:00\r"
              L"Installation Date : 13/Dec/26 12:30:05");
}

TEST(AboutTexts, UserYearAndKeys) {
    EXPECT_EQ(AboutUserText(L"ann", true), L"user ann (A)");
    EXPECT_EQ(AboutUserText(L"ann", false), L"user ann (S)");
    // Every "[year]" is replaced; the placeholder only matches in lower case.
    EXPECT_EQ(WithYear(L"(c) 2009-[year] Torvik Software, [year]", 2026),
              L"(c) 2009-2026 Torvik Software, 2026");
    EXPECT_EQ(WithYear(L"no placeholder [Year]", 2026), L"no placeholder [Year]");
    // 'S' maps with the flag set; 'B' and 'T' map only with it set, and 'C' maps to nothing.
    EXPECT_EQ(AboutKeyOf(true, L'S'), AboutKey::OpenSettingsFolder);
    EXPECT_EQ(AboutKeyOf(true, L'B'), AboutKey::BugReportTest);
    EXPECT_EQ(AboutKeyOf(false, L'B'), AboutKey::None);
    EXPECT_EQ(AboutKeyOf(true, L'T'), AboutKey::WorkerBugReportTest);
    EXPECT_EQ(AboutKeyOf(false, L'T'), AboutKey::None);
    EXPECT_EQ(AboutKeyOf(true, L'C'), AboutKey::None);
}

} // namespace
} // namespace torvik
