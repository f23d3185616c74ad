#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "WinTestSupport.h"
#include "common/Error.h"
#include "common/PathUtils.h"
#include "common/Text.h"
#include "inventory/AppFolders.h"
#include "inventory/ShellLinkResolve.h"
#include "inventory/ShellOperations.h"
#include "inventory/ShortcutIcons.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32ShellLinks.h"
#include "platform/win32/Win32System.h"
#include "unit/fakes/FakePlatform.h"

namespace torvik::win32 {
namespace {

class ShellOperationsWinTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = wintest::BesideTestExe(L"shell_ops_test");
        ASSERT_TRUE(RemoveFolder(folder));
        ASSERT_TRUE(fs.ForceDirectories(folder));
    }
    void TearDown() override { EXPECT_TRUE(RemoveFolder(folder)); }

    // A command process that has just ended may hold its working folder for
    // a moment longer.
    static bool RemoveFolder(const std::wstring& path) {
        return WaitFor(
            [&] {
                std::error_code error;
                std::filesystem::remove_all(path, error);
                return !error;
            },
            10000);
    }

    // Polls for up to timeoutMs until done() holds.
    template <typename Done> static bool WaitFor(Done done, DWORD timeoutMs) {
        const DWORD start = ::GetTickCount();
        while (!done()) {
            if (::GetTickCount() - start > timeoutMs) {
                return false;
            }
            ::Sleep(100);
        }
        return true;
    }

    std::wstring folder;
    Win32FileSystem fs;
    Win32ShellFolders shell;
    Win32Processes processes;
    testing::FakeDialogs dialogs; // records the messages instead of waiting for a click
    CommandLine args;
    Win32ShellLinks links;
    Win32OsVersion os;
    AppFolders folders{{fs, shell, processes, dialogs, args}};
    ShellOperations ops{folders, links, os};
};

TEST_F(ShellOperationsWinTest, DelayedDeletionRemovesTheFileAndItsEmptiedFolder) {
    const std::wstring alone = folder + L"\\Alone\\updater.exe";
    const std::wstring shared = folder + L"\\Shared & Co\\updater.exe";
    const std::wstring neighbour = folder + L"\\Shared & Co\\updater.ini";
    for (const auto& file : {alone, shared, neighbour}) {
        ASSERT_TRUE(fs.ForceDirectories(ExtractFilePath(file)));
        ASSERT_TRUE(fs.WriteFileAtomic(file, "MZ"));
    }
    // Wine's cmd knows "choice" only in its old form and does not wait:
    // the files go at once here, a second later on Windows.
    ops.DeleteFileAndFolderDelayed(alone);
    ops.DeleteFileAndFolderDelayed(shared);
    EXPECT_TRUE(WaitFor(
        [&] { return !fs.FileExists(alone) && !fs.DirectoryExists(ExtractFilePath(alone)); },
        15000));
    EXPECT_TRUE(WaitFor([&] { return !fs.FileExists(shared); }, 15000));
    // The folder with the user's settings in it stays, and so do they.
    EXPECT_TRUE(fs.FileExists(neighbour));
}

TEST_F(ShellOperationsWinTest, CommandLinesStartOrNameTheirFailure) {
    const std::wstring marker = folder + L"\\started.txt";
    ops.WinExecuteNoWaitW(L"cmd.exe /C echo x > \"" + marker + L"\"", ShowMode::Hidden);
    EXPECT_TRUE(WaitFor([&] { return fs.FileExists(marker); }, 10000));
    EXPECT_NE(ops.WinExecEx(L"cmd.exe /C exit 0", ShowMode::Hidden), 0u);

    const std::wstring missing = folder + L"\\no_such_program.exe /x";
    try {
        ops.WinExecuteNoWaitW(missing, ShowMode::Hidden);
        ADD_FAILURE() << "started";
    } catch (const TorvikError& e) {
        EXPECT_EQ(e.Message(), L"Could not execute cmd: " + missing);
    }
    try {
        ops.WinExecEx(missing, ShowMode::Hidden);
        ADD_FAILURE() << "started";
    } catch (const TorvikError& e) {
        EXPECT_NE(e.Message().find(L"Code: 2."), std::wstring::npos) << e.what();
    }
}

TEST_F(ShellOperationsWinTest, ShellExecWRunsAFileInItsOwnFolder) {
    // The script writes into its working folder, which ShellExecW makes the
    // script's own folder.
    const std::wstring script = folder + L"\\mark.cmd";
    ASSERT_TRUE(fs.WriteFileAtomic(script, "@echo off\r\necho x > marked.txt\r\n"));
    EXPECT_GT(ops.ShellExecW(script, L"", L""), 32);
    EXPECT_TRUE(WaitFor([&] { return fs.FileExists(folder + L"\\marked.txt"); }, 10000));
    // A shortcut whose target is gone starts nothing.
    ASSERT_TRUE(links.Create(folder + L"\\gone.lnk", {folder + L"\\gone.exe", L"", L"", L"", 0}));
    EXPECT_EQ(ops.ShellExecW(folder + L"\\gone.lnk", L"", L""), -1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].rfind(L"Could not find target file: ", 0), 0u);
}

TEST_F(ShellOperationsWinTest, ElevatedStartReportsTheExitCode) {
    // Wine has no elevation prompt: "runas" starts the program as it is.
    const std::wstring probe = wintest::BesideTestExe(L"mutex_probe.exe");
    EXPECT_NE(ops.ShellExecEx_RunElevated(probe, L"", L"", 0, true), 0);
    EXPECT_EQ(ops.LastExitCode(), 2u); // the probe's answer to bad usage
    // Not waited for: no exit code kept. (A file that cannot start is left
    // out: the shell reports it in a box of its own, which would wait here.)
    EXPECT_NE(ops.ShellExecEx_RunElevated(probe, L"", L"", 0, false), 0);
    EXPECT_EQ(ops.LastExitCode(), 0u);
}

TEST_F(ShellOperationsWinTest, RunningProcessesIncludeThisOneAndWhoStartedEach) {
    EXPECT_EQ(processes.ProcessId(), ::GetCurrentProcessId());
    const auto self = processes.RunningProcesses();
    const auto own = std::find_if(self.begin(), self.end(), [&](const RunningProcess& p) {
        return p.id == processes.ProcessId();
    });
    ASSERT_NE(own, self.end());
    EXPECT_TRUE(SameTextAscii(own->name, L"win_tests.exe")) << own->name;
    // A child started here (held suspended, so that it stays) names this
    // process as its parent.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    std::wstring line = L"\"" + wintest::BesideTestExe(L"mutex_probe.exe") + L"\"";
    ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                 nullptr, nullptr, &startup, &child));
    const auto running = processes.RunningProcesses();
    const auto found = std::find_if(running.begin(), running.end(), [&](const RunningProcess& p) {
        return p.id == child.dwProcessId;
    });
    ASSERT_NE(found, running.end());
    EXPECT_EQ(found->parentId, processes.ProcessId());
    EXPECT_TRUE(SameTextAscii(found->name, L"mutex_probe.exe")) << found->name;
    ::TerminateProcess(child.hProcess, 0);
    ::WaitForSingleObject(child.hProcess, 5000);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
}

TEST_F(ShellOperationsWinTest, StartMenuShortcutsResolveAndGoWithTheirFolder) {
    const ShortcutIcons icons(folders, links);
    const std::wstring menu = folder + L"\\Programs\\Torvik Software";
    const std::wstring target = wintest::BesideTestExe(L"mutex_probe.exe");
    ASSERT_TRUE(icons.CreateStartMenuIcon(menu, target, L"Torvik Updater", L""));
    ASSERT_TRUE(icons.CreateStartMenuIcon(menu, target, L"Uninstall Torvik Updater", L"uninstall"));

    const std::wstring entry = menu + L"\\Torvik Updater.lnk";
    const std::wstring uninstall = menu + L"\\Uninstall Torvik Updater.lnk";
    EXPECT_TRUE(SameTextAscii(ResolveLink(links, fs, entry), target));
    const ShellLinkData data = links.Read(uninstall);
    EXPECT_TRUE(SameTextAscii(data.path, target));
    EXPECT_EQ(data.arguments, L"uninstall");
    EXPECT_TRUE(
        SameTextAscii(data.workingDirectory, RemoveTrailingBackslash(ExtractFilePath(target))) ||
        SameTextAscii(data.workingDirectory, ExtractFilePath(target)))
        << data.workingDirectory;
    EXPECT_EQ(data.iconFile, L"shell32.dll");
    EXPECT_EQ(data.iconIndex, 32);

    icons.DeleteStartMenuIcon(menu, L"Uninstall Torvik Updater");
    EXPECT_FALSE(fs.FileExists(uninstall));
    EXPECT_TRUE(fs.DirectoryExists(menu));
    icons.DeleteStartMenuIcon(menu, L"Torvik Updater");
    EXPECT_FALSE(fs.FileExists(entry));
    EXPECT_FALSE(fs.DirectoryExists(menu));
    EXPECT_TRUE(fs.DirectoryExists(folder + L"\\Programs"));
}

TEST_F(ShellOperationsWinTest, DesktopAndQuickLaunchShortcuts) {
    const ShortcutIcons icons(folders, links);
    const std::wstring target = wintest::BesideTestExe(L"mutex_probe.exe");
    const std::wstring name = L"Torvik Shell Test";
    // A fresh Wine profile has no Quick Launch folder; Windows has one.
    ASSERT_TRUE(fs.ForceDirectories(folders.QuickLaunchFolder()));
    ASSERT_TRUE(icons.CreateDesktopIcon(target, name));
    ASSERT_TRUE(icons.CreateQuickLaunchIcon(target, name));
    const std::wstring onDesktop = MakeFn(folders.DesktopFolder(), name + L".lnk");
    const std::wstring inQuickLaunch = MakeFn(folders.QuickLaunchFolder(), name + L".lnk");
    EXPECT_TRUE(SameTextAscii(ResolveLink(links, fs, onDesktop), target));
    EXPECT_TRUE(SameTextAscii(ResolveLink(links, fs, inQuickLaunch), target));
    icons.DeleteDesktopIcon(name);
    icons.DeleteQuickLaunchIcon(name);
    EXPECT_FALSE(fs.FileExists(onDesktop));
    EXPECT_FALSE(fs.FileExists(inQuickLaunch));
}

} // namespace
} // namespace torvik::win32
