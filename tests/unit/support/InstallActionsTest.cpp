/*
 * Runs the install actions against fake file system, link and process objects from InstallFixture.
 * It covers copying the program into the target folder, creating shortcuts from InstallChoices,
 * recording the installation and removing it again. Each test builds a fresh fixture whose
 * parameters point at its folder, acts, and then inspects the fakes. The copy tests expect the
 * program to go through a .part file, so a failed copy or rename leaves the old program intact and
 * no partial file behind.
 */
#include <gtest/gtest.h>

#include "common/Error.h"
#include "common/Text.h"
#include "fakes/InstallFixture.h"

namespace torvik {
namespace {

using testing::InstallFixture;

constexpr const wchar_t* kMenu = InstallFixture::kMenu;
constexpr const wchar_t* kDesktopLink = InstallFixture::kDesktopLink;
constexpr const wchar_t* kSettings = InstallFixture::kSettings;

// The installation's target moved to folder, as the wizard does.
struct ActionsFixture : InstallFixture {
    // MoveTo repoints the installation parameters, so every path the actions derive follows
    // folder.
    explicit ActionsFixture(const std::wstring& folder = L"C:\\Tools\\X") { params.MoveTo(folder); }
};

TEST(InstallActions, CopiesTheProgramIntoANewFolder) {
    ActionsFixture f(L"C:\\Tools\\New Folder");
    f.actions->InstallExecutable();
    // The copied content is the fixture's own program. The .part name used during the copy must be
    // gone once the copy ends.
    EXPECT_EQ(f.fs.Content(L"C:\\Tools\\New Folder\\updater.exe"), "MZ build 2");
    EXPECT_FALSE(f.fs.FileExists(L"C:\\Tools\\New Folder\\updater.exe.part"));
}

TEST(InstallActions, FailedCopyLeavesTheFolderAsItWas) {
    ActionsFixture f;
    f.fs.AddFile(L"C:\\Tools\\X\\updater.exe", "MZ old build");
    // Only the copy to the .part name fails, so an unchanged old file shows it is replaced only
    // after a full copy.
    f.fs.FailCopiesTo(L"C:\\Tools\\X\\updater.exe.part");
    try {
        f.actions->InstallExecutable();
        ADD_FAILURE() << "no failure reported";
    } catch (const TorvikError& e) {
        EXPECT_EQ(e.Message(), L"Could not copy the program to C:\\Tools\\X\\updater.exe");
    }
    EXPECT_EQ(f.fs.Content(L"C:\\Tools\\X\\updater.exe"), "MZ old build");
    EXPECT_FALSE(f.fs.FileExists(L"C:\\Tools\\X\\updater.exe.part"));
}

TEST(InstallActions, ReadOnlyTargetReportsAndKeepsNothingHalfDone) {
    ActionsFixture f;
    f.fs.AddFolder(L"C:\\Tools\\X");
    f.fs.SetReadOnly(true); // the rename of the finished copy fails
    EXPECT_THROW(f.actions->InstallExecutable(), TorvikError);
    EXPECT_FALSE(f.fs.FileExists(L"C:\\Tools\\X\\updater.exe"));
    EXPECT_FALSE(f.fs.FileExists(L"C:\\Tools\\X\\updater.exe.part"));
}

// An empty InstallChoices gives desktop and Start menu links but no Quick Launch link, and the
// five-field case turns on Quick Launch alone. Every link targets the installed program, and only
// a link whose name contains uninstall carries that argument.
TEST(InstallActions, ShortcutsFollowTheChoices) {
    struct Case {
        InstallChoices choices;
        bool desktop, quickLaunch, startMenu;
    };
    const Case cases[] = {
        {{}, true, false, true},
        {{false, true, false, false, false}, false, true, false},
    };
    for (const auto& c : cases) {
        ActionsFixture f;
        f.actions->CreateShortcuts(c.choices);
        EXPECT_EQ(f.HasLink(kDesktopLink), c.desktop);
        EXPECT_EQ(f.HasLink(L"C:\\users\\joe\\AppData\\Roaming\\Microsoft\\Internet "
                            L"Explorer\\Quick Launch\\Torvik Updater.lnk"),
                  c.quickLaunch);
        EXPECT_EQ(f.HasLink(std::wstring(kMenu) + L"\\Torvik Updater.lnk"), c.startMenu);
        EXPECT_EQ(f.HasLink(std::wstring(kMenu) + L"\\Uninstall Torvik Updater.lnk"), c.startMenu);
        for (const auto& [file, link] : f.links.links) {
            EXPECT_EQ(link.path, L"C:\\Tools\\X\\updater.exe") << file;
            EXPECT_EQ(link.arguments, ContainsTextAscii(file, L"uninstall") ? L"uninstall" : L"");
        }
    }
}

// RecordInstallation(true) writes the folder, with a trailing backslash, under installation_path
// in the install ini file, and puts a .roaming marker beside the program.
TEST(InstallActions, RecordsTheFolderAndTheRoamingMarker) {
    ActionsFixture f;
    EXPECT_TRUE(f.actions->RecordInstallation(true));
    EXPECT_EQ(f.fs.Content(f.params.InstallIniFn),
              "\xEF\xBB\xBF[installation_path]\r\nC:\\Tools\\X\\\r\n");
    EXPECT_TRUE(f.fs.FileExists(L"C:\\Tools\\X\\updater.exe.roaming"));
    // The next installer run proposes the recorded folder.
    const InstallationParameters next =
        SetInstallationParameters(f.Folders(), L"C:\\Program Files (x86)\\Torvik Software",
                                  L"updater.exe", L"Torvik Updater", L"Torvik Software");
    EXPECT_EQ(next.InstallationPath, L"C:\\Tools\\X\\");
    // Installing again without roaming takes the marker away.
    EXPECT_TRUE(f.actions->RecordInstallation(false));
    EXPECT_FALSE(f.fs.FileExists(L"C:\\Tools\\X\\updater.exe.roaming"));
}

TEST(InstallActions, UninstallRemovesProgramAndShortcutsButKeepsSettings) {
    ActionsFixture f;
    f.fs.AddFile(L"C:\\Tools\\X\\updater.exe", "MZ");
    f.fs.AddFile(kSettings, "[cbAutoCheck.Checked]\r\n1\r\n");
    f.actions->RecordInstallation(false);
    for (const auto& link :
         {std::wstring(kDesktopLink), std::wstring(kMenu) + L"\\Torvik Updater.lnk",
          std::wstring(kMenu) + L"\\Uninstall Torvik Updater.lnk"}) {
        f.fs.AddFile(link);
    }
    f.actions->RemoveExecutable();
    f.actions->RemoveShortcuts();
    // RemoveExecutable and RemoveShortcuts together start exactly three commands, and the first
    // one deletes the program file with del.
    ASSERT_EQ(f.processes.commandStarts.size(), 3u);
    EXPECT_NE(f.processes.commandStarts[0].commandLine.find(L"del \"C:\\Tools\\X\\updater.exe\""),
              std::wstring::npos);
    EXPECT_FALSE(f.fs.FileExists(kDesktopLink));
    // The Start menu folder itself is removed, while the settings file and the install ini stay.
    EXPECT_FALSE(f.fs.DirectoryExists(kMenu));
    EXPECT_TRUE(f.fs.FileExists(kSettings));
    EXPECT_TRUE(f.fs.FileExists(f.params.InstallIniFn));

    // Nothing installed: nothing to delete later.
    ActionsFixture empty;
    empty.actions->RemoveExecutable();
    EXPECT_TRUE(empty.processes.commandStarts.empty());
}

} // namespace
} // namespace torvik
