/*
 * These tests drive InstallFlow through the fakes of InstallFixture: a file system, dialogs,
 * processes and links, plus a FakeInstallView. FlowFixture builds the flow and calls OnCreate.
 * Each test then calls OnShow, types a folder into the view and clicks buttons. When the flow ends
 * the process, the fake throws ProcessExited, and Exits catches it so the test can check the exit
 * code and then the state the fakes were left in. The cases cover silent and interactive
 * installation, refusals, a failed copy, the elevated child and uninstallation.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/FakeInstallView.h"
#include "fakes/InstallFixture.h"
#include "ui/InstallFlow.h"

namespace torvik {
namespace {

using testing::FakeInstallView;
using testing::InstallFixture;
using testing::ProcessExited;
using Page = InstallView::Page;
using Button = InstallView::Button;

// Short names for the fixture's setup executable path, its start-menu folder and its settings
// file.
constexpr const wchar_t* kSetup = InstallFixture::kSetup;
constexpr const wchar_t* kMenu = InstallFixture::kMenu;
constexpr const wchar_t* kSettings = InstallFixture::kSettings;

// flow holds references to view and to the presets callback. Because it is declared last, it is
// destroyed first, before the members it uses.
struct FlowFixture : InstallFixture {
    FakeInstallView view;
    std::vector<std::wstring> presets;
    std::unique_ptr<InstallFlow> flow;

    // The callback given to Services records every executable name the flow hands over for
    // presets, so tests can check whether shortcuts and presets were made.
    explicit FlowFixture(const std::wstring& exe = kSetup, std::vector<std::wstring> args = {})
        : InstallFixture(exe, std::move(args)) {
        flow = std::make_unique<InstallFlow>(
            InstallFlow::Services{
                Folders(), *actions, *shellOps,
                [this](const std::wstring& exeName) { presets.push_back(exeName); }},
            params, view);
        // OnCreate runs before any test code, so a test can read the folder boxes before OnShow
        // changes them.
        flow->OnCreate();
    }
    // Runs a button's action; the exit code when it ended the process.
    template <typename Action> std::optional<unsigned> Exits(Action action) {
        // Returns the code when the action ended the process by throwing ProcessExited, and
        // nullopt when it returned normally.
        try {
            action();
        } catch (const ProcessExited& e) {
            return e.code;
        }
        return std::nullopt;
    }
};

// After construction, both boxes show kPfFolder. OnShow replaces only the install box with the
// /InstallationPath value, and bUninstall2Click rewrites the uninstall box from the parameters.
TEST(InstallFlow, BothFolderBoxesStartWithTheInstallationPathTheUninstallLinkShowsIt) {
    FlowFixture f(kSetup, {L"/InstallationPath=C:\\Tools\\X"});
    EXPECT_EQ(f.view.folderText, InstallFixture::kPfFolder);
    EXPECT_EQ(f.view.uninstallFolderText, InstallFixture::kPfFolder);
    f.flow->OnShow(false);
    EXPECT_EQ(f.view.folderText, L"C:\\Tools\\X");
    EXPECT_EQ(f.view.uninstallFolderText, InstallFixture::kPfFolder);
    // The link shows the parameters' folder, not the folder box's text.
    f.view.folderText = L"C:\\Tools\\Typed";
    // The box is emptied so that the check below can only pass if the click wrote it.
    f.view.uninstallFolderText = L"";
    f.flow->bUninstall2Click();
    EXPECT_EQ(f.view.uninstallFolderText, InstallFixture::kPfFolder);
}

// The switches make OnShow choose AutoAction::Install, and the click ends the process with
// kExitInstalled. /LocalProfile=0 leaves an "updater.exe.roaming" file beside the program. The ini
// starts with a UTF-8 BOM, uses CRLF line endings and gets a trailing backslash added to the path.
TEST(InstallFlow, SilentInstallationIntoAFolderOutsideProgramFiles) {
    FlowFixture f(kSetup, {L"/ForceInstall", L"/AutoStart", L"/AutoExit",
                           L"/InstallationPath=C:\\Tools\\X", L"/LocalProfile=0"});
    EXPECT_EQ(f.flow->OnShow(false), InstallFlow::AutoAction::Install);
    EXPECT_EQ(f.view.folderText, L"C:\\Tools\\X");
    EXPECT_EQ(f.Exits([&] { f.flow->bInstallClick(); }), kExitInstalled);
    EXPECT_EQ(f.fs.Content(L"C:\\Tools\\X\\updater.exe"), "MZ build 2");
    EXPECT_TRUE(f.fs.FileExists(L"C:\\Tools\\X\\updater.exe.roaming"));
    EXPECT_EQ(f.fs.Content(f.params.InstallIniFn),
              "\xEF\xBB\xBF[installation_path]\r\nC:\\Tools\\X\\\r\n");
    // "AutoStart" leaves the shortcuts to a parent.
    EXPECT_TRUE(f.links.links.empty());
    EXPECT_TRUE(f.presets.empty());
    // A missing folder is asked for even here (answered Yes).
    EXPECT_EQ(f.dialogs.questions.size(), 1u);
}

TEST(InstallFlow, InteractiveInstallationAsksForANewFolder) {
    FlowFixture f;
    f.flow->OnShow(false);
    f.view.folderText = L"C:\\Tools\\New";
    // Only one answer is queued: No, for the first question. That refusal leaves the page on
    // Welcome and copies nothing.
    f.dialogs.answers = {false};
    f.flow->bInstallClick();
    // The question names the folder with a backslash added to its end: "C:\Tools\New" becomes
    // "C:\Tools\New\".
    EXPECT_EQ(f.dialogs.questions,
              std::vector<std::wstring>{
                  L"Destination location does not exist.\r\nCreate directory C:\\Tools\\New\\?"});
    EXPECT_FALSE(f.fs.FileExists(L"C:\\Tools\\New\\updater.exe"));
    EXPECT_EQ(f.view.page, Page::Welcome);

    f.flow->bInstallClick(); // Yes this time
    EXPECT_EQ(f.fs.Content(L"C:\\Tools\\New\\updater.exe"), "MZ build 2");
    // A completed interactive installation makes a desktop link and a start-menu uninstall link,
    // and hands "updater.exe" over for presets once.
    EXPECT_TRUE(f.HasLink(L"C:\\users\\joe\\Desktop\\Torvik Updater.lnk"));
    EXPECT_TRUE(f.HasLink(std::wstring(kMenu) + L"\\Uninstall Torvik Updater.lnk"));
    EXPECT_EQ(f.presets, std::vector<std::wstring>{L"updater.exe"});
    EXPECT_EQ(f.view.page, Page::Completed);
    EXPECT_EQ(f.view.completedLines,
              (std::vector<std::wstring>{L"", L"Installation completed.", L"",
                                         L"An icon has been created on your desktop, which you "
                                         L"can use to run the Application."}));
    EXPECT_TRUE(f.view.Visible(Button::LaunchProgram));
    EXPECT_FALSE(f.view.Visible(Button::Install));
    EXPECT_TRUE(f.flow->InstalledFiles());
    // Without /LocalProfile=0, no ".roaming" marker is written, unlike the silent case above.
    EXPECT_FALSE(f.fs.FileExists(L"C:\\Tools\\New\\updater.exe.roaming"));

    // Launching opens the installed program through the shell and closes the window.
    f.flow->bLaunchProgramClick();
    ASSERT_EQ(f.processes.shellOpens.size(), 1u);
    EXPECT_EQ(f.processes.shellOpens[0].exe, L"C:\\Tools\\New\\updater.exe");
    EXPECT_TRUE(f.view.closed);
}

// Each case refuses before anything happens. No file lands in C:\Tools\X, no link is made, no
// elevated child starts and the page stays on Welcome.
TEST(InstallFlow, RefusalsChangeNothing) {
    struct Case {
        const wchar_t* folder;
        std::vector<std::wstring> running;
        const wchar_t* message;
        bool plain; // the plain dialog, captioned with the title; else the uncaptioned box
    };
    // Every case has "updater_setup.exe" running. Only the last also has "UPDATER.EXE", which
    // differs from "updater.exe" in letter case yet still counts as a running copy. It is refused
    // in the uncaptioned box; the other three are refused in the captioned plain dialog.
    const Case cases[] = {
        {L"C:\\", {L"updater_setup.exe"}, kMsgRefusedLocation, true},
        {L"C:\\users\\joe\\Desktop\\", {L"updater_setup.exe"}, kMsgRefusedLocation, true},
        {L"C:\\Tools\\\"X\" /AutoExit", {L"updater_setup.exe"}, kMsgInvalidCharacters, true},
        {L"C:\\Tools\\X", {L"updater_setup.exe", L"UPDATER.EXE"}, kMsgRunningInstall, false},
    };
    for (const auto& c : cases) {
        FlowFixture f;
        f.processes.SetRunning(c.running);
        f.flow->OnShow(false);
        f.view.folderText = c.folder;
        f.flow->bInstallClick();
        EXPECT_EQ(f.dialogs.messages, std::vector<std::wstring>{c.message}) << c.folder;
        EXPECT_EQ(f.dialogs.plainDialogs.size(), c.plain ? 1u : 0u) << c.folder;
        EXPECT_EQ(f.fs.FindFiles(L"C:\\Tools\\X", L"*").size(), 0u);
        EXPECT_TRUE(f.links.links.empty());
        EXPECT_TRUE(f.processes.elevatedExStarts.empty());
        EXPECT_EQ(f.view.page, Page::Welcome);
    }
}

// The copy goes to "updater.exe.part" first. When that copy fails, the error page names the final
// file, and no ini, no link and no InstalledFiles flag follow. TryAgain brings back the Welcome
// page with Install visible and TryAgain hidden.
TEST(InstallFlow, FailedCopyShowsTheErrorPageAndMakesNoShortcut) {
    FlowFixture f;
    f.fs.AddFolder(L"C:\\Tools\\X");
    f.fs.FailCopiesTo(L"C:\\Tools\\X\\updater.exe.part");
    f.flow->OnShow(false);
    f.view.folderText = L"C:\\Tools\\X";
    f.flow->bInstallClick();
    EXPECT_EQ(f.view.page, Page::Error);
    EXPECT_EQ(f.view.errorMessage, L"Could not copy the program to C:\\Tools\\X\\updater.exe");
    EXPECT_TRUE(f.view.Visible(Button::TryAgain));
    EXPECT_TRUE(f.links.links.empty());
    EXPECT_FALSE(f.fs.FileExists(f.params.InstallIniFn));
    EXPECT_FALSE(f.flow->InstalledFiles());
    f.flow->bTryAgainClick();
    EXPECT_EQ(f.view.page, Page::Welcome);
    EXPECT_TRUE(f.view.Visible(Button::Install));
    EXPECT_FALSE(f.view.Visible(Button::TryAgain));
}

// A folder under Program Files starts kSetup elevated and waits for it; the parent copies nothing
// itself. A lower-case path is enough to match. If the child answers kExitInstalled, the parent
// shows Completed and makes the shortcuts. Any other code, such as 3, ends the parent with
// kExitChildFailed while the page is on Installing. A refused elevation returns to Welcome without
// an exit.
TEST(InstallFlow, ProgramFilesNeedsTheElevatedChild) {
    struct Case {
        ElevatedRun run;
        std::optional<unsigned> exit;
        Page page;
        bool shortcuts;
    };
    const Case cases[] = {
        {{true, kExitInstalled}, std::nullopt, Page::Completed, true},
        {{true, 3}, kExitChildFailed, Page::Installing, false},
        {{false, 0}, std::nullopt, Page::Welcome, false}, // elevation refused
    };
    for (const auto& c : cases) {
        FlowFixture f;
        f.processes.elevatedRun = c.run;
        f.flow->OnShow(false);
        f.view.folderText = L"c:\\program files (x86)\\Torvik Software";
        EXPECT_EQ(f.Exits([&] { f.flow->bInstallClick(); }), c.exit);
        ASSERT_EQ(f.processes.elevatedExStarts.size(), 1u);
        EXPECT_EQ(f.processes.elevatedExStarts[0].exe, kSetup);
        // The child gets the forced silent switches, the folder in quotes because it holds spaces,
        // and the icon and profile choices spelled out as 0 or 1.
        EXPECT_EQ(f.processes.elevatedExStarts[0].params,
                  L"/ForceInstall /AutoStart /AutoExit /InstallationPath=\"c:\\program files "
                  L"(x86)\\Torvik Software\" /DesktopIcon=1 /QuickLaunchIcon=0 "
                  L"/StartMenuEntry=1 /LocalProfile=1");
        EXPECT_TRUE(f.processes.elevatedExStarts[0].wait);
        EXPECT_EQ(f.view.page, c.page);
        EXPECT_EQ(f.HasLink(L"C:\\users\\joe\\Desktop\\Torvik Updater.lnk"), c.shortcuts);
        // The parent copies nothing itself.
        EXPECT_FALSE(f.fs.FileExists(L"C:\\Program Files (x86)\\Torvik Software\\updater.exe"));
    }
}

// A child that already has the forced switches but no admin rights shows kMsgNoAdminChild, both as
// a plain dialog and as a message, and starts no further child. Once it has the rights, the same
// click installs into Program Files.
TEST(InstallFlow, ElevatedChildWithoutRightsStops) {
    FlowFixture f(kSetup, {L"/ForceInstall", L"/AutoStart", L"/AutoExit",
                           L"/InstallationPath=C:\\Program Files (x86)\\Torvik Software"});
    f.flow->OnShow(false);
    f.flow->bInstallClick();
    EXPECT_EQ(f.dialogs.plainDialogs, std::vector<std::wstring>{kMsgNoAdminChild});
    EXPECT_EQ(f.dialogs.messages, f.dialogs.plainDialogs);
    EXPECT_TRUE(f.processes.elevatedExStarts.empty());
    // With the rights it installs there.
    f.processes.elevated = true;
    EXPECT_EQ(f.Exits([&] { f.flow->bInstallClick(); }), kExitInstalled);
    EXPECT_TRUE(f.fs.FileExists(L"C:\\Program Files (x86)\\Torvik Software\\updater.exe"));
}

// The check for running copies passes over this process's own parent, the waiting updater.exe with
// id 9, so the elevated child is not refused. The updater.exe with id 12, a child of explorer, is
// not this process's parent and does trigger kMsgRunningInstall.
TEST(InstallFlow, ElevatedChildOfTheSameFileIsNotTurnedAwayByItsWaitingParent) {
    // The program run as updater.exe from the desktop asked for rights to
    // install into Program Files; its child runs the same file.
    const std::wstring exe = L"C:\\users\\joe\\Desktop\\updater.exe";
    FlowFixture f(exe, {L"/ForceInstall", L"/AutoStart", L"/AutoExit",
                        L"/InstallationPath=C:\\Program Files (x86)\\Torvik Software"});
    f.processes.elevated = true;
    // Each entry reads as process id, parent id and image name. The last entry is this process,
    // with parent 9.
    f.processes.running = {{4, 0, L"explorer.exe"},
                           {9, 4, L"updater.exe"},
                           {f.processes.processId, 9, L"updater.exe"}};
    EXPECT_EQ(f.flow->OnShow(false), InstallFlow::AutoAction::Install);
    EXPECT_EQ(f.Exits([&] { f.flow->bInstallClick(); }), kExitInstalled);
    // (The fixture's file has no icons to change: those messages come too.)
    const auto& messages = f.dialogs.messages;
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kMsgRunningInstall), 0);
    EXPECT_EQ(f.fs.Content(L"C:\\Program Files (x86)\\Torvik Software\\updater.exe"), "MZ build 2");
    // A copy that some other process started still counts.
    f.processes.running.push_back({12, 4, L"updater.exe"});
    f.dialogs.messages.clear();
    f.flow->bInstallClick();
    EXPECT_EQ(f.dialogs.messages, std::vector<std::wstring>{kMsgRunningInstall});
}

// Started as the installed file with "uninstall", OnShow(true) picks no automatic action. The
// uninstall box shows the program's folder with a trailing backslash.
TEST(InstallFlow, UninstallFromTheStartMenuEntry) {
    const std::wstring installed = L"C:\\Tools\\X\\updater.exe";
    FlowFixture f(installed, {L"uninstall"});
    f.fs.AddFile(kSettings, "[cbAutoCheck.Checked]\r\n1\r\n");
    f.fs.AddFile(L"C:\\users\\joe\\Desktop\\Torvik Updater.lnk");
    f.fs.AddFile(std::wstring(kMenu) + L"\\Torvik Updater.lnk");
    f.fs.AddFile(std::wstring(kMenu) + L"\\Uninstall Torvik Updater.lnk");
    EXPECT_EQ(f.flow->OnShow(true), InstallFlow::AutoAction::None);
    EXPECT_EQ(f.view.uninstallFolderText, L"C:\\Tools\\X\\");
    f.dialogs.answers = {false};
    // Answering No starts no command. Answering Yes starts three commands, the first of which
    // deletes the program. The desktop link goes, the start-menu folder goes as a whole, and the
    // settings file stays.
    f.flow->bUninstallClick();
    EXPECT_TRUE(f.processes.commandStarts.empty());
    f.flow->bUninstallClick(); // Yes
    EXPECT_EQ(f.dialogs.questions.back(), L"Are you sure you want to uninstall Torvik Updater?");
    ASSERT_EQ(f.processes.commandStarts.size(), 3u);
    EXPECT_NE(f.processes.commandStarts[0].commandLine.find(L"del \"C:\\Tools\\X\\updater.exe\""),
              std::wstring::npos);
    EXPECT_FALSE(f.fs.FileExists(L"C:\\users\\joe\\Desktop\\Torvik Updater.lnk"));
    EXPECT_FALSE(f.fs.DirectoryExists(kMenu));
    EXPECT_TRUE(f.fs.FileExists(kSettings));
    EXPECT_TRUE(f.view.closed); // the running copy was the installed one
}

// Two running "updater.exe" processes refuse the uninstallation before the confirmation question
// is asked.
TEST(InstallFlow, UninstallRefusedWhileAnotherCopyRuns) {
    FlowFixture f(L"C:\\Tools\\X\\updater.exe", {L"uninstall"});
    f.processes.SetRunning({L"updater.exe", L"updater.exe"});
    f.flow->OnShow(true);
    f.flow->bUninstallClick();
    EXPECT_EQ(f.dialogs.messages, std::vector<std::wstring>{kMsgRunningUninstall});
    EXPECT_TRUE(f.dialogs.questions.empty());
    EXPECT_TRUE(f.processes.commandStarts.empty());
}

// The parent, which lacks rights, passes /Uninstall to an elevated child. It doubles the folder's
// trailing backslash so the closing quote is not read as escaped. It also removes the desktop link
// itself and closes once the child reports kExitUninstalled.
TEST(InstallFlow, ElevatedUninstallation) {
    // The parent under Program Files as a standard user.
    FlowFixture parent(L"C:\\Program Files (x86)\\Torvik Software\\updater.exe", {L"uninstall"});
    parent.processes.elevatedRun = {true, kExitUninstalled};
    parent.fs.AddFile(L"C:\\users\\joe\\Desktop\\Torvik Updater.lnk");
    parent.flow->OnShow(true);
    parent.flow->bUninstallClick();
    ASSERT_EQ(parent.processes.elevatedExStarts.size(), 1u);
    EXPECT_EQ(parent.processes.elevatedExStarts[0].params,
              L"/ForceInstall /AutoStart /AutoExit /Uninstall /InstallationPath=\"C:\\Program "
              L"Files (x86)\\Torvik Software\\\\\" /RemoveSettings=0");
    EXPECT_FALSE(parent.fs.FileExists(L"C:\\users\\joe\\Desktop\\Torvik Updater.lnk"));
    EXPECT_TRUE(parent.view.closed);

    // The child: no question, ends with 11 after starting the deletion.
    FlowFixture child(L"C:\\Program Files (x86)\\Torvik Software\\updater.exe",
                      {L"/ForceInstall", L"/AutoStart", L"/AutoExit", L"/Uninstall",
                       L"/InstallationPath=C:\\Program Files (x86)\\Torvik Software\\",
                       L"/RemoveSettings=0"});
    child.processes.elevated = true;
    child.view.uninstallFolderText = L"C:\\Program Files (x86)\\Torvik Software\\";
    // With rights and the forced switches, the child chooses AutoAction::Uninstall, asks nothing,
    // starts the three commands and exits with kExitUninstalled.
    EXPECT_EQ(child.flow->OnShow(false), InstallFlow::AutoAction::Uninstall);
    EXPECT_EQ(child.Exits([&] { child.flow->bUninstallClick(); }), kExitUninstalled);
    EXPECT_TRUE(child.dialogs.questions.empty());
    EXPECT_EQ(child.processes.commandStarts.size(), 3u);
}

} // namespace
} // namespace torvik
