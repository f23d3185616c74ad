#include <gtest/gtest.h>

#include "common/Error.h"
#include "common/Text.h"
#include "fakes/AppFixture.h"
#include "fakes/FakeShellLinks.h"
#include "support/InstallActions.h"

namespace torvik {
namespace {

using testing::AppFixture;
using testing::FakeOsVersion;
using testing::FakeShellLinks;

constexpr const wchar_t* kSetup = L"C:\\Downloads\\updater_setup.exe";
constexpr const wchar_t* kMenu = L"C:\\users\\joe\\Start Menu\\Programs\\Torvik Software";
constexpr const wchar_t* kDesktopLink = L"C:\\users\\joe\\Desktop\\Torvik Updater.lnk";
constexpr const wchar_t* kSettings =
    L"C:\\users\\joe\\AppData\\Local\\Torvik Software\\updater.ini";

struct InstallFixture : AppFixture {
    FakeShellLinks links;
    FakeOsVersion os;
    InstallationParameters params;
    std::unique_ptr<ShortcutIcons> icons;
    std::unique_ptr<ShellOperations> shellOps;
    std::unique_ptr<InstallActions> actions;

    explicit InstallFixture(const std::wstring& folder = L"C:\\Tools\\X") {
        shell.folders[Csidl::StartMenu] = L"C:\\users\\joe\\Start Menu";
        shell.folders[Csidl::DesktopDirectory] = L"C:\\users\\joe\\Desktop";
        RunFrom(kSetup);
        fs.AddFile(kSetup, "MZ new build");
        params = SetInstallationParameters(Folders(), L"C:\\Program Files (x86)\\Torvik Software",
                                           L"updater.exe", L"Torvik Updater", L"Torvik Software");
        params.MoveTo(folder);
        icons = std::make_unique<ShortcutIcons>(Folders(), links);
        shellOps = std::make_unique<ShellOperations>(Folders(), links, os);
        actions = std::make_unique<InstallActions>(Folders(), *icons, *shellOps, params);
    }
    bool HasLink(const std::wstring& file) const {
        return links.links.count(LowerCaseAscii(file)) != 0;
    }
};

TEST(InstallActions, CopiesTheProgramIntoANewFolder) {
    InstallFixture f(L"C:\\Tools\\New Folder");
    f.actions->InstallExecutable();
    EXPECT_EQ(f.fs.Content(L"C:\\Tools\\New Folder\\updater.exe"), "MZ new build");
    EXPECT_FALSE(f.fs.FileExists(L"C:\\Tools\\New Folder\\updater.exe.part"));
}

TEST(InstallActions, FailedCopyLeavesTheFolderAsItWas) {
    InstallFixture f;
    f.fs.AddFile(L"C:\\Tools\\X\\updater.exe", "MZ old build");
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
    InstallFixture f;
    f.fs.AddFolder(L"C:\\Tools\\X");
    f.fs.SetReadOnly(true); // the rename of the finished copy fails
    EXPECT_THROW(f.actions->InstallExecutable(), TorvikError);
    EXPECT_FALSE(f.fs.FileExists(L"C:\\Tools\\X\\updater.exe"));
    EXPECT_FALSE(f.fs.FileExists(L"C:\\Tools\\X\\updater.exe.part"));
}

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
        InstallFixture f;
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

TEST(InstallActions, RecordsTheFolderAndTheRoamingMarker) {
    InstallFixture f;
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
    InstallFixture f;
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
    ASSERT_EQ(f.processes.commandStarts.size(), 3u);
    EXPECT_NE(f.processes.commandStarts[0].commandLine.find(L"del \"C:\\Tools\\X\\updater.exe\""),
              std::wstring::npos);
    EXPECT_FALSE(f.fs.FileExists(kDesktopLink));
    EXPECT_FALSE(f.fs.DirectoryExists(kMenu));
    EXPECT_TRUE(f.fs.FileExists(kSettings));
    EXPECT_TRUE(f.fs.FileExists(f.params.InstallIniFn));

    // Nothing installed: nothing to delete later.
    InstallFixture empty;
    empty.actions->RemoveExecutable();
    EXPECT_TRUE(empty.processes.commandStarts.empty());
}

} // namespace
} // namespace torvik
