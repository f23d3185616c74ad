/*
 * Checks that ShortcutIcons creates desktop, Quick Launch and Start Menu shortcuts in the folders
 * the fake shell reports, and deletes them by name. Created shortcuts are read back from
 * FakeShellLinks through Link, which lower-cases the path just as the fake keys its map. Deletions
 * are checked through the fake file system instead, since the tests place the link files there
 * directly. ShortcutFixture sets the Desktop folder and starts the run from kTarget.
 */
#include <gtest/gtest.h>

#include "common/Text.h"
#include "fakes/AppFixture.h"
#include "fakes/FakeShellLinks.h"
#include "inventory/ShortcutIcons.h"

namespace torvik {
namespace {

using testing::AppFixture;
using testing::FakeShellLinks;

constexpr const wchar_t* kTarget = L"C:\\Tools\\X\\updater.exe";
constexpr const wchar_t* kMenu = L"C:\\users\\joe\\Start Menu\\Programs\\Torvik Software";

struct ShortcutFixture : AppFixture {
    FakeShellLinks links;
    ShortcutFixture() {
        shell.folders[Csidl::DesktopDirectory] = L"C:\\users\\joe\\Desktop";
        RunFrom(kTarget);
    }
    // Builds a fresh ShortcutIcons over the same Folders() and links on every call.
    ShortcutIcons Icons() { return ShortcutIcons(Folders(), links); }
    const ShellLinkData* Link(const std::wstring& file) const {
        const auto it = links.links.find(LowerCaseAscii(file));
        // nullptr when no shortcut was written at that path.
        return it == links.links.end() ? nullptr : &it->second;
    }
};

TEST(ShortcutIcons, CreatesEachKindInItsFolder) {
    ShortcutFixture f;
    EXPECT_TRUE(f.Icons().CreateDesktopIcon(kTarget, L"Torvik Updater"));
    EXPECT_TRUE(f.Icons().CreateQuickLaunchIcon(kTarget, L"Torvik Updater"));
    EXPECT_TRUE(f.Icons().CreateStartMenuIcon(kMenu, kTarget, L"Torvik Updater", L""));
    // Each shortcut file is its title plus .lnk inside its kind's folder.
    const std::wstring files[] = {
        L"C:\\users\\joe\\Desktop\\Torvik Updater.lnk",
        L"C:\\users\\joe\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch\\Torvik "
        L"Updater.lnk",
        std::wstring(kMenu) + L"\\Torvik Updater.lnk",
    };
    for (const auto& file : files) {
        const ShellLinkData* link = f.Link(file);
        ASSERT_NE(link, nullptr) << file;
        EXPECT_EQ(link->path, kTarget);
        // The working directory is the target's folder with a trailing backslash; a plain shortcut
        // has no arguments and no icon file.
        EXPECT_EQ(link->workingDirectory, L"C:\\Tools\\X\\");
        EXPECT_EQ(link->arguments, L"");
        EXPECT_EQ(link->iconFile, L"");
    }
    // Creating the Start Menu entry also created its folder.
    EXPECT_TRUE(f.fs.DirectoryExists(kMenu));
}

TEST(ShortcutIcons, UninstallEntryHasItsArgumentAndPicture) {
    ShortcutFixture f;
    f.Icons().CreateStartMenuIcon(kMenu, kTarget, L"Uninstall Torvik Updater", L"uninstall");
    const ShellLinkData* link = f.Link(std::wstring(kMenu) + L"\\Uninstall Torvik Updater.lnk");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->arguments, L"uninstall");
    // With the uninstall argument the link takes icon 32 from shell32.dll.
    EXPECT_EQ(link->iconFile, L"shell32.dll");
    EXPECT_EQ(link->iconIndex, 32);
}

TEST(ShortcutIcons, NoFolderNoShortcut) {
    ShortcutFixture f;
    f.shell.folders.erase(Csidl::DesktopDirectory);
    // Without a desktop folder, creation returns false and writes no shortcut.
    EXPECT_FALSE(f.Icons().CreateDesktopIcon(kTarget, L"Torvik Updater"));
    EXPECT_TRUE(f.links.links.empty());
}

TEST(ShortcutIcons, DeletingTheLastStartMenuEntryRemovesTheFolder) {
    ShortcutFixture f;
    const std::wstring a = std::wstring(kMenu) + L"\\Torvik Updater.lnk";
    const std::wstring b = std::wstring(kMenu) + L"\\Uninstall Torvik Updater.lnk";
    f.fs.AddFile(a);
    f.fs.AddFile(b);
    f.Icons().DeleteStartMenuIcon(kMenu, L"Uninstall Torvik Updater");
    EXPECT_FALSE(f.fs.FileExists(b));
    // The folder stays while any entry is left in it.
    EXPECT_TRUE(f.fs.DirectoryExists(kMenu)); // one entry left
    f.Icons().DeleteStartMenuIcon(kMenu, L"Torvik Updater");
    EXPECT_FALSE(f.fs.FileExists(a));
    EXPECT_FALSE(f.fs.DirectoryExists(kMenu));
    // Only the program's own menu folder goes; its parent stays.
    EXPECT_TRUE(f.fs.DirectoryExists(L"C:\\users\\joe\\Start Menu\\Programs"));
    // Again: nothing left to delete, nothing happens.
    f.Icons().DeleteStartMenuIcon(kMenu, L"Torvik Updater");
}

TEST(ShortcutIcons, DeletesDesktopAndQuickLaunchEntriesByName) {
    ShortcutFixture f;
    const std::wstring desktop = L"C:\\users\\joe\\Desktop\\Torvik Updater.lnk";
    const std::wstring quick = L"C:\\users\\joe\\AppData\\Roaming\\Microsoft\\Internet "
                               L"Explorer\\Quick Launch\\Torvik Updater.lnk";
    const std::wstring other = L"C:\\users\\joe\\Desktop\\Other.lnk";
    f.fs.AddFile(desktop);
    f.fs.AddFile(quick);
    f.fs.AddFile(other);
    f.Icons().DeleteDesktopIcon(L"Torvik Updater");
    f.Icons().DeleteQuickLaunchIcon(L"Torvik Updater");
    EXPECT_FALSE(f.fs.FileExists(desktop));
    EXPECT_FALSE(f.fs.FileExists(quick));
    // Another shortcut in the same folder survives, and so does the folder.
    EXPECT_TRUE(f.fs.FileExists(other));
    EXPECT_TRUE(f.fs.DirectoryExists(L"C:\\users\\joe\\Desktop"));
}

} // namespace
} // namespace torvik
