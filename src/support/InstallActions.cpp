/*
 * Carries out the file steps of installing and uninstalling through the services it is given: the
 * file system from the app folders' environment, the shortcut icons, the shell operations and the
 * icon changer, all driven by the installation parameters. InstallExecutable copies the running
 * program to a side file, calls GiveMainIcon on that file and only then swaps it in. The other
 * methods stand alone and each acts once on the same parameters.
 */
#include "support/InstallActions.h"

#include "common/Error.h"
#include "common/PathUtils.h"
#include "common/Text.h"

namespace torvik {

void InstallActions::InstallExecutable() const {
    FileSystem& fs = folders_.Env().fs;
    if (!fs.DirectoryExists(params_.InstallationPath) &&
        !fs.ForceDirectories(params_.InstallationPath)) {
        throw TorvikError(kMsgCannotCreateFolder);
    }
    const std::wstring source = folders_.Env().processes.ExecutablePath();
    const std::wstring target = params_.InstalledExe;
    // Comparing the paths without regard to ASCII case keeps a copy already running from
    // InstalledExe from copying onto itself.
    if (SameTextAscii(source, target)) {
        return; // this copy already is the installed one
    }
    const std::wstring partial = target + L".part";
    // A ".part" file left by an earlier failed run is removed first so the copy starts from
    // nothing.
    fs.RemoveFile(partial);
    if (!fs.CopyOneFile(source, partial)) {
        fs.RemoveFile(partial);
        throw TorvikError(L"Could not copy the program to " + target);
    }
    // The icon is changed on the side file, before it replaces the target, so the target is only
    // ever replaced by a finished copy.
    GiveMainIcon(partial);
    // The older copy is deleted before the move; when that deletion fails the side file is dropped
    // and the older copy stays.
    if (fs.FileExists(target) && !fs.RemoveFile(target)) {
        fs.RemoveFile(partial);
        throw TorvikError(L"Could not replace " + target);
    }
    if (!fs.MoveOneFile(partial, target)) {
        fs.RemoveFile(partial);
        throw TorvikError(L"Could not copy the program to " + target);
    }
}

void InstallActions::GiveMainIcon(const std::wstring& exeFile) const {
    // Images 0 and 1: the large and the small picture.
    iconChanger_.ChangeIcon(exeFile, 0);
    iconChanger_.ChangeIcon(exeFile, 1);
}

void InstallActions::CreateShortcuts(const InstallChoices& choices) const {
    const std::wstring& exe = params_.InstalledExe;
    if (choices.desktopIcon) {
        icons_.CreateDesktopIcon(exe, params_.ProgramName);
    }
    if (choices.quickLaunchIcon) {
        icons_.CreateQuickLaunchIcon(exe, params_.ProgramName);
    }
    if (choices.startMenuIcon) {
        icons_.CreateStartMenuIcon(params_.StartMenuProgramsFolder, exe, params_.ProgramName, L"");
        icons_.CreateStartMenuIcon(params_.StartMenuProgramsFolder, exe, params_.UninstallName,
                                   L"uninstall");
    }
}

bool InstallActions::RecordInstallation(bool roaming) const {
    FileSystem& fs = folders_.Env().fs;
    // Only the write's result decides the return value; neither this folder step nor the marker
    // steps below change it.
    fs.ForceDirectories(ExtractFilePath(params_.InstallIniFn));
    const bool recorded = fs.WriteFileAtomic(params_.InstallIniFn,
                                             InstallationPathFileBytes(params_.InstallationPath));
    const std::wstring marker = params_.InstalledExe + L".roaming";
    if (roaming) {
        if (!fs.FileExists(marker)) {
            fs.ForceDirectories(ExtractFilePath(marker));
            fs.WriteFileAtomic(marker, "");
        }
    } else {
        fs.RemoveFile(marker);
    }
    return recorded;
}

void InstallActions::RemoveExecutable() const {
    if (folders_.Env().fs.FileExists(params_.InstalledExe)) {
        shell_.DeleteFileAndFolderDelayed(params_.InstalledExe);
    }
}

void InstallActions::RemoveShortcuts() const {
    icons_.DeleteDesktopIcon(params_.ProgramName);
    icons_.DeleteQuickLaunchIcon(params_.ProgramName);
    icons_.DeleteStartMenuIcon(params_.StartMenuProgramsFolder, params_.UninstallName);
    icons_.DeleteStartMenuIcon(params_.StartMenuProgramsFolder, params_.ProgramName);
}

} // namespace torvik
