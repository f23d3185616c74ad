/*
 * These tests build a private folder tree under the temp directory and put the Program Files scan
 * page in a test host window. They press its scan button by sending the parent a WM_COMMAND. Each
 * test creates the page with its own scan function: either the inventory's real scan pipeline, or
 * one that throws. During a scan, PageHooks pumps the thread's messages on each wait-loop turn and
 * passes worker failures to the page's scan. Errors reach the test through a sink that SetUp
 * installs and TearDown restores.
 */
#include <windows.h>

#include <commctrl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "app/Inventory.h"
#include "app/ProgramFilesScanPage.h"
#include "app/TestHost.h"
#include "common/Error.h"
#include "common/ProcessFlags.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Platform.h"

namespace torvik::app {
namespace {

using ::testing::ElementsAre;

// Holds every text NoteError receives while it is the error sink; SetUp clears it so each test
// starts empty.
std::vector<std::wstring> reported;
void NoteError(const std::wstring& text) {
    reported.push_back(text);
}

// Does nothing on each refill call, so the hooks can give the scan a list-view target without a
// real list.
class NoView : public ProgramListViewRefill {
public:
    void BeginUpdate() override {}
    void ClearItems() override {}
    void RefillProgramList() override {}
    void EndUpdate() override {}
};

// The main window's part in a scan: its wait loop turns handle the window's
// messages, and worker failures go to the diagnostics scan.
class PageHooks : public ScanHooks {
public:
    // Set by SetUp before any scan; ReportWorkerError dereferences it, so a worker failure before
    // that would hit a null pointer.
    ProgramFilesScanPage* page = nullptr;
    int turns = 0;
    NoView view;
    // Drains every pending message of this thread on each turn, so the host and page keep handling
    // messages while the scan waits; turns counts how often the loop ran.
    void WaitLoopTurn() override {
        ++turns;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    void PopupMsg(const std::wstring&) override {}
    std::vector<std::wstring> ExclusionLines() override { return {}; }
    ProgramListViewRefill& ProgramListView() override { return view; }
    void ReportWorkerError(const std::wstring& message) override {
        page->Scan().WorkerFailed(message);
    }
    void ApplyLastReplyToTempList() override {}
};

// The diagnostics page over the real scan pipeline, on a folder of its own
// standing in for Program Files.
class ProgramFilesScanPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wintest::ListViewClassesReady());
        // These flags are process-wide globals, so they are reset here to stop a value left by an
        // earlier test from carrying into this one.
        AppClosing = CancelRequested = false;
        previousSink = SetErrorSink(NoteError);
        reported.clear();
        wchar_t temp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH + 1, temp);
        // The process id in the folder name keeps parallel runs of the suite apart, e.g.
        // "...\Torvik Program Files 4242".
        root = std::wstring(temp) + L"Torvik Program Files " +
               std::to_wstring(::GetCurrentProcessId());
        for (const wchar_t* file :
             {L"\\Media Player\\player.exe", L"\\Media Player\\codec.DLL",
              L"\\Media Player\\readme.txt", L"\\Tools\\Archiver\\bin\\archiver.exe"}) {
            const std::wstring path = root + file;
            // Creates the parent folder: the path up to the last backslash, e.g.
            // root\Tools\Archiver\bin for archiver.exe.
            fs.ForceDirectories(path.substr(0, path.find_last_of(L'\\')));
            // The files only need to exist with some content; the tests check names and folders,
            // not bytes.
            ASSERT_TRUE(fs.WriteFileAtomic(path, "MZ"));
        }
        ASSERT_TRUE(host.Create(640, 260));
        hooks.page = &page;
    }
    void TearDown() override {
        SetErrorSink(previousSink);
        std::filesystem::remove_all(root);
    }

    // The button's click as its parent hears it.
    void Click() {
        ::SendMessageW(host.Handle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                       reinterpret_cast<LPARAM>(page.ScanButton()));
    }
    // Each row becomes "name | folder" from columns 0 and 1; sorting makes the expected list
    // alphabetical, whatever order the scan fills in.
    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> rows;
        const HWND list = page.Files().Handle();
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            wchar_t name[260] = L"", folder[260] = L"";
            ListView_GetItemText(list, row, 0, name, 260);
            ListView_GetItemText(list, row, 1, folder, 260);
            rows.push_back(std::wstring(name) + L" | " + folder);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    ErrorSink previousSink = nullptr;
    std::wstring root;
    win32::Win32FileSystem fs;
    win32::Win32ShellFolders shell;
    win32::Win32Processes processes;
    win32::Win32Dialogs dialogs{L"Torvik Updater"};
    const CommandLine args;
    const AppFolders folders{{fs, shell, processes, dialogs, args}};
    PageHooks hooks;
    Inventory inventory{fs, folders, hooks};
    wintest::TestHost host;
    ProgramFilesScanPage page;
};

TEST_F(ProgramFilesScanPageTest, ListsTheExecutablesAndLibrariesWithTheirFolders) {
    ASSERT_TRUE(page.Create(host.Handle(), root,
                            [this](const std::wstring& folder, bool recursive,
                                   const std::wstring& include, const std::wstring& exclude) {
                                return inventory.Pipeline.RunScanThread(folder, recursive, include,
                                                                        exclude);
                            }));
    page.LayOut(640, 260);
    // The caption names the standard folder even though the page was given root to scan.
    EXPECT_EQ(WindowText(page.ScanButton()), L"Scan c:\\program files");
    Click();
    // readme.txt is absent, so only the .exe and .DLL files are listed, the DLL with its case
    // kept; each folder ends in a backslash.
    EXPECT_THAT(Rows(), ElementsAre(L"archiver.exe | " + root + L"\\Tools\\Archiver\\bin\\",
                                    L"codec.DLL | " + root + L"\\Media Player\\",
                                    L"player.exe | " + root + L"\\Media Player\\"));
    EXPECT_TRUE(::IsWindowEnabled(page.ScanButton()));
    EXPECT_TRUE(reported.empty());
    wintest::SaveWindowShot(host.Handle(), L"other_page_scan");

    // A second scan replaces the rows.
    std::filesystem::remove(root + L"\\Media Player\\codec.DLL");
    Click();
    // Two rows rather than five shows that the second click cleared the first scan's rows before
    // filling again.
    EXPECT_EQ(Rows().size(), 2u);
}

// What ends a listing is shown, and the button comes back for another try.
TEST_F(ProgramFilesScanPageTest, AFailedScanIsReported) {
    ASSERT_TRUE(page.Create(host.Handle(), root,
                            [](const std::wstring&, bool, const std::wstring&,
                               const std::wstring&) -> std::vector<TFileType> {
                                // The thrown error must reach the error sink, which puts its text
                                // into reported.
                                throw TorvikError(L"The folder cannot be listed");
                            }));
    Click();
    EXPECT_THAT(reported, ElementsAre(L"The folder cannot be listed"));
    EXPECT_EQ(ListView_GetItemCount(page.Files().Handle()), 0);
    EXPECT_TRUE(::IsWindowEnabled(page.ScanButton()));
}

} // namespace
} // namespace torvik::app
