/*
 * Removes the installer that an earlier run downloaded, using a marker file that names it.
 * WriteTempInstallerMarker records the installer's path. At the next start DeleteTempInstaller
 * reads the marker and deletes the installer, retrying while it is held. It then deletes the
 * marker and reports what stays through the dialogs in TempInstallerCleanup.
 */
#include "support/TempInstaller.h"

#include "common/Text.h"
#include "common/TextFile.h"

namespace torvik {
namespace {

constexpr std::chrono::seconds kReleaseWait{4};
constexpr std::chrono::milliseconds kRetryPause{200};

void DeleteInstaller(const TempInstallerCleanup& c, const std::wstring& installer) {
    // The deadline and the pauses use the sleeper's clock, so the 4-second wait follows whatever
    // clock it supplies.
    const auto deadline = c.sleeper.Now() + kReleaseWait;
    while (c.fs.FileExists(installer)) {
        c.fs.RemoveFile(installer);
        // Stops once the file is gone or the deadline has passed; a file still held after 4
        // seconds is left and reported below.
        if (!c.fs.FileExists(installer) || c.sleeper.Now() >= deadline) {
            break;
        }
        c.sleeper.Sleep(kRetryPause);
    }
    if (c.fs.FileExists(installer)) {
        c.dialogs.ShowPlainDialog(L"Could not delete file: " + installer);
    }
}

void DeleteMarker(const TempInstallerCleanup& c, const std::wstring& marker) {
    const auto entry = c.fs.FindEntry(marker);
    // A read-only or hidden marker is given normal attributes before the delete is tried, and the
    // user is told.
    if (entry && (entry->attributes & (kAttrReadOnly | kAttrHidden)) != 0) {
        c.resetAttributes(marker);
        c.dialogs.ShowMessage(L"File is read-only or hidden: " + marker);
    }
    // No message when the delete worked, when the file is gone anyway, or while Ctrl is held.
    if (!c.fs.RemoveFile(marker) && c.fs.FileExists(marker) && !c.ctrlHeld()) {
        c.dialogs.ShowMessage(L"Could not delete file: " + marker);
    }
}

} // namespace

std::wstring TempInstallerMarkerPath(const AppFolders& folders, const std::wstring& exeFileName) {
    return folders.InSettings(exeFileName + L".delete_temp");
}

bool WriteTempInstallerMarker(FileSystem& fs, const std::wstring& markerPath,
                              const std::wstring& installerPath) {
    return fs.WriteFileAtomic(markerPath, EncodeTextFile({installerPath}));
}

void DeleteTempInstaller(const TempInstallerCleanup& cleanup, const std::wstring& markerPath) {
    // Everything inside is caught, so a throwing file-system or dialog call cannot stop start-up.
    try {
        if (!cleanup.fs.FileExists(markerPath)) {
            return;
        }
        const auto bytes = cleanup.fs.ReadFile(markerPath);
        // A marker that cannot be read gives empty text, so no installer is tried and only the
        // marker is removed.
        const std::wstring installer = Trim(DecodeTextFile(
            bytes.value_or(""), [](const std::string& raw) { return WidenAscii(raw); }));
        if (!installer.empty()) {
            DeleteInstaller(cleanup, installer);
        }
        DeleteMarker(cleanup, markerPath);
    } catch (...) {
        // Start-up goes on whatever the leftovers do.
    }
}

} // namespace torvik
