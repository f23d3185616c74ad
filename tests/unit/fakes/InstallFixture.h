/*
 * Builds, on top of AppFixture's fakes, an install run with the setup program started from exe,
 * present in the fake file system and the only running process. The constructor seeds the Start
 * Menu and Desktop folders, starts the run, and fills params. It then builds ShortcutIcons and
 * ShellOperations before InstallActions, which is given references to both and to iconChanger.
 * Shortcuts written during a test land in links, where HasLink finds them whatever the letter
 * case.
 */
#pragma once
#include <memory>

#include "common/PathUtils.h"
#include "common/Text.h"
#include "fakes/AppFixture.h"
#include "fakes/FakeIconResources.h"
#include "fakes/FakeShellLinks.h"
#include "support/InstallActions.h"

namespace torvik::testing {

// A profile with the program started from exe, the installation parameters
// for this program and the installer's file work over the fakes.
struct InstallFixture : AppFixture {
    static constexpr const wchar_t* kSetup = L"C:\\Downloads\\updater_setup.exe";
    static constexpr const wchar_t* kPfFolder = L"C:\\Program Files (x86)\\Torvik Software\\";
    static constexpr const wchar_t* kMenu =
        L"C:\\users\\joe\\Start Menu\\Programs\\Torvik Software";
    static constexpr const wchar_t* kDesktopLink = L"C:\\users\\joe\\Desktop\\Torvik Updater.lnk";
    static constexpr const wchar_t* kSettings =
        L"C:\\users\\joe\\AppData\\Local\\Torvik Software\\updater.ini";

    FakeShellLinks links;
    FakeOsVersion os;
    // Built from fs, and declared before iconChanger, because members are constructed in
    // declaration order and iconChanger takes a reference to this one.
    FakeIconResources iconResources{fs};
    std::vector<unsigned> waits; // the icon step's pauses, in ms
    IconChanger iconChanger{iconResources, fs, dialogs,
                            [this](unsigned ms) { waits.push_back(ms); }};
    InstallationParameters params;
    std::unique_ptr<ShortcutIcons> icons;
    std::unique_ptr<ShellOperations> shellOps;
    std::unique_ptr<InstallActions> actions;

    explicit InstallFixture(const std::wstring& exe = kSetup, std::vector<std::wstring> args = {}) {
        shell.folders[Csidl::StartMenu] = L"C:\\users\\joe\\Start Menu";
        shell.folders[Csidl::DesktopDirectory] = L"C:\\users\\joe\\Desktop";
        RunFrom(exe, std::move(args));
        // Puts the started file into the fake file system, so checks on the running program's file
        // find it.
        fs.AddFile(exe, "MZ build 2");
        // Only the started program runs, under processId.
        processes.SetRunning({ExtractFileName(exe)});
        params = SetInstallationParameters(Folders(), kPfFolder, L"updater.exe", L"Torvik Updater",
                                           L"Torvik Software");
        icons = std::make_unique<ShortcutIcons>(Folders(), links);
        shellOps = std::make_unique<ShellOperations>(Folders(), links, os);
        // Built last, because it holds *icons and *shellOps, which must already exist.
        actions =
            std::make_unique<InstallActions>(Folders(), *icons, *shellOps, iconChanger, params);
    }
    // Looks up the lower-cased path, matching how FakeShellLinks keys its map.
    bool HasLink(const std::wstring& file) const {
        return links.links.count(LowerCaseAscii(file)) != 0;
    }
};

} // namespace torvik::testing
