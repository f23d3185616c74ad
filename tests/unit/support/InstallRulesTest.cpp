/*
 * Tests the rules behind the installer: when a run shows the wizard, which folders are refused,
 * Program Files detection, the command lines given to an elevated child, how a command line sets
 * the choice boxes, whether other copies are running, and where settings are kept. AppFixture
 * stands in for the running program's path and arguments, and the other rules take plain values.
 * Most tests are tables of inputs with the expected answer, and each failing row streams its
 * input.
 */
#include <gtest/gtest.h>

#include "fakes/AppFixture.h"
#include "support/InstallRules.h"

namespace torvik {
namespace {

using testing::AppFixture;

// The wizard appears for a setup-named file or a folder with _Setup in its name, in any letter
// case, and for a run from the desktop. noinstall, with or without a slash, blocks it even next to
// ForceInstall. /ForceInstall forces the wizard only in its exact letter case.
TEST(InstallRules, WhichRunsShowTheWizard) {
    struct Case {
        const wchar_t* exe;
        std::vector<std::wstring> args;
        bool wizard;
    };
    const Case cases[] = {
        {L"C:\\Downloads\\updater_setup.exe", {}, true},
        {L"C:\\Downloads\\Updater_SETUP.exe", {}, true},
        {L"C:\\x_Setup\\updater.exe", {}, true},
        {L"C:\\Downloads\\updater.exe", {}, false},
        {L"C:\\users\\joe\\Desktop\\updater.exe", {}, true},
        {L"C:\\users\\joe\\Desktop\\updater.exe", {L"/noinstall"}, false},
        {L"C:\\Downloads\\updater_setup.exe", {L"noinstall", L"ForceInstall"}, false},
        {L"C:\\Tools\\X\\updater.exe", {L"/ForceInstall"}, true},
        {L"C:\\Tools\\X\\updater.exe", {L"/forceinstall"}, false},
    };
    for (const auto& c : cases) {
        AppFixture f;
        f.RunFrom(c.exe, c.args);
        EXPECT_EQ(AppNeedsInstallation(f.Folders()), c.wizard) << c.exe;
    }
}

// Drive roots with or without a backslash, the desktop itself in any case or with a trailing
// backslash, and an empty path are refused. Folders under the desktop, or merely named like it,
// are allowed. Quotes, angle brackets, pipes, question marks and tabs give kMsgInvalidCharacters,
// while spaces, ampersands, parentheses and non-ASCII letters pass.
TEST(InstallRules, RefusedLocations) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* message; // nullptr: allowed
    };
    const Case cases[] = {
        {L"C:\\", kMsgRefusedLocation},
        {L"D:", kMsgRefusedLocation},
        {L"C:\\users\\joe\\Desktop", kMsgRefusedLocation},
        {L"C:\\users\\joe\\DESKTOP\\", kMsgRefusedLocation},
        {L"", kMsgRefusedLocation},
        {L"C:\\Tools\\X", nullptr},
        {L"C:\\users\\joe\\Desktop\\Tools", nullptr},
        {L"C:\\My Desktop", nullptr},
        {L"C:\\Tools & Co\\X (1)\\\u00c5", nullptr},
        {L"C:\\Tools\\X\" /AutoExit", kMsgInvalidCharacters},
        {L"C:\\Tools\\<X>", kMsgInvalidCharacters},
        {L"C:\\Tools\\X|Y", kMsgInvalidCharacters},
        {L"C:\\Tools\\X?", kMsgInvalidCharacters},
        {L"C:\\Tools\\X\t", kMsgInvalidCharacters},
    };
    for (const auto& c : cases) {
        const auto refused = RefusedLocation(c.folder);
        if (c.message == nullptr) {
            EXPECT_FALSE(refused.has_value()) << c.folder;
        } else {
            EXPECT_EQ(refused.value_or(L"(allowed)"), c.message) << c.folder;
        }
    }
}

// A path counts when it is equal to or under the Program Files path in any letter case. A sibling
// such as Program Files without (x86) does not count, and an empty Program Files path matches
// nothing.
TEST(InstallRules, ProgramFilesInAnyLetterCase) {
    const std::wstring pf = L"C:\\Program Files (x86)";
    EXPECT_TRUE(InProgramFiles(L"c:\\program files (x86)\\Torvik Software", pf));
    EXPECT_TRUE(InProgramFiles(L"C:\\PROGRAM FILES (X86)", pf));
    EXPECT_FALSE(InProgramFiles(L"C:\\Program Files\\Torvik Software", pf));
    EXPECT_FALSE(InProgramFiles(L"C:\\Tools\\X", pf));
    EXPECT_FALSE(InProgramFiles(L"C:\\Tools\\X", L""));
}

// The path is quoted and each choice is written as 1 or 0 after fixed switches. These cases show
// the InstallChoices fields in the order desktop, Quick Launch, Start menu, roaming and remove
// settings, with LocalProfile written as the inverse of roaming.
TEST(InstallRules, ElevatedChildCommandLines) {
    InstallChoices defaults;
    EXPECT_EQ(ElevatedInstallParameters(L"c:\\program files (x86)\\Torvik Software", defaults),
              L"/ForceInstall /AutoStart /AutoExit /InstallationPath=\"c:\\program files "
              L"(x86)\\Torvik Software\" /DesktopIcon=1 /QuickLaunchIcon=0 /StartMenuEntry=1 "
              L"/LocalProfile=1");
    InstallChoices other{false, true, false, true, false};
    EXPECT_EQ(ElevatedInstallParameters(L"C:\\Program Files (x86)\\T", other),
              L"/ForceInstall /AutoStart /AutoExit /InstallationPath=\"C:\\Program Files "
              L"(x86)\\T\" /DesktopIcon=0 /QuickLaunchIcon=1 /StartMenuEntry=0 /LocalProfile=0");
    EXPECT_EQ(ElevatedUninstallParameters(L"C:\\Program Files (x86)\\T", true),
              L"/ForceInstall /AutoStart /AutoExit /Uninstall /InstallationPath=\"C:\\Program "
              L"Files (x86)\\T\" /RemoveSettings=1");
    // A trailing backslash is doubled, or it would escape the closing quote.
    EXPECT_EQ(ElevatedUninstallParameters(L"C:\\Program Files (x86)\\T\\", false),
              L"/ForceInstall /AutoStart /AutoExit /Uninstall /InstallationPath=\"C:\\Program "
              L"Files (x86)\\T\\\\\" /RemoveSettings=0");
}

// With no switches, the defaults stand: desktop and Start menu on, the rest off. A switch that is
// given sets its box.
TEST(InstallRules, CommandLineSetsTheBoxes) {
    const InstallChoices none = ApplyCommandLine({}, CommandLine());
    EXPECT_TRUE(none.desktopIcon);
    EXPECT_FALSE(none.quickLaunchIcon);
    EXPECT_TRUE(none.startMenuIcon);
    EXPECT_FALSE(none.roaming);
    EXPECT_FALSE(none.removeSettings);

    const InstallChoices set = ApplyCommandLine(
        {}, CommandLine({L"/DesktopIcon=0", L"/QuickLaunchIcon=1", L"/StartMenuEntry:yes",
                         L"/LocalProfile=0", L"/RemoveSettings=1"}));
    EXPECT_FALSE(set.desktopIcon);
    EXPECT_TRUE(set.quickLaunchIcon);
    EXPECT_FALSE(set.startMenuIcon); // any value but "1" clears
    EXPECT_TRUE(set.roaming);        // LocalProfile other than "1" ticks roaming
    EXPECT_TRUE(set.removeSettings);

    // A roaming box that starts ticked is cleared by /LocalProfile=1.
    EXPECT_FALSE(
        ApplyCommandLine({false, false, false, true, false}, CommandLine({L"/LocalProfile=1"}))
            .roaming);
}

// A process counts when its name is the program name in any letter case, so a second setup file
// does not count. This process is excluded, and so is each parent in the unbroken chain above it
// that has this process's name. A parent of another name, such as the program that started its
// setup file, still counts. The walk stops on a loop of reused ids, and when this process is not
// listed, nothing is excluded.
TEST(InstallRules, OtherInstancesLeaveThisProcessAndItsWaitingParentsOut) {
    struct Case {
        const char* what;
        std::vector<RunningProcess> running; // this process has id 10
        const wchar_t* own;
        bool more;
    };
    const wchar_t* const kTools = L"C:\\Tools\\X\\updater.exe";
    const wchar_t* const kSetup = L"C:\\D\\updater_setup.exe";
    const Case cases[] = {
        {"alone", {{4, 0, L"explorer.exe"}, {10, 4, L"updater.exe"}}, kTools, false},
        {"another copy", {{10, 4, L"updater.exe"}, {11, 4, L"UPDATER.EXE"}}, kTools, true},
        {"another copy listed first",
         {{11, 4, L"updater.exe"}, {10, 4, L"updater.exe"}},
         kTools,
         true},
        {"the program beside its setup file",
         {{10, 4, L"updater_setup.exe"}, {11, 4, L"updater.exe"}},
         kSetup,
         true},
        {"two setup files",
         {{10, 4, L"updater_setup.exe"}, {11, 4, L"updater_setup.exe"}},
         kSetup,
         false},
        // An elevated child and the wizard that waits for it, one executable.
        {"the waiting parent", {{9, 4, L"updater.exe"}, {10, 9, L"updater.exe"}}, kTools, false},
        {"its parent in turn",
         {{8, 4, L"updater.exe"}, {9, 8, L"updater.exe"}, {10, 9, L"updater.exe"}},
         kTools,
         false},
        {"the waiting parent beside another copy",
         {{7, 4, L"updater.exe"}, {9, 4, L"updater.exe"}, {10, 9, L"updater.exe"}},
         kTools,
         true},
        // The program that handed over to its downloaded setup file runs on.
        {"a parent of another name",
         {{9, 4, L"updater.exe"}, {10, 9, L"updater_setup.exe"}},
         kSetup,
         true},
        {"a loop of reused ids", {{9, 10, L"updater.exe"}, {10, 9, L"updater.exe"}}, kTools, false},
        {"this process unlisted", {{9, 4, L"updater.exe"}}, kTools, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MoreInstancesRunning(c.running, 10, c.own, L"updater.exe"), c.more) << c.what;
    }
}

// Inside Program Files, the roaming box is shown and the text follows the roaming flag. Elsewhere,
// settings stay in the .exe folder and the box is hidden whatever the flag.
TEST(InstallRules, SettingsLocationFollowsTheFolder) {
    const std::wstring pf = L"C:\\Program Files (x86)";
    const SettingsLocation local = SettingsLocationFor(pf + L"\\T", pf, false);
    EXPECT_TRUE(local.roamingBoxVisible);
    EXPECT_EQ(local.text, L"Application Data - Local");
    EXPECT_EQ(SettingsLocationFor(pf + L"\\T", pf, true).text, L"Application Data - Roaming");
    const SettingsLocation portable = SettingsLocationFor(L"C:\\Tools\\X", pf, true);
    EXPECT_FALSE(portable.roamingBoxVisible);
    EXPECT_EQ(portable.text, L".exe folder");
}

} // namespace
} // namespace torvik
