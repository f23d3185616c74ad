// The about window starts its web address and the settings folder through
// the starts its opener hands in (the main window's shell operations).
#include <windows.h>

#include <gtest/gtest.h>

#include "WinTestSupport.h"
#include "app/AboutWindow.h"
#include "app/MessageLoop.h"
#include "app/ReportedErrors.h"

namespace torvik::app {
namespace {

TEST(AboutWindowStarts, TheLinkOpensTheSiteAndCtrlSTheSettingsFolder) {
    AboutFacts facts;
    facts.appId = L"updater";
    facts.settingsFolder = L"C:\\users\\joe\\AppData\\Local\\Torvik Software";
    facts.siteRoot = L"http://127.0.0.1:1245/";
    std::vector<std::wstring> addresses, folders;
    AboutWindow about(facts, {[&](const std::wstring& a) { addresses.push_back(a); },
                              [&](const std::wstring& f) { folders.push_back(f); }});
    ASSERT_TRUE(about.Create(nullptr));
    ::ShowWindow(about.Handle(), SW_SHOW);

    ::SendMessageW(about.Handle(), kWmShortcutKey, 'S', 0);
    EXPECT_EQ(folders, std::vector<std::wstring>{facts.settingsFolder});
    EXPECT_TRUE(addresses.empty());

    const HWND link = about.WebsiteLabel();
    ::SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(addresses, std::vector<std::wstring>{L"http://127.0.0.1:1245/?ref=updater"});
    ::DestroyWindow(about.Handle());
}

TEST(AboutWindowStarts, WithoutStartsNothingStartsAndNothingFails) {
    // A start called though none was handed in would fail inside the window
    // procedure, which hands the failure to the error handling.
    const wintest::ReportedErrors errors;
    AboutWindow about(AboutFacts{});
    ASSERT_TRUE(about.Create(nullptr));
    ::SendMessageW(about.Handle(), kWmShortcutKey, 'S', 0);
    ::SendMessageW(about.WebsiteLabel(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageW(about.WebsiteLabel(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(errors.Texts(), std::vector<std::wstring>{});
    // The same window does report a failure of its own: Ctrl+B.
    ::SendMessageW(about.Handle(), kWmShortcutKey, 'B', 0);
    EXPECT_EQ(errors.Texts(), std::vector<std::wstring>{L"bug report test"});
    ::DestroyWindow(about.Handle());
}

} // namespace
} // namespace torvik::app
