#pragma once
#include <functional>
#include <string>

#include "inventory/AppFolders.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Sleeper.h"

namespace torvik {

// The marker that names the installer downloaded last: the executable's
// file name + ".delete_temp" in the settings folder (updater.exe gives
// updater.exe.delete_temp).
std::wstring TempInstallerMarkerPath(const AppFolders& folders, const std::wstring& exeFileName);

// Replaces the marker with one UTF-8 line (with byte-order mark): the
// installer's full path. False when it cannot be written.
bool WriteTempInstallerMarker(FileSystem& fs, const std::wstring& markerPath,
                              const std::wstring& installerPath);

// What removing the leftovers needs beside the file system.
struct TempInstallerCleanup {
    FileSystem& fs;
    Dialogs& dialogs; // the plain message dialog
    Sleeper& sleeper;
    // Gives a file normal attributes; false when that fails.
    std::function<bool(const std::wstring& path)> resetAttributes;
    std::function<bool()> ctrlHeld;
};

// At start-up: when the marker exists, deletes the installer it names,
// trying for up to 4 seconds (every 200 ms) while the file is still in use,
// then the marker itself, with a message for what stays. Never throws.
void DeleteTempInstaller(const TempInstallerCleanup& cleanup, const std::wstring& markerPath);

} // namespace torvik
