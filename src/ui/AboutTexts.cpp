/*
 * Builds the about window's texts from dates, the version, the user and the year, and maps its
 * Ctrl shortcuts to actions. Dates are split by DecodeDateTime and joined with the locale's
 * separators and month names.
 */
#include "ui/AboutTexts.h"

#include <cwchar>

#include "common/DateText.h"
#include "common/Text.h"

namespace torvik {
namespace {

std::wstring TwoDigits(int n) {
    wchar_t text[8];
    // Only the last two digits are kept: 2024 gives "24", and 5 gives "05".
    std::swprintf(text, std::size(text), L"%02d", n % 100);
    return text;
}

} // namespace

std::wstring AboutDateText(double date, const LocaleDateNames& locale) {
    const DateTimeParts p = DecodeDateTime(date);
    // shortMonths.at throws std::out_of_range for a month outside 1 to 12.
    return TwoDigits(p.day) + locale.dateSeparator + locale.shortMonths.at(p.month - 1) +
           locale.dateSeparator + TwoDigits(p.year) + L" " + TwoDigits(p.hour) +
           locale.timeSeparator + TwoDigits(p.minute) + locale.timeSeparator + TwoDigits(p.second);
}

std::wstring AboutVersionText(const std::wstring& version, double programDate,
                              double installationDate, const LocaleDateNames& locale) {
    // The lines are separated by a CR alone, with no LF.
    return version + L"\rProgram Date : " + AboutDateText(programDate, locale) +
           L"\rInstallation Date : " + AboutDateText(installationDate, locale);
}

std::wstring AboutUserText(const std::wstring& userName, bool administrator) {
    return L"user " + userName + (administrator ? L" (A)" : L" (S)");
}

std::wstring WithYear(const std::wstring& text, int year) {
    wchar_t digits[16];
    // The year is padded to four digits, so 987 becomes "0987".
    std::swprintf(digits, std::size(digits), L"%04d", year);
    return ReplaceAll(text, L"[year]", digits);
}

AboutKey AboutKeyOf(bool control, wchar_t virtualKey) {
    // Without Ctrl, no key belongs to the about window.
    if (!control) {
        return AboutKey::None;
    }
    switch (virtualKey) {
    // Letters are compared as upper-case virtual-key codes.
    case L'S':
        return AboutKey::OpenSettingsFolder;
    case L'B':
        return AboutKey::BugReportTest;
    case L'T':
        return AboutKey::WorkerBugReportTest;
    default:
        return AboutKey::None;
    }
}

} // namespace torvik
