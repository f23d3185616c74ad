/*
 * Drives a running updater through its settings panel and privacy warning from outside the
 * process, using the shared helpers to post menu commands, clicks and Esc, then poll until the
 * effect shows. The panel's controls are found by class and caption, not by id. Each button press
 * is only posted, so every check after one waits in a short loop. The persistence tests start the
 * program two or three times against the same updater.ini. They check after each restart what the
 * previous run kept.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "UpdaterProcess.h"
#include "WinTestSupport.h"
#include "app/MainWindowIds.h"

namespace torvik::e2e {
namespace {

// LVM_GETITEMCOUNT counts rows in the list view of the updater process; no cross-process buffer is
// needed because the count comes back as the result.
int ListRows(HWND list) {
    return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

bool IsChecked(HWND box) {
    return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The settings panel's controls a test changes, found by their captions.
struct SettingsPanel {
    // Each handle stays nullptr until Open finds it; Open may be called again on the same object
    // to refill every field from a new process.
    HWND panel = nullptr;
    HWND customList = nullptr, customName = nullptr, customAdd = nullptr;
    HWND exclusions = nullptr, exclusionName = nullptr, exclusionAdd = nullptr;
    HWND drivers = nullptr;

    // Opens the panel from the menu (the custom programs page).
    bool Open(HWND window) {
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(app::kMenuAddCustomProgram, 0), 0);
        panel = WaitForPanel(window, L"Settings", 10000);
        if (panel == nullptr) {
            return false;
        }
        // The match is on exact text, so "Add" below does not find "Add program" and each button
        // resolves to its own page.
        customAdd = FindDescendant(panel, L"BUTTON", L"Add program");
        exclusionAdd = FindDescendant(panel, L"BUTTON", L"Add");
        drivers = FindDescendant(panel, L"BUTTON", L"Display Drivers");
        if (!customAdd || !exclusionAdd || !drivers) {
            return false;
        }
        // The list and edit boxes are taken as the first child of their class on the page that
        // holds the matching Add button, which is why the buttons are looked up first.
        customList = ::FindWindowExW(::GetParent(customAdd), nullptr, WC_LISTVIEWW, nullptr);
        customName = ::FindWindowExW(::GetParent(customAdd), nullptr, L"EDIT", nullptr);
        exclusions = ::FindWindowExW(::GetParent(exclusionAdd), nullptr, L"LISTBOX", nullptr);
        exclusionName = ::FindWindowExW(::GetParent(exclusionAdd), nullptr, L"EDIT", nullptr);
        // False if any of the four was not found, so a test can assert on Open alone.
        return customList && customName && exclusions && exclusionName;
    }
};

// The settings panel from the menu: a custom program is added once, its
// second addition is refused with the duplicate message, and the panel's
// pages are those of the navigation bar.
TEST(SettingsPanelE2E, ACustomProgramIsAddedOnceAndThePanelCloses) {
    const std::wstring exe = UpdaterExe();
    ASSERT_TRUE(WriteSettings(exe, kNoAutoCheck));
    UpdaterProcess updater(exe, L"");
    const HWND window = updater.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(app::kMenuAddCustomProgram, 0), 0);
    const HWND panel = WaitForPanel(window, L"Settings", 10000);
    ASSERT_NE(panel, nullptr);
    // The navigation bar lies beside the pages, not on one.
    const HWND body = FindDescendant(panel, L"TorvikCaptionPanelBody", L"");
    const HWND nav = ::FindWindowExW(body, nullptr, L"LISTBOX", nullptr);
    ASSERT_NE(nav, nullptr);
    // Three entries are expected, with the first selected because the menu command opens the
    // custom programs page.
    EXPECT_EQ(::SendMessageW(nav, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(::SendMessageW(nav, LB_GETCURSEL, 0, 0), 0) << "the custom programs page";

    const HWND add = FindDescendant(panel, L"BUTTON", L"Add program");
    ASSERT_NE(add, nullptr);
    // The page is the button's parent; it must be the visible one, not a hidden sibling page.
    const HWND page = ::GetParent(add);
    EXPECT_TRUE(::IsWindowVisible(page));
    const HWND list = ::FindWindowExW(page, nullptr, WC_LISTVIEWW, nullptr);
    const HWND name = ::FindWindowExW(page, nullptr, L"EDIT", nullptr); // the program's name
    ASSERT_TRUE(list && name);
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L" Portable Tool "));
    ClickButton(add);
    // ClickButton only posts, so this waits up to 50 × 100 ms = 5 s for the row to appear.
    for (int i = 0; i < 50 && ListRows(list) == 0; ++i) {
        ::Sleep(100);
    }
    EXPECT_EQ(ListRows(list), 1);
    wintest::SaveWindowShot(window, L"settings_panel");

    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"portable tool"));
    ClickButton(add);
    const HWND box = WaitForBox(updater.Id(), L"", 10000); // a box without caption
    ASSERT_NE(box, nullptr);
    // The message quotes the name as typed the second time, not as it is stored.
    EXPECT_EQ(BoxText(box), L"Program \"portable tool\" is already in the list");
    PressOk(box);
    // Checked right after OK: the refused addition must leave the single row.
    EXPECT_EQ(ListRows(list), 1);

    ClickButton(FindDescendant(panel, L"BUTTON", L"Close"));
    for (int i = 0; i < 50 && ::IsWindowVisible(panel); ++i) {
        ::Sleep(100);
    }
    EXPECT_FALSE(::IsWindowVisible(panel));
    // A clean close through WM_CLOSE must end with exit code 0.
    EXPECT_EQ(updater.Close(), 0u);
}

// What the user changes on the panel is kept when the panel closes (here by
// Esc through the program's message loop), with no check or login after it:
// the next start shows it.
TEST(SettingsPanelE2E, ChangesOnThePanelAreKeptForTheNextStart) {
    const std::wstring exe = UpdaterExe();
    ASSERT_TRUE(WriteSettings(exe, kNoAutoCheck));
    {
        UpdaterProcess updater(exe, L"");
        const HWND window = updater.WaitForWindow();
        ASSERT_NE(window, nullptr);
        SettingsPanel settings;
        ASSERT_TRUE(settings.Open(window));
        ::SendMessageW(settings.customName, WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(L"Kept Portable Tool"));
        ClickButton(settings.customAdd);
        ::SendMessageW(settings.exclusionName, WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(L"kept-exclusion"));
        ClickButton(settings.exclusionAdd);
        // Both additions were posted; the loop waits up to 5 s until both lists hold a row.
        for (int i = 0; i < 50 && (ListRows(settings.customList) == 0 ||
                                   ::SendMessageW(settings.exclusions, LB_GETCOUNT, 0, 0) == 0);
             ++i) {
            ::Sleep(100);
        }
        ASSERT_EQ(ListRows(settings.customList), 1);
        ASSERT_EQ(::SendMessageW(settings.exclusions, LB_GETCOUNT, 0, 0), 1);
        ::SendMessageW(settings.drivers, BM_SETCHECK, BST_CHECKED, 0);

        // Esc is posted to whichever control has focus in the window's thread, so it goes through
        // the program's own key handling.
        PressEscape(window);
        EXPECT_TRUE(WaitHidden(settings.panel)) << "Esc closes the settings panel";
        EXPECT_EQ(updater.Close(), 0u);
    }
    UpdaterProcess updater(exe, L"");
    const HWND window = updater.WaitForWindow();
    ASSERT_NE(window, nullptr);
    SettingsPanel settings;
    ASSERT_TRUE(settings.Open(window));
    ASSERT_EQ(ListRows(settings.customList), 1);
    // One column is read, and the first cell of the first row holds the program's name.
    EXPECT_EQ(ListViewRows(settings.customList, 1)[0][0], L"Kept Portable Tool");
    ASSERT_EQ(::SendMessageW(settings.exclusions, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(ListBoxLine(settings.exclusions, 0), L"kept-exclusion");
    EXPECT_TRUE(IsChecked(settings.drivers));
    // Closing the window with the panel open keeps its changes too.
    ::SendMessageW(settings.drivers, BM_SETCHECK, BST_UNCHECKED, 0);
    // The panel is still open here; Close sends WM_CLOSE to the main window, and the third start
    // must see the unchecked box.
    EXPECT_EQ(updater.Close(), 0u);

    UpdaterProcess again(exe, L"");
    const HWND third = again.WaitForWindow();
    ASSERT_NE(third, nullptr);
    // The same struct is reused; Open overwrites every handle with those of the new process.
    ASSERT_TRUE(settings.Open(third));
    EXPECT_FALSE(IsChecked(settings.drivers));
    EXPECT_EQ(ListRows(settings.customList), 1);
    EXPECT_EQ(again.Close(), 0u);
}

// Esc closes the privacy warning (sending nothing) and the login panel; the
// privacy choice made with OK is kept although the check that follows
// fails (no service listens), so the next check asks no more.
TEST(SettingsPanelE2E, EscClosesThePanelsAndThePrivacyChoiceIsKept) {
    const std::wstring exe = UpdaterExe();
    ASSERT_TRUE(WriteSettings(exe, kNoAutoCheck));
    {
        UpdaterProcess updater(exe, L"/local_url2");
        const HWND window = updater.WaitForWindow();
        ASSERT_NE(window, nullptr);
        const HWND start = ControlById(window, app::kIdStart);
        ClickButton(start);
        HWND privacy = WaitForPanel(window, L"Privacy warning");
        ASSERT_NE(privacy, nullptr);
        PressEscape(window);
        EXPECT_TRUE(WaitHidden(privacy)) << "Esc is the warning's Cancel";
        // No message box within 2 s means the Cancel sent no check and so produced no error.
        EXPECT_EQ(WaitForBox(updater.Id(), L"", 2000), nullptr) << "nothing was sent";

        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(app::kMenuMyAccount, 0), 0);
        const HWND login = WaitForPanel(window, L"Login", 10000);
        ASSERT_NE(login, nullptr);
        PressEscape(window);
        EXPECT_TRUE(WaitHidden(login)) << "Esc hides the login panel";

        // The start button may stay disabled for a while after the cancelled check, so this waits
        // up to 10 s before clicking again.
        for (int i = 0; i < 100 && !::IsWindowEnabled(start); ++i) {
            ::Sleep(100);
        }
        ClickButton(start);
        privacy = WaitForPanel(window, L"Privacy warning");
        ASSERT_NE(privacy, nullptr);
        const HWND dontShow =
            FindDescendant(privacy, L"BUTTON", L"Don't show this warning in the future");
        ASSERT_NE(dontShow, nullptr);
        ::SendMessageW(dontShow, BM_SETCHECK, BST_CHECKED, 0);
        ClickButton(FindDescendant(privacy, L"BUTTON", L"OK"));
        const HWND failed = WaitForBox(updater.Id(), L"");
        ASSERT_NE(failed, nullptr) << "the check was sent";
        // rfind at position 0 only tests that the box text begins with this prefix; the full text
        // is streamed on failure.
        EXPECT_EQ(BoxText(failed).rfind(L"Wininet error # 12029", 0), 0u) << BoxText(failed);
        PressOk(failed);
        EXPECT_EQ(updater.Close(), 0u);
    }
    // The autorun argument starts a check at once; with the choice kept, an error box comes
    // without the warning first.
    UpdaterProcess updater(exe, L"/local_url2 /autorun");
    const HWND window = updater.WaitForWindow();
    ASSERT_NE(window, nullptr);
    const HWND failed = WaitForBox(updater.Id(), L"");
    ASSERT_NE(failed, nullptr) << "the check is sent without asking";
    const HWND privacy = FindDescendant(window, L"TorvikCaptionPanel", L"Privacy warning");
    // Passes when the warning panel does not exist or exists but is hidden.
    EXPECT_FALSE(privacy != nullptr && ::IsWindowVisible(privacy));
    PressOk(failed);
    EXPECT_EQ(updater.Close(), 0u);
}

} // namespace
} // namespace torvik::e2e
