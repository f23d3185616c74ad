/*
 * Drives the install wizard window in-process. Each test creates and shows its own wizard, sets
 * its texts or page, and checks the result through Win32 messages and control visibility, saving
 * screenshots along the way. Drops are simulated by sending WM_DROPFILES with a hand-built
 * CF_HDROP block from MakeDrop. The browse test relies on a thread timer that fires inside the
 * modal folder dialog's own loop. That timer and the FindDialog enumeration callback share three
 * globals, which the test resets before clicking.
 */
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "WinTestSupport.h"
#include "app/FileDrag.h"
#include "app/InstallWizard.h"
#include "common/Text.h"

namespace torvik::app {
namespace {

// IsWindowVisible is also false when a parent is hidden or the id names no control, so "visible"
// here means really on screen within the shown wizard.
bool Visible(HWND wizard, int id) {
    return ::IsWindowVisible(::GetDlgItem(wizard, id)) != FALSE;
}

TEST(InstallWizardTest, EachPageShowsItsOwnControls) {
    InstallWizard wizard({L"Torvik Updater", L"1.0.0 build:1", false});
    ASSERT_TRUE(wizard.Create());
    const HWND hwnd = reinterpret_cast<HWND>(wizard.Handle());
    ::ShowWindow(hwnd, SW_SHOW);
    // Every page's text is filled in before the loop, so each screenshot shows a populated page.
    wizard.SetFolderText(L"C:\\Tools\\X");
    wizard.SetErrorMessage(L"Could not create destination path");
    wizard.SetCompletedLines({L"", L"Installation completed.", L""});
    wizard.SetUninstallFolderText(L"C:\\Tools\\X\\");

    using Page = InstallView::Page;
    const struct {
        Page page;
        int shown; // a control only this page shows
        const wchar_t* shot;
    } pages[] = {
        {Page::Welcome, kIdWizardFolder, L"install_page_welcome"},
        {Page::Installing, 0, L"install_page_installing"},
        {Page::Error, kIdWizardErrorMessage, L"install_page_error"},
        {Page::Completed, kIdWizardCompleted, L"install_page_completed"},
        {Page::Uninstall, kIdWizardUninstallFolder, L"install_page_uninstall"},
        {Page::Manual, kIdWizardFolderView, L"install_page_manual"},
    };
    const int pageControls[] = {kIdWizardFolder, kIdWizardErrorMessage, kIdWizardCompleted,
                                kIdWizardUninstallFolder, kIdWizardFolderView};
    for (const auto& p : pages) {
        wizard.ShowPage(p.page);
        for (const int id : pageControls) {
            // Each listed control must be visible exactly when it is this page's own control. The
            // failure message prints the page number and the control id.
            EXPECT_EQ(Visible(hwnd, id), id == p.shown) << static_cast<int>(p.page) << " " << id;
        }
        // The settings' place shows only after "advanced >>".
        EXPECT_FALSE(Visible(hwnd, kIdWizardSettingsLocation));
        wintest::SaveWindowShot(hwnd, p.shot);
    }
    // Boxes as the wizard first shows them.
    const InstallChoices choices = wizard.Choices();
    EXPECT_TRUE(choices.desktopIcon);
    EXPECT_FALSE(choices.quickLaunchIcon);
    EXPECT_TRUE(choices.startMenuIcon);
    EXPECT_FALSE(choices.roaming);
}

TEST(InstallWizardTest, UninstallModeSwapsTheButtons) {
    InstallWizard wizard({L"Torvik Updater", L"1.0.0 build:1", true});
    ASSERT_TRUE(wizard.Create());
    const HWND hwnd = reinterpret_cast<HWND>(wizard.Handle());
    ::ShowWindow(hwnd, SW_SHOW);
    wizard.UnInstall();
    EXPECT_TRUE(Visible(hwnd, kIdWizardUninstall));
    EXPECT_FALSE(Visible(hwnd, kIdWizardInstall));
    EXPECT_FALSE(Visible(hwnd, kIdWizardUninstallLink));
    EXPECT_TRUE(Visible(hwnd, kIdWizardUninstallFolder));
}

// A CF_HDROP handle listing paths, as the shell hands one to a window that
// accepts dropped files.
HGLOBAL MakeDrop(const std::vector<std::wstring>& paths) {
    // Builds the double-null-terminated list that CF_HDROP expects: each path, then its
    // terminator, then one extra. For example, {"C:\\a"} becomes "C:\\a\0\0".
    std::wstring list;
    for (const auto& path : paths) {
        list += path;
        list.push_back(L'\0');
    }
    list.push_back(L'\0');
    // The byte count covers the header plus every character of the list, including both
    // terminators.
    const size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND allocates moveable, zero-filled memory, so the header's drop point and its non-client
    // flag start at zero.
    const HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    // pFiles is the offset of the list from the start of the block. The list sits right after the
    // header, and fWide marks it as UTF-16.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::copy(list.begin(), list.end(), reinterpret_cast<wchar_t*>(drop + 1));
    ::GlobalUnlock(memory);
    return memory;
}

TEST(InstallWizardTest, HeaderPicturesHintsAndTheFolderBoxsBrowseButton) {
    InstallWizard wizard({L"Torvik Updater", L"1.0.0 build:1", false});
    ASSERT_TRUE(wizard.Create());
    const HWND hwnd = reinterpret_cast<HWND>(wizard.Handle());
    ::ShowWindow(hwnd, SW_SHOW);
    for (const int id : {kIdWizardLogo, kIdWizardStrip}) {
        // A non-zero STM_GETIMAGE result means a bitmap is set on that static control.
        EXPECT_NE(::SendDlgItemMessageW(hwnd, id, STM_GETIMAGE, IMAGE_BITMAP, 0), 0) << id;
    }
    EXPECT_TRUE(Visible(hwnd, kIdWizardFolderBrowse));
    // The tooltip stays up for 10000 ms before it hides itself.
    EXPECT_EQ(::SendMessageW(wizard.Hints(), TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 10000);
    // The settings place's hint.
    EXPECT_EQ(::SendMessageW(wizard.Hints(), TTM_GETTOOLCOUNT, 0, 0), 1);
    // Its own button on the taskbar.
    EXPECT_NE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    wizard.SetFolderText(L"C:\\Tools\\X");
    wintest::SaveWindowShot(hwnd, L"install_wizard_header");
}

TEST(InstallWizardTest, ADroppedFolderFillsTheFolderBoxAFileDoesNot) {
    InstallWizard wizard({L"Torvik Updater", L"1.0.0 build:1", false});
    ASSERT_TRUE(wizard.Create());
    const HWND hwnd = reinterpret_cast<HWND>(wizard.Handle());
    ::ShowWindow(hwnd, SW_SHOW);
    wizard.SetFolderText(L"C:\\Tools\\X");
    const std::wstring exe = wintest::BesideTestExe(L"win_tests.exe");
    // The folder is the exe's path cut at its last backslash, so it has no trailing backslash.
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));

    ::SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({exe})), 0);
    // A drop holding only a file leaves the folder box unchanged.
    EXPECT_EQ(wizard.FolderText(), L"C:\\Tools\\X");
    ::SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({folder, exe})), 0);
    // A drop that lists the folder followed by a file fills the box with the folder.
    EXPECT_EQ(wizard.FolderText(), folder);
    // Not while another page shows.
    wizard.ShowPage(InstallView::Page::Completed);
    ::SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({L"C:\\windows"})), 0);
    // On another page, even an existing folder is ignored.
    EXPECT_EQ(wizard.FolderText(), folder);
}

TEST(InstallWizardTest, TheManualPageListsTheFolderAndOffersItsFilesForDragging) {
    const std::wstring folder = wintest::BesideTestExe(L"manual_page_test");
    std::error_code ignored;
    // The error_code overload keeps a missing folder from throwing, so the first run starts just
    // as a later one does.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(::CopyFileW(wintest::BesideTestExe(L"mutex_probe.exe").c_str(),
                            (folder + L"\\updater.exe").c_str(), FALSE));
    // The subfolder is present, yet the list must hold one item, so folders are not listed.
    std::filesystem::create_directories(folder + L"\\sub");
    {
        // The inner scope destroys the wizard before the folder is removed at the end.
        InstallWizard wizard({L"Torvik Updater", L"1.0.0 build:1", false});
        ASSERT_TRUE(wizard.Create());
        const HWND hwnd = reinterpret_cast<HWND>(wizard.Handle());
        ::ShowWindow(hwnd, SW_SHOW);
        wizard.ShowPage(InstallView::Page::Manual);
        wizard.ShowPleaseWait(true);
        EXPECT_TRUE(Visible(hwnd, kIdWizardPleaseWait));
        wintest::SaveWindowShot(hwnd, L"install_page_manual_wait");
        wizard.ShowFolderView(folder);
        wizard.ShowPleaseWait(false);
        EXPECT_FALSE(Visible(hwnd, kIdWizardPleaseWait));
        const HWND files = ::GetDlgItem(hwnd, kIdWizardFolderView);
        ASSERT_EQ(::SendMessageW(files, LVM_GETITEMCOUNT, 0, 0), 1);
        EXPECT_EQ(wizard.FolderView().Files(),
                  std::vector<std::wstring>{folder + L"\\updater.exe"});
        wintest::SaveWindowShot(hwnd, L"install_page_manual_files");

        // What a drag hands over: the file, as Explorer's own drag does.
        const auto data = FileDataObject(hwnd, wizard.FolderView().Files().front());
        ASSERT_TRUE(data);
        // The request is for CF_HDROP content in an HGLOBAL; lindex -1 means all of it.
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        ASSERT_EQ(data->GetData(&format, &medium), S_OK);
        EXPECT_EQ(DroppedPaths(static_cast<HDROP>(medium.hGlobal)),
                  std::vector<std::wstring>{folder + L"\\updater.exe"});
        ::ReleaseStgMedium(&medium);

        wizard.HideFolderView();
        EXPECT_EQ(::SendMessageW(files, LVM_GETITEMCOUNT, 0, 0), 0);
        EXPECT_FALSE(Visible(hwnd, kIdWizardFolderView));
    }
    std::filesystem::remove_all(folder, ignored);
}

// The folder dialog the browse button opened, found from a timer that runs
// inside the dialog's own message loop.
HWND g_folderDialog = nullptr;
// The dialog found by FindDialog, the wizard that must own it, and the timer ticks since the
// click. Tests reset all three before the click.
HWND g_dialogOwner = nullptr;
int g_ticks = 0;

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM anyOwner) {
    // A 16-character buffer holds "#32770", the standard dialog class. Longer class names are cut
    // off and simply fail the comparison.
    wchar_t cls[16] = {};
    ::GetClassNameW(hwnd, cls, 16);
    if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(hwnd) &&
        (anyOwner != 0 || ::GetWindow(hwnd, GW_OWNER) == g_dialogOwner)) {
        g_folderDialog = hwnd;
        // Returning FALSE stops the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

// A thread timer with no window runs from whichever loop dispatches it, here the folder dialog's
// modal loop. On a 200 ms timer, 50 ticks make the ten seconds named below.
void CALLBACK AcceptFolderDialog(HWND, UINT, UINT_PTR id, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, 0);
    if (g_folderDialog != nullptr) {
        ::KillTimer(nullptr, id);
        wintest::SaveWindowShot(g_folderDialog, L"install_folder_dialog");
        ::PostMessageW(g_folderDialog, WM_COMMAND, IDOK, 0);
    } else if (++g_ticks == 50) {
        // Ten seconds without the wizard's dialog: end whatever dialog
        // holds the thread, so the test fails instead of hanging.
        ::KillTimer(nullptr, id);
        ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, 1);
        if (g_folderDialog != nullptr) {
            ::PostMessageW(g_folderDialog, WM_COMMAND, IDCANCEL, 0);
            // Clearing the handle makes the test's ASSERT_NE fail rather than pass on a cancelled
            // stray dialog.
            g_folderDialog = nullptr;
        }
    }
}

TEST(InstallWizardTest, TheBrowseButtonOpensTheFolderDialogAtTheBoxsFolder) {
    InstallWizard wizard({L"Torvik Updater", L"1.0.0 build:1", false});
    ASSERT_TRUE(wizard.Create());
    const HWND hwnd = reinterpret_cast<HWND>(wizard.Handle());
    ::ShowWindow(hwnd, SW_SHOW);
    const std::wstring exe = wintest::BesideTestExe(L"win_tests.exe");
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    wizard.SetFolderText(folder);
    g_folderDialog = nullptr;
    g_dialogOwner = hwnd;
    g_ticks = 0;
    // The timer has no window, so KillTimer takes the returned id. The callback also kills it by
    // that id once it acts.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 200, AcceptFolderDialog);
    // The dialog's loop runs inside this click until the timer presses OK.
    ::SendMessageW(::GetDlgItem(hwnd, kIdWizardFolderBrowse), BM_CLICK, 0, 0);
    ::KillTimer(nullptr, timer);
    ASSERT_NE(g_folderDialog, nullptr);
    // SameTextAscii compares the texts instead of ==. The failure message prints what the box
    // holds.
    EXPECT_TRUE(SameTextAscii(wizard.FolderText(), folder)) << wizard.FolderText();
}

} // namespace
} // namespace torvik::app
