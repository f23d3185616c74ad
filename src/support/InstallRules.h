#pragma once
#include <optional>
#include <string>
#include <vector>

#include "inventory/AppFolders.h"
#include "inventory/CommandLine.h"
#include "platform/Processes.h"

namespace torvik {

// Exit codes of an installer process.
inline constexpr unsigned kExitInstalled = 10;   // an installation with "AutoExit"
inline constexpr unsigned kExitUninstalled = 11; // an uninstallation with "AutoExit"
inline constexpr unsigned kExitChildFailed = 1;  // the elevated child did not succeed

// The installer's messages.
inline constexpr wchar_t kMsgRunningInstall[] =
    L"The program is already running. Please close all instanses before installing";
inline constexpr wchar_t kMsgRunningUninstall[] =
    L"The program is already running. Please close all instanses before uninstalling";
inline constexpr wchar_t kMsgRefusedLocation[] = L"Cannot install at this location";
inline constexpr wchar_t kMsgInvalidCharacters[] =
    L"Cannot install at this location: a folder name may not contain any of the characters "
    L"\" < > | * ?";
inline constexpr wchar_t kMsgNoAdminChild[] =
    L"Could not start installer as administrator.\r\nPlease choose a folder that does not require "
    L"administrator access rights.";
inline constexpr wchar_t kMsgCannotCreateFolder[] = L"Could not create destination path";

// Whether this run shows the installation wizard instead of the main
// window: never with "noinstall"; always with "ForceInstall"; otherwise for
// a copy whose path contains "_setup" (any case) or that runs from the
// desktop.
bool AppNeedsInstallation(const AppFolders& folders);

// Why the folder box's text cannot be installed to, as the message to show;
// nullopt when it can. Refused: a drive's root folder, a folder ending in
// "\desktop\", and text with characters no folder name may hold (they would
// also break the elevated child's command line).
std::optional<std::wstring> RefusedLocation(const std::wstring& folderText);

// Whether installing into or uninstalling from folderText needs the
// elevated child: the text starts with the Program Files folder (any case)
// and the process is no administrator.
bool InProgramFiles(const std::wstring& folderText, const std::wstring& programFilesFolder);

// The check boxes of the wizard.
struct InstallChoices {
    bool desktopIcon = true;
    bool quickLaunchIcon = false;
    bool startMenuIcon = true;
    bool roaming = false;
    bool removeSettings = false;
};
// The command line's values applied to the boxes ("1" ticks; any other
// value clears, for "LocalProfile" the other way round); absent values
// leave a box alone.
InstallChoices ApplyCommandLine(InstallChoices choices, const CommandLine& args);

// The elevated child's parameter text. folderText is the folder box's text
// as typed; the child reads back exactly that text.
std::wstring ElevatedInstallParameters(const std::wstring& folderText,
                                       const InstallChoices& choices);
std::wstring ElevatedUninstallParameters(const std::wstring& folderText, bool removeSettings);

// Whether another process runs exeFileName (letter case ignored). Left out
// are this process (ownId) and the chain of its ancestors that run under
// its own file name: the wizard that started an elevated child waits for it
// with the same executable, and is no other copy.
bool MoreInstancesRunning(const std::vector<RunningProcess>& running, uint32_t ownId,
                          const std::wstring& ownExecutablePath, const std::wstring& exeFileName);

// The wizard's display of where settings go for a folder box text.
struct SettingsLocation {
    bool roamingBoxVisible;
    std::wstring text; // "Application Data - Local", "... - Roaming" or ".exe folder"
};
SettingsLocation SettingsLocationFor(const std::wstring& folderText,
                                     const std::wstring& programFilesFolder, bool roaming);

} // namespace torvik
