/*
 * Drives ShellOperations over AppFixture's fakes, a FakeShellLinks and a FakeOsVersion, and checks
 * which process calls it makes. ShellFixture seeds a file, a folder and four shortcuts. Three of
 * them have link files on disk, pointing at the file, at the folder and at a missing file; the
 * fourth points at a non-path target and has no link file. Tests read FakeProcesses' records:
 * shellOpens for shell starts, commandStarts for command lines and elevatedExStarts for elevated
 * runs.
 */
#include <gtest/gtest.h>

#include "common/Error.h"
#include "fakes/AppFixture.h"
#include "fakes/FakeShellLinks.h"
#include "inventory/ShellOperations.h"

namespace torvik {
namespace {

using testing::AppFixture;
using testing::FakeOsVersion;
using testing::FakeShellLinks;

struct ShellFixture : AppFixture {
    FakeShellLinks links;
    FakeOsVersion os;
    // Built on first use, so a case can change os, processes or the arguments first; the callback
    // supplies handle 555, which replaces kMainWindowOwner as the owner of elevated runs.
    ShellOperations& Shell() {
        if (!shellOps) {
            shellOps = std::make_unique<ShellOperations>(Folders(), links, os,
                                                         [] { return WindowHandle{555}; });
        }
        return *shellOps;
    }
    std::unique_ptr<ShellOperations> shellOps;

    ShellFixture() {
        // %windir% expands to this folder.
        shell.folders[Csidl::Windows] = L"C:\\windows";
        RunFrom(L"C:\\Tools\\X\\updater.exe");
        fs.AddFile(L"C:\\Docs\\readme.txt");
        fs.AddFolder(L"C:\\Docs\\Pictures");
        links.Add(L"C:\\L\\readme.lnk", L"C:\\Docs\\readme.txt");
        links.Add(L"C:\\L\\pictures.lnk", L"C:\\Docs\\Pictures");
        links.Add(L"C:\\L\\gone.lnk", L"C:\\Docs\\gone.txt");
        links.Add(L"C:\\L\\site.lnk", L"www.example.invalid");
        fs.AddFile(L"C:\\L\\readme.lnk");
        fs.AddFile(L"C:\\L\\pictures.lnk");
        fs.AddFile(L"C:\\L\\gone.lnk");
    }
};

TEST(ShellOperations, ShellExecWHandsFilesToTheShellFromTheirFolder) {
    ShellFixture f;
    // The result is shellOpenResult passed through; the working folder is the file's own folder
    // with a trailing backslash.
    EXPECT_EQ(f.Shell().ShellExecW(L"C:\\Docs\\readme.txt", L"", L""), 42);
    ASSERT_EQ(f.processes.shellOpens.size(), 1u);
    EXPECT_EQ(f.processes.shellOpens[0].exe, L"C:\\Docs\\readme.txt");
    EXPECT_EQ(f.processes.shellOpenFolders[0], L"C:\\Docs\\");
    // A given folder stays; an address has no folder.
    f.Shell().ShellExecW(L"C:\\Docs\\readme.txt", L"", L"D:\\Work");
    f.Shell().ShellExecW(L"http://127.0.0.1/page", L"", L"");
    EXPECT_EQ(f.processes.shellOpenFolders[1], L"D:\\Work");
    EXPECT_EQ(f.processes.shellOpens[2].exe, L"http://127.0.0.1/page");
    EXPECT_EQ(f.processes.shellOpenFolders[2], L"");
    // None of these starts goes through a command line.
    EXPECT_TRUE(f.processes.commandStarts.empty());
}

TEST(ShellOperations, ShellExecWOpensFoldersInExplorer) {
    ShellFixture f;
    // A folder returns 0 and is opened by explorer as a new-console command shown normally, never
    // through ShellOpen.
    EXPECT_EQ(f.Shell().ShellExecW(L"C:\\Docs\\Pictures", L"", L""), 0);
    // A shortcut to a folder opens the folder itself.
    EXPECT_EQ(f.Shell().ShellExecW(L"C:\\L\\pictures.lnk", L"", L""), 0);
    ASSERT_EQ(f.processes.commandStarts.size(), 2u);
    for (const auto& start : f.processes.commandStarts) {
        EXPECT_EQ(start.commandLine, L"explorer.exe \"C:\\Docs\\Pictures\"");
        EXPECT_EQ(start.show, ShowMode::Normal);
        EXPECT_TRUE(start.newConsole);
    }
    EXPECT_TRUE(f.processes.shellOpens.empty());
}

TEST(ShellOperations, ShellExecWOnShortcuts) {
    ShellFixture f;
    // A shortcut whose target file is gone is not started.
    EXPECT_EQ(f.Shell().ShellExecW(L"C:\\L\\gone.lnk", L"", L""), -1);
    EXPECT_EQ(f.dialogs.messages,
              std::vector<std::wstring>{L"Could not find target file: C:\\Docs\\gone.txt"});
    // With parameters the shortcut is not looked into.
    EXPECT_EQ(f.Shell().ShellExecW(L"C:\\L\\gone.lnk", L"/x", L""), 42);
    // A working shortcut, one without a path as target and an unreadable one
    // go to the shell.
    EXPECT_EQ(f.Shell().ShellExecW(L"C:\\L\\readme.lnk", L"", L""), 42);
    EXPECT_EQ(f.Shell().ShellExecW(L"C:\\L\\site.lnk", L"", L""), 42);
    // broken.lnk has no entry in links, so reading it throws; the call still reaches the shell
    // instead of failing.
    EXPECT_EQ(f.Shell().ShellExecW(L"C:\\L\\broken.lnk", L"", L""), 42);
    ASSERT_EQ(f.processes.shellOpens.size(), 4u);
    EXPECT_EQ(f.processes.shellOpens[1].exe, L"C:\\L\\readme.lnk");
    EXPECT_EQ(f.processes.shellOpenFolders[1], L"C:\\L\\");
    // Only the missing target produced a message.
    EXPECT_EQ(f.dialogs.messages.size(), 1u);
}

TEST(ShellOperations, ShellExecWExpandsWindir) {
    ShellFixture f;
    // Expansion ignores letter case: %windir% and %WinDir% both become C:\windows, while the
    // parameters are left as they are.
    f.Shell().ShellExecW(L"%windir%\\notepad.exe", L"a.txt", L"%WinDir%\\Temp");
    ASSERT_EQ(f.processes.shellOpens.size(), 1u);
    EXPECT_EQ(f.processes.shellOpens[0].exe, L"C:\\windows\\notepad.exe");
    EXPECT_EQ(f.processes.shellOpens[0].params, L"a.txt");
    EXPECT_EQ(f.processes.shellOpenFolders[0], L"C:\\windows\\Temp");
}

TEST(ShellOperations, RunElevatedWaitsForTheExitCode) {
    ShellFixture f;
    // A waited run's exit code, 10 here, is kept for LastExitCode.
    f.processes.elevatedRun = {true, 10};
    EXPECT_NE(f.Shell().ShellExecEx_RunElevated(L"C:\\S\\updater_setup.exe", L"/ForceInstall", L"",
                                                kMainWindowOwner, true),
              0);
    EXPECT_EQ(f.Shell().LastExitCode(), 10u);
    ASSERT_EQ(f.processes.elevatedExStarts.size(), 1u);
    const auto& start = f.processes.elevatedExStarts[0];
    EXPECT_EQ(start.exe, L"C:\\S\\updater_setup.exe");
    EXPECT_EQ(start.params, L"/ForceInstall");
    // kMainWindowOwner is replaced by the fixture's 555; an ordinary handle such as 7 further down
    // passes through unchanged.
    EXPECT_EQ(start.owner, WindowHandle{555}); // 100 is the main window
    EXPECT_TRUE(start.wait);

    // Refused: 0, and the last exit code does not keep the old one.
    f.processes.elevatedRun = {false, 0};
    EXPECT_EQ(f.Shell().ShellExecEx_RunElevated(L"C:\\S\\a.exe", L"", L"", 0, true), 0);
    EXPECT_EQ(f.Shell().LastExitCode(), 0u);
    // Without waiting there is no exit code to keep.
    f.processes.elevatedRun = {true, 3};
    EXPECT_NE(f.Shell().ShellExecEx_RunElevated(L"C:\\S\\a.exe", L"", L"C:\\S", 7, false), 0);
    EXPECT_EQ(f.Shell().LastExitCode(), 0u);
    EXPECT_EQ(f.processes.elevatedExStarts.back().owner, WindowHandle{7});
    EXPECT_EQ(f.processes.elevatedExStarts.back().folder, L"C:\\S");
}

TEST(ShellOperations, RunElevatedBeforeVistaStartsPlainlyForAnAdministrator) {
    struct Case {
        uint32_t major;
        bool elevated;
        std::vector<std::wstring> args;
        bool plain;
    };
    // A plain start, through ShellOpen with result -1, happens only on major version 5 when the
    // process is elevated or was started with is_admin; every other case, including 6 and 10 with
    // either condition, runs elevated.
    const Case cases[] = {
        {5, true, {}, true},  {5, false, {L"is_admin"}, true},   {5, false, {}, false},
        {6, true, {}, false}, {10, false, {L"is_admin"}, false},
    };
    for (const auto& c : cases) {
        ShellFixture f;
        f.os.info.major = c.major;
        f.processes.elevated = c.elevated;
        f.RunFrom(L"C:\\Tools\\X\\updater.exe", c.args);
        f.fs.AddFile(L"C:\\S\\a.exe");
        const intptr_t result =
            f.Shell().ShellExecEx_RunElevated(L"C:\\S\\a.exe", L"", L"", 0, true);
        EXPECT_EQ(result == -1, c.plain) << c.major;
        EXPECT_EQ(f.processes.shellOpens.size(), c.plain ? 1u : 0u) << c.major;
        EXPECT_EQ(f.processes.elevatedExStarts.size(), c.plain ? 0u : 1u) << c.major;
    }
}

TEST(ShellOperations, DelayedDeletionStartsThreeHiddenProcesses) {
    ShellFixture f;
    f.Shell().DeleteFileAndFolderDelayed(L"C:\\Tools\\X\\updater.exe");
    ASSERT_EQ(f.processes.commandStarts.size(), 3u);
    // Three tries, waiting 1, 2 and 5 seconds, each hidden and in the same console.
    const wchar_t* delays[] = {L"/T 1 ", L"/T 2 ", L"/T 5 "};
    for (size_t i = 0; i < 3; ++i) {
        const auto& start = f.processes.commandStarts[i];
        EXPECT_NE(start.commandLine.find(delays[i]), std::wstring::npos) << start.commandLine;
        EXPECT_EQ(start.show, ShowMode::Hidden);
        EXPECT_FALSE(start.newConsole);
    }
}

TEST(ShellOperations, CommandThatCannotStartNamesItself) {
    ShellFixture f;
    // The message names the command that failed.
    f.processes.failingStarts.insert(L"nothing.exe /x");
    try {
        f.Shell().WinExecuteNoWaitW(L"nothing.exe /x", ShowMode::Hidden);
        FAIL() << "no exception";
    } catch (const TorvikError& e) {
        EXPECT_EQ(e.Message(), L"Could not execute cmd: nothing.exe /x");
    }
    // Explorer's start passes the system's text on.
    f.processes.failingStarts.insert(L"explorer.exe \"C:\\Docs\"");
    // Only the exception type is checked here.
    EXPECT_THROW(f.Shell().OpenFolder(L"C:\\Docs"), TorvikError);
}

TEST(ShellOperations, LocateInExplorer) {
    struct Case {
        const wchar_t* path;
        const wchar_t* command; // nullptr: nothing starts
    };
    // A quoted path is unquoted first; an existing file is selected, a folder is opened, and a
    // missing path or an empty string starts nothing.
    const Case cases[] = {
        {L"C:\\Docs\\readme.txt", L"explorer.exe /n,/select, \"C:\\Docs\\readme.txt\""},
        {L"\"C:\\Docs\\readme.txt\"", L"explorer.exe /n,/select, \"C:\\Docs\\readme.txt\""},
        {L"C:\\Docs\\Pictures", L"explorer.exe \"C:\\Docs\\Pictures\""},
        {L"C:\\Docs\\gone.txt", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        ShellFixture f;
        f.Shell().LocateInExplorer(c.path);
        if (c.command == nullptr) {
            EXPECT_TRUE(f.processes.commandStarts.empty()) << c.path;
        } else {
            ASSERT_EQ(f.processes.commandStarts.size(), 1u) << c.path;
            EXPECT_EQ(f.processes.commandStarts[0].commandLine, c.command);
        }
    }
}

TEST(ShellOperations, OpenFolderDropsEnclosingQuotes) {
    ShellFixture f;
    f.Shell().OpenFolder(L"\"C:\\Docs\\Pictures\"");
    ASSERT_EQ(f.processes.commandStarts.size(), 1u);
    EXPECT_EQ(f.processes.commandStarts[0].commandLine, L"explorer.exe \"C:\\Docs\\Pictures\"");
}

} // namespace
} // namespace torvik
