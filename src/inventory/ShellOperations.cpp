/*
 * Starts files, shortcuts, folders and command lines through the processes, file system and
 * dialogs of folders_.Env(). ShellExecW looks through a shortcut without parameters, hands folders
 * to OpenFolder and gives everything else to the shell with "%windir%" expanded;
 * ShellExecEx_RunElevated goes back to ShellExecW on old systems. OpenFolder, LocateInExplorer and
 * DeleteFileAndFolderDelayed build their text with the ShellCommands helpers and start it through
 * WinExecEx or WinExecuteNoWaitW. lastExitCode_ is the only state written, and only the elevated
 * start writes it.
 */
#include "inventory/ShellOperations.h"

#include "common/Error.h"
#include "common/PathUtils.h"
#include "common/Text.h"
#include "inventory/ShellCommands.h"
#include "inventory/ShellLinkResolve.h"

namespace torvik {
namespace {

// Replaces "%windir%" in any letter case.
std::wstring ExpandWindir(const std::wstring& text, const std::wstring& windowsFolder) {
    static constexpr std::wstring_view kWindir = L"%windir%";
    std::wstring out;
    // Lower-casing ASCII keeps the length, so a position found in lower also indexes text, and the
    // pieces between matches are copied from text in their own case. Example:
    // "%WinDir%\notepad.exe" with "C:\Windows" finds 0, appends "C:\Windows", moves from to 8 and
    // ends with "C:\Windows\notepad.exe".
    const std::wstring lower = LowerCaseAscii(text);
    size_t from = 0;
    for (size_t at = lower.find(kWindir); at != std::wstring::npos;
         at = lower.find(kWindir, from)) {
        out += text.substr(from, at - from) + windowsFolder;
        from = at + kWindir.size();
    }
    return out + text.substr(from);
}

} // namespace

ShellOperations::ShellOperations(const AppFolders& folders, const ShellLinks& links,
                                 const OsVersion& os, std::function<WindowHandle()> mainWindow)
    : folders_(folders), links_(links), os_(os), mainWindow_(std::move(mainWindow)) {}

intptr_t ShellOperations::ShellExecW(std::wstring file, const std::wstring& params,
                                     std::wstring folder) {
    const auto& env = folders_.Env();
    // Only a call without parameters is looked through; a target folder replaces file so that the
    // directory test below opens it in Explorer.
    if (params.empty() && ContainsTextAscii(file, L".lnk")) {
        try {
            const std::wstring target = ResolveLink(links_, env.fs, file);
            if (env.fs.DirectoryExists(target)) {
                file = target;
            } else if (target.find(L'\\') != std::wstring::npos && !env.fs.FileExists(target)) {
                env.dialogs.ShowMessage(L"Could not find target file: " + target);
                return -1;
            }
        } catch (...) {
            // An unreadable shortcut goes to the shell as it is.
        }
    }
    // A folder given by the caller is kept; otherwise an existing file starts in its own folder.
    if (env.fs.FileExists(file) && folder.empty()) {
        folder = ExtractFilePath(file);
    }
    if (env.fs.DirectoryExists(file)) {
        OpenFolder(file);
        return 0;
    }
    const std::wstring windows = env.shell.SpecialFolderPath(Csidl::Windows);
    return env.processes.ShellOpen(ExpandWindir(file, windows), params,
                                   ExpandWindir(folder, windows));
}

intptr_t ShellOperations::ShellExecEx_RunElevated(const std::wstring& file,
                                                  const std::wstring& params,
                                                  const std::wstring& folder, WindowHandle owner,
                                                  bool wait) {
    // Cleared first so that LastExitCode() never reports an earlier run's code after this call.
    lastExitCode_ = 0;
    const auto& env = folders_.Env();
    // Before Vista there is no elevation prompt to go through.
    if (os_.Query().major <= 5 && (env.processes.IsElevated() || env.args.IsParam(L"is_admin"))) {
        ShellExecW(file, params, folder);
        // The shell's result from ShellExecW is not passed on.
        return -1;
    }
    if (owner == kMainWindowOwner) {
        // Without a callback the owner becomes 0, no window.
        owner = mainWindow_ ? mainWindow_() : 0;
    }
    const ElevatedRun run = env.processes.RunElevatedEx(file, params, folder, owner, wait);
    if (!run.started) {
        return 0;
    }
    if (wait) {
        lastExitCode_ = run.exitCode;
    }
    return 1;
}

void ShellOperations::WinExecuteNoWaitW(const std::wstring& commandLine, ShowMode show) {
    try {
        folders_.Env().processes.StartCommandLine(commandLine, show, false);
    } catch (const TorvikError&) {
        throw TorvikError(L"Could not execute cmd: " + commandLine);
    }
}

uint32_t ShellOperations::WinExecEx(const std::wstring& commandLine, ShowMode show) {
    return folders_.Env().processes.StartCommandLine(commandLine, show, true);
}

void ShellOperations::DeleteFileAndFolderDelayed(const std::wstring& file) {
    // Three tries: the process may take a moment to end and free its file.
    for (const int seconds : {1, 2, 5}) {
        // All three processes start now, each waiting its own delay; once one of them has deleted
        // the file, the later ones find nothing left to delete.
        WinExecuteNoWaitW(DelayedDeleteCommand(file, seconds, VistaOrLater()), ShowMode::Hidden);
    }
}

void ShellOperations::OpenFolder(const std::wstring& folder) {
    // The quotes come off first because ExplorerFolderCommand adds its own pair.
    WinExecEx(ExplorerFolderCommand(StripEnclosingQuotes(folder)), ShowMode::Normal);
}

void ShellOperations::LocateInExplorer(const std::wstring& path) {
    const std::wstring plain = StripEnclosingQuotes(path);
    const FileSystem& fs = folders_.Env().fs;
    // The existence tests use the path without quotes, the same text that is handed to Explorer.
    if (fs.FileExists(plain)) {
        WinExecEx(ExplorerSelectCommand(plain), ShowMode::Normal);
    } else if (fs.DirectoryExists(plain)) {
        WinExecEx(ExplorerFolderCommand(plain), ShowMode::Normal);
    }
}

bool ShellOperations::VistaOrLater() const {
    return os_.Query().major >= 6;
}

} // namespace torvik
