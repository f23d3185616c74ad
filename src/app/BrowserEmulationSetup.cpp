/*
 * Connects the browser emulation logic to Win32. The installed Internet Explorer major version is
 * read through the file system, shell folders and version info. The emulation value is then either
 * checked at start, with the caller's dialogs and processes, or preset for a named executable,
 * with Win32 dialogs and processes made for that call.
 */
#include "app/BrowserEmulationSetup.h"

#include "inventory/Startup.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32VersionInfo.h"
#include "support/BrowserEmulation.h"

namespace torvik::app {

int InstalledInternetExplorerMajor() {
    const win32::Win32FileSystem fs;
    const win32::Win32ShellFolders shell;
    const win32::Win32VersionInfo versions;
    return InternetExplorerMajorVersion(fs, shell, versions);
}

void CheckBrowserEmulationAtStart(Dialogs& dialogs, Processes& processes) {
    win32::Win32UserRegistry registry;
    BrowserEmulation({registry, dialogs, processes})
        .CheckBrowserEmulation(InstalledInternetExplorerMajor());
}

void PresetBrowserEmulationFor(const std::wstring& exeName) {
    win32::Win32UserRegistry registry;
    win32::Win32Dialogs dialogs(kAppTitle);
    win32::Win32Processes processes;
    BrowserEmulation({registry, dialogs, processes})
        .PresetBrowserEmulation(InstalledInternetExplorerMajor(), exeName);
}

} // namespace torvik::app
