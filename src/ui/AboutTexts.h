#pragma once
#include <array>
#include <string>

namespace torvik {

// The parts of the user's locale that a date in the about window shows.
struct LocaleDateNames {
    wchar_t dateSeparator = L'/';
    wchar_t timeSeparator = L':';
    std::array<std::wstring, 12> shortMonths = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
};

// A date (days since 1899-12-30) as "dd/MMM/yy hh:nn:ss" with the locale's
// separators and month names: "05/Mar/24 07:08:09".
std::wstring AboutDateText(double date, const LocaleDateNames& locale);

// labelVersion: the version text, then "Program Date : " and the build time,
// then "Installation Date : " and the file's last write, each on a line of
// its own (separated by a CR).
std::wstring AboutVersionText(const std::wstring& version, double programDate,
                              double installationDate, const LocaleDateNames& locale);

// labelUserName: "user NAME (A)" with administrator rights, "(S)" without.
std::wstring AboutUserText(const std::wstring& userName, bool administrator);

// Every "[year]" replaced by the four-digit year.
std::wstring WithYear(const std::wstring& text, int year);

// The about window's own keys, seen before its controls see them: Ctrl+S,
// Ctrl+B and, for support work on the worker threads' crash reports, Ctrl+T.
enum class AboutKey { None, OpenSettingsFolder, BugReportTest, WorkerBugReportTest };
AboutKey AboutKeyOf(bool control, wchar_t virtualKey);

// The message of the exception Ctrl+B raises to try the crash report.
inline constexpr wchar_t kBugReportTest[] = L"bug report test";
// Ctrl+T raises it in a worker thread of its own, of this class name.
inline constexpr wchar_t kWorkerBugReportTest[] = L"bug report test in a worker thread";
inline constexpr wchar_t kBugReportTestThread[] = L"TThreadBugReportTest";

} // namespace torvik
