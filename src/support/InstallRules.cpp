/*
 * Holds the installer's decisions: whether to show the wizard, which folders to refuse, whether
 * elevation is needed, how command-line values set the check boxes, the elevated child's parameter
 * text, whether other copies run, and where settings go. The elevated parameter text uses the
 * option names ApplyCommandLine reads back, with LocalProfile written as the inverse of roaming on
 * both sides.
 */
#include "support/InstallRules.h"

#include <algorithm>
#include <set>

#include "common/PathUtils.h"
#include "common/Text.h"

namespace torvik {
namespace {

std::wstring Flag(bool on) {
    return on ? L"1" : L"0";
}

} // namespace

bool AppNeedsInstallation(const AppFolders& folders) {
    const CommandLine& args = folders.Env().args;
    // "noinstall" is checked before "ForceInstall", so when both are given no wizard shows.
    if (args.IsParam(L"noinstall")) {
        return false;
    }
    if (args.IsParam(L"ForceInstall")) {
        return true;
    }
    return ContainsTextAscii(folders.Env().processes.ExecutablePath(), L"_setup") ||
           folders.AppExeOnDesktop();
}

std::optional<std::wstring> RefusedLocation(const std::wstring& folderText) {
    for (const wchar_t c : folderText) {
        // Any control character below 0x20 or any of " < > | * ? refuses the text before the path
        // checks run.
        if (c < 0x20 || std::wstring_view(L"\"<>|*?").find(c) != std::wstring_view::npos) {
            return std::wstring(kMsgInvalidCharacters);
        }
    }
    const std::wstring path = ForceTrailingBackslash(folderText);
    const size_t colon = path.find(L":\\");
    // "D:" becomes "D:\", where ":\" ends the text, so it is a drive root; "D:\Apps" becomes
    // "D:\Apps\" and is not.
    const bool driveRoot = colon != std::wstring::npos && colon + 2 == path.size();
    if (path.empty() || driveRoot || EndsWith(LowerCaseAscii(path), L"\\desktop\\")) {
        return std::wstring(kMsgRefusedLocation);
    }
    return std::nullopt;
}

bool InProgramFiles(const std::wstring& folderText, const std::wstring& programFilesFolder) {
    // An unresolvable Program Files folder would make every folder match.
    return !programFilesFolder.empty() &&
           StartsWith(LowerCaseAscii(folderText), LowerCaseAscii(programFilesFolder));
}

InstallChoices ApplyCommandLine(InstallChoices choices, const CommandLine& args) {
    const auto apply = [&args](const wchar_t* name, bool& box, bool oneMeans) {
        const std::wstring value = args.GetParam(name);
        if (!value.empty()) {
            // With oneMeans false the box is inverted: LocalProfile=1 clears roaming and
            // LocalProfile=0 ticks it, matching the inverted flag ElevatedInstallParameters
            // writes.
            box = (value == L"1") == oneMeans;
        }
    };
    apply(L"DesktopIcon", choices.desktopIcon, true);
    apply(L"QuickLaunchIcon", choices.quickLaunchIcon, true);
    apply(L"StartMenuEntry", choices.startMenuIcon, true);
    apply(L"LocalProfile", choices.roaming, false);
    apply(L"RemoveSettings", choices.removeSettings, true);
    return choices;
}

std::wstring ElevatedInstallParameters(const std::wstring& folderText,
                                       const InstallChoices& choices) {
    return L"/ForceInstall /AutoStart /AutoExit /InstallationPath=" + QuotedArgument(folderText) +
           L" /DesktopIcon=" + Flag(choices.desktopIcon) + L" /QuickLaunchIcon=" +
           Flag(choices.quickLaunchIcon) + L" /StartMenuEntry=" + Flag(choices.startMenuIcon) +
           L" /LocalProfile=" + Flag(!choices.roaming);
}

std::wstring ElevatedUninstallParameters(const std::wstring& folderText, bool removeSettings) {
    return L"/ForceInstall /AutoStart /AutoExit /Uninstall /InstallationPath=" +
           QuotedArgument(folderText) + L" /RemoveSettings=" + Flag(removeSettings);
}

bool MoreInstancesRunning(const std::vector<RunningProcess>& running, uint32_t ownId,
                          const std::wstring& ownExecutablePath, const std::wstring& exeFileName) {
    const auto find = [&running](uint32_t id) -> const RunningProcess* {
        const auto it = std::find_if(running.begin(), running.end(),
                                     [id](const RunningProcess& p) { return p.id == id; });
        return it == running.end() ? nullptr : &*it;
    };
    const std::wstring own = ExtractFileName(ownExecutablePath);
    // Example: own process 40 runs setup.exe, its parent 30 runs setup.exe, and grandparent 20
    // runs explorer.exe; leftOut ends as {40, 30}, so only another process, say 50, named like
    // exeFileName makes the result true.
    std::set<uint32_t> leftOut{ownId};
    for (const RunningProcess* process = find(ownId); process != nullptr;) {
        const RunningProcess* parent = find(process->parentId);
        // Ids are reused, so a chain of parents can loop.
        if (parent == nullptr || !SameTextAscii(parent->name, own) ||
            !leftOut.insert(parent->id).second) {
            break;
        }
        process = parent;
    }
    const std::wstring wanted = ExtractFileName(exeFileName);
    // Only the file name part of exeFileName is compared, so a full path and a bare name give the
    // same result.
    return std::any_of(running.begin(), running.end(), [&](const RunningProcess& p) {
        return leftOut.count(p.id) == 0 && SameTextAscii(p.name, wanted);
    });
}

SettingsLocation SettingsLocationFor(const std::wstring& folderText,
                                     const std::wstring& programFilesFolder, bool roaming) {
    if (InProgramFiles(folderText, programFilesFolder)) {
        // The roaming box is shown only for folders inside Program Files; elsewhere the settings
        // sit beside the executable.
        return {true, roaming ? L"Application Data - Roaming" : L"Application Data - Local"};
    }
    return {false, L".exe folder"};
}

} // namespace torvik
