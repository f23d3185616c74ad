// The community pages against torvik-service: the online search finds a
// program of the catalogue, and "Latest Updates" lists a version that
// another user reported a moment before, once the list is refreshed; a
// chosen row's program goes to the details area.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>

#include "CheckE2EFixture.h"
#include "UpdaterProcess.h"
#include "WinTestSupport.h"
#include "app/CommunityPages.h"
#include "app/MainWindowIds.h"
#include "exchange/CheckRequest.h"
#include "platform/win32/Win32InternetApi.h"
#include "platform/win32/Win32System.h"
#include "service/Endpoints.h"
#include "service/IEHttp.h"
#include "service/IEHttpTransport.h"

namespace torvik::e2e {
namespace {

constexpr const char* kSettings =
    "[cbDisablePrivacyWarning.Checked]\r\n1\r\n[cbAutoCheck.Checked]\r\n0\r\n"
    "[edUserName.Text]\r\nuser_E2ECOMMUNITYUSER0001_2026-12-13 00:00:00.000\r\n";
constexpr wchar_t kOtherUser[] =
    L"user_E2ECOMMUNITYOTHER001_2026-12-13 00:00:00.000#Windows#6#1#7601";
constexpr DWORD kReplyTimeoutMs = 20000;

using Rows = std::vector<std::vector<std::wstring>>;

// Another installation's check, through the program's own HTTP component:
// it has Demo Tool at 10.major.minor, newer than the catalogue's 10.0.2.
void ReportDemoToolAsAnotherUser(unsigned major, unsigned minor) {
    const std::wstring m = std::to_wstring(major), n = std::to_wstring(minor);
    wchar_t versionX[32];
    swprintf(versionX, 32, L"00010.%05u.%05u.00000", major, minor);
    const std::wstring line = L"Demo Tool|Demo\\|scanfix_tool.exe|10." + m + L"." + n +
                              L" build:0|" + versionX + L"|10|" + m + L"|" + n +
                              L"|0|2026-12-13 00:00:00|4096|";
    win32::Win32InternetApi internet;
    win32::Win32AnsiCodePage ansi;
    TIEHttp http({internet, ansi, nullptr, nullptr, wintest::PumpMessages});
    IEHttpTransport transport(http);
    const ServiceReply reply =
        transport.Post(kLocalServiceUrl2, CheckForUpdatesRequest(L"67", kOtherUser, {line}));
    ASSERT_FALSE(reply.lines.empty());
    EXPECT_EQ(reply.lines[0].rfind(L"error", 0), std::wstring::npos) << reply.lines[0];
}

// Chooses a page in the navigation bar, as a click would.
void ShowCommunityPage(HWND window, int row) {
    const HWND bar = ControlById(window, app::kIdCommunityNavigation);
    ::SendMessageW(bar, LB_SETCURSEL, row, 0);
    ::SendMessageW(::GetParent(bar), WM_COMMAND,
                   MAKEWPARAM(app::kIdCommunityNavigation, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(bar));
}

// The list's rows once accept says they are what the test waits for.
Rows WaitForRows(HWND list, int columns, const std::function<bool(const Rows&)>& accept) {
    Rows rows = ListViewRows(list, columns);
    for (DWORD waited = 0; waited < kReplyTimeoutMs && !accept(rows); waited += 200) {
        ::Sleep(200);
        rows = ListViewRows(list, columns);
    }
    return rows;
}

std::function<bool(const Rows&)> Holding(const std::wstring& name, int column,
                                         const std::wstring& prefix) {
    return [=](const Rows& rows) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
            return row[0] == name && row[static_cast<size_t>(column)].rfind(prefix, 0) == 0;
        });
    };
}

int RowOf(const Rows& rows, const std::wstring& name, int column, const std::wstring& prefix) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i][0] == name && rows[i][static_cast<size_t>(column)].rfind(prefix, 0) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

class CommunityE2E : public CheckE2EBase {};

TEST_F(CommunityE2E, SearchOnlineAndSeeAnotherUsersUpdate) {
    ASSERT_TRUE(WriteSettings(exe, kSettings));
    // With the switch "debug", every screened reply is copied to reply.html,
    // the community lists' as well as the check's (no check runs here).
    const std::wstring debugCopy = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"reply.html";
    ::DeleteFileW(debugCopy.c_str());
    UpdaterProcess updater(exe, L"/local_url2 /debug");
    const HWND window = StartCheck(updater);
    ASSERT_NE(window, nullptr);
    ClickButton(ControlById(window, app::kIdCommunityPage));

    // The online search sends its filter trimmed.
    const HWND filter = ControlById(window, app::kIdOnlineSearchFilter);
    ::SendMessageW(filter, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"  e2e tool "));
    ClickButton(ControlById(window, app::kIdOnlineSearchButton));
    // Program name, Filename, Version, Popularity, Last updated, URL
    const Rows found = WaitForRows(ControlById(window, app::kIdOnlineSearchList), 6,
                                   Holding(L"Torvik E2E Tool", 1, L"scanfix_tool.exe"));
    const int tool = RowOf(found, L"Torvik E2E Tool", 1, L"scanfix_tool.exe");
    ASSERT_GE(tool, 0) << "the search found " << found.size() << " rows";
    EXPECT_EQ(found[static_cast<size_t>(tool)][2].rfind(L"10.0.2", 0), 0u)
        << "version "
        << std::string(found[static_cast<size_t>(tool)][2].begin(),
                       found[static_cast<size_t>(tool)][2].end());
    EXPECT_EQ(found[static_cast<size_t>(tool)][5], L"https://example.org/e2e-tool");
    for (const auto& row : found) {
        EXPECT_NE(row[0], L"Demo App") << "the filter is applied";
    }
    wintest::SaveWindowShot(window, L"e2e_community_search");
    const std::string copied = FileBytes(debugCopy);
    EXPECT_EQ(copied.rfind("\xEF\xBB\xBF", 0), 0u) << "UTF-8 with its mark";
    EXPECT_NE(copied.find("[results]\r\n"), std::string::npos) << copied.substr(0, 200);
    EXPECT_NE(copied.find("Torvik E2E Tool|scanfix_tool.exe|"), std::string::npos);

    // Latest Updates loads when shown, with what another user reported a
    // moment before; it keeps its rows when shown again, and "Refresh" asks
    // anew.
    const unsigned minor = 100 + ::GetTickCount() % 50000;
    const std::wstring first = L"10.7." + std::to_wstring(minor) + L" build:0";
    const std::wstring second = L"10.8." + std::to_wstring(minor) + L" build:0";
    ReportDemoToolAsAnotherUser(7, minor);
    const HWND updates = ControlById(window, app::kIdLatestUpdatesList);
    ShowCommunityPage(window, app::CommunityPages::kLatestUpdates);
    // Program name, Executable, Version, URL, Submission Date, Popularity
    const Rows loaded = WaitForRows(updates, 6, Holding(L"Demo Tool", 2, first));
    const int reported = RowOf(loaded, L"Demo Tool", 2, first);
    ASSERT_GE(reported, 0) << "the reported version is not listed";
    EXPECT_EQ(loaded[static_cast<size_t>(reported)][1], L"scanfix_tool.exe");

    ReportDemoToolAsAnotherUser(8, minor);
    ShowCommunityPage(window, app::CommunityPages::kLatestComments);
    ShowCommunityPage(window, app::CommunityPages::kLatestUpdates);
    EXPECT_EQ(ListViewRows(updates, 6), loaded) << "shown again, the page asks nothing";
    ClickButton(ControlById(window, app::kIdLatestUpdatesRefresh));
    const Rows refreshed = WaitForRows(updates, 6, Holding(L"Demo Tool", 2, second));
    const int newest = RowOf(refreshed, L"Demo Tool", 2, second);
    ASSERT_GE(newest, 0) << "the newer version is not listed after Refresh";
    wintest::SaveWindowShot(window, L"e2e_community_latest_updates");

    // Choosing the row shows its program's details.
    ASSERT_TRUE(SelectListRow(updates, newest));
    const HWND name = ControlById(window, app::kIdDetailsProgramName);
    std::wstring shown = TextOf(name);
    for (DWORD waited = 0; waited < kReplyTimeoutMs && shown != L"Demo Tool"; waited += 100) {
        ::Sleep(100);
        shown = TextOf(name);
    }
    EXPECT_EQ(shown, L"Demo Tool");
    EXPECT_EQ(updater.Close(), 0u);
}

} // namespace
} // namespace torvik::e2e
