#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "inventory/AppFolders.h"
#include "platform/OsVersion.h"
#include "platform/ShellLinks.h"

namespace torvik {

// The owner value that stands for the main window (no owner while there is
// none, as in an installer run).
inline constexpr WindowHandle kMainWindowOwner = 100;

// Starting files, folders, addresses and command lines through the shell,
// Explorer and hidden command processes. Runs on the calling thread.
class ShellOperations {
public:
    // mainWindow answers the main window's handle (0 without one).
    ShellOperations(const AppFolders& folders, const ShellLinks& links, const OsVersion& os,
                    std::function<WindowHandle()> mainWindow = {});

    // Opens a file, folder, shortcut or address with the shell. A shortcut
    // (without parameters) whose target folder exists opens that folder; one
    // whose target file is missing shows "Could not find target file: " and
    // answers -1. A folder opens in Explorer and answers 0; otherwise the
    // shell's result (above 32 on success), "%windir%" replaced first.
    intptr_t ShellExecW(std::wstring file, const std::wstring& params, std::wstring folder);

    // Starts file elevated; owner kMainWindowOwner is the main window. With
    // wait, blocks until the process ends and keeps its exit code in
    // LastExitCode(). Non-zero when a process was started; 0 when not (the
    // user refused the elevation). On Windows 2000 and XP an administrator,
    // or a run with "is_admin", starts it plainly and answers -1.
    intptr_t ShellExecEx_RunElevated(const std::wstring& file, const std::wstring& params,
                                     const std::wstring& folder, WindowHandle owner, bool wait);
    uint32_t LastExitCode() const { return lastExitCode_; }

    // Starts a command line without waiting; throws TorvikError
    // "Could not execute cmd: " + the command line when it cannot start.
    void WinExecuteNoWaitW(const std::wstring& commandLine, ShowMode show);
    // Starts a command line in a console of its own without waiting and
    // answers its main thread's id; throws the system's error text.
    uint32_t WinExecEx(const std::wstring& commandLine, ShowMode show);

    // Deletes file (typically the running executable) and then its folder
    // when empty, from three hidden command processes 1, 2 and 5 seconds
    // later, so after this process has ended.
    void DeleteFileAndFolderDelayed(const std::wstring& file);

    // Explorer on a folder (enclosing quotes removed first); throws the
    // system's error text when Explorer cannot start.
    void OpenFolder(const std::wstring& folder);
    // Explorer on an existing file's folder with the file selected, or on an
    // existing folder; nothing for a path that names neither.
    void LocateInExplorer(const std::wstring& path);

private:
    bool VistaOrLater() const;

    const AppFolders& folders_;
    const ShellLinks& links_;
    const OsVersion& os_;
    std::function<WindowHandle()> mainWindow_;
    uint32_t lastExitCode_ = 0;
};

} // namespace torvik
