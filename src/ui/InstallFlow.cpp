/*
 * Carries out the installation wizard's buttons, working on the shared InstallationParameters, the
 * view and the injected services. Install and uninstall either run in this process or, for a
 * folder under Program Files without administrator rights, start an elevated copy of this program
 * and wait for its exit code. A process that is itself that child (ForceInstall with AutoStart)
 * refuses to start another. AutoStart and AutoExit make an unattended run: OnShow reports what to
 * start, and AutoExit ends the process with the step's exit code. The manual page builds a
 * portable copy in a temp folder, which OnClose removes.
 */
#include "ui/InstallFlow.h"

#include "common/Error.h"
#include "common/PathUtils.h"
#include "common/Text.h"
#include "inventory/FolderRemoval.h"

namespace torvik {
namespace {
constexpr wchar_t kQuestionCaption[] = L"Installation Wizard";
} // namespace

void InstallFlow::OnCreate() {
    view_.SetFolderText(params_.InstallationPath);
    view_.SetUninstallFolderText(params_.InstallationPath);
}

InstallFlow::AutoAction InstallFlow::OnShow(bool uninstallMode) {
    const AppFolders& folders = s_.folders;
    if (uninstallMode) {
        view_.SetUninstallFolderText(folders.AppExePath());
        // In uninstall mode the box and the parameters move to this copy's own path, which is what
        // gets removed.
        params_.MoveTo(folders.AppExePath());
    }
    InstallChoices choices = view_.Choices();
    // Roaming is taken from whether a file named after the installed exe plus ".roaming" exists,
    // not from the form.
    choices.roaming = folders.Env().fs.FileExists(params_.InstalledExe + L".roaming");
    const CommandLine& args = folders.Env().args;
    const std::wstring folder = args.GetParam(L"InstallationPath");
    // A non-empty InstallationPath on the command line replaces the folder box's text.
    if (!folder.empty()) {
        view_.SetFolderText(folder);
    }
    view_.SetChoices(ApplyCommandLine(choices, args));
    UpdateSettingsLocation();
    // Without AutoStart nothing starts by itself; with it, Uninstall picks uninstalling and its
    // absence picks installing.
    if (!IsParam(L"AutoStart")) {
        return AutoAction::None;
    }
    return IsParam(L"Uninstall") ? AutoAction::Uninstall : AutoAction::Install;
}

void InstallFlow::UpdateSettingsLocation() {
    view_.ShowSettingsLocation(SettingsLocationFor(
        view_.FolderText(), s_.folders.ProgramFilesFolder(), view_.Choices().roaming));
}

bool InstallFlow::AnotherCopyRuns() const {
    const Processes& processes = s_.folders.Env().processes;
    return MoreInstancesRunning(processes.RunningProcesses(), processes.ProcessId(),
                                processes.ExecutablePath(), params_.ExeFileName);
}

bool InstallFlow::NeedsElevation(const std::wstring& folderText) const {
    return InProgramFiles(folderText, s_.folders.ProgramFilesFolder()) &&
           !s_.folders.AppHasAdminPrivileges();
}

bool InstallFlow::RunElevatedChild(const std::wstring& parameters, unsigned successCode) {
    Processes& processes = s_.folders.Env().processes;
    // A zero result from the elevated launch means the child did not start, and the caller goes
    // back to its page.
    if (s_.shell.ShellExecEx_RunElevated(processes.ExecutablePath(), parameters, L"",
                                         kMainWindowOwner, true) == 0) {
        return false;
    }
    // A child that started but did not end with successCode ends this process, so no completed
    // page shows for its step.
    if (s_.shell.LastExitCode() != successCode) {
        processes.ExitProcess(kExitChildFailed);
    }
    return true;
}

void InstallFlow::bInstallClick() {
    const auto& env = s_.folders.Env();
    if (AnotherCopyRuns()) {
        env.dialogs.ShowMessage(kMsgRunningInstall);
        return;
    }
    const std::wstring folderText = view_.FolderText();
    // A refused folder is reported before anything changes.
    if (const auto refused = RefusedLocation(folderText)) {
        env.dialogs.ShowPlainDialog(*refused);
        return;
    }
    // The parameters follow the folder box before the elevation choice, so that InstallHere and
    // the later shortcuts use the new folder.
    params_.MoveTo(folderText);
    const InstallChoices choices = view_.Choices();
    if (!NeedsElevation(folderText)) {
        InstallHere(choices);
        return;
    }
    // The elevated child still needing elevation stops here, rather than starting a further child.
    if (IsElevatedChild()) {
        env.dialogs.ShowPlainDialog(kMsgNoAdminChild);
        return;
    }
    view_.ShowPage(InstallView::Page::Installing);
    if (!RunElevatedChild(ElevatedInstallParameters(folderText, choices), kExitInstalled)) {
        view_.ShowPage(InstallView::Page::Welcome);
        return;
    }
    // The child leaves the shortcuts to this, the user's own, process.
    CreateShortcuts(choices);
    ShowCompleted(choices.desktopIcon);
}

void InstallFlow::InstallHere(const InstallChoices& choices) {
    const auto& env = s_.folders.Env();
    // A missing folder needs the user's Yes; No leaves the welcome page as it was.
    if (!env.fs.DirectoryExists(params_.InstallationPath) &&
        !env.dialogs.AskYesNo(view_.Handle(),
                              L"Destination location does not exist.\r\nCreate directory " +
                                  params_.InstallationPath + L"?",
                              kQuestionCaption)) {
        return;
    }
    view_.ShowButton(InstallView::Button::Install, false);
    view_.ShowPage(InstallView::Page::Installing);
    // Painted now because the install that follows blocks the thread.
    view_.Repaint();
    // Cleared first, so that a failure leaves InstalledFiles false.
    installedFiles_ = false;
    try {
        s_.actions.InstallExecutable();
        // An unattended run creates no shortcuts here.
        if (!IsParam(L"AutoStart")) {
            CreateShortcuts(choices);
        }
    } catch (...) {
        // Any failure shows the error page with Try again; the installation is not recorded, and
        // AutoExit does not end the process.
        ShowError(CurrentExceptionText());
        return;
    }
    ShowCompleted(choices.desktopIcon);
    installedFiles_ = true;
    s_.actions.RecordInstallation(choices.roaming);
    if (IsParam(L"AutoExit")) {
        env.processes.ExitProcess(kExitInstalled);
    }
}

void InstallFlow::CreateShortcuts(const InstallChoices& choices) {
    s_.actions.CreateShortcuts(choices);
    // Only a copy named updater.exe, compared ignoring ASCII case, gets the emulation preset, and
    // only when that service is set.
    if (SameTextAscii(params_.ExeFileName, L"updater.exe") && s_.presetBrowserEmulation) {
        s_.presetBrowserEmulation(params_.ExeFileName);
    }
}

void InstallFlow::ShowCompleted(bool desktopIcon) {
    std::vector<std::wstring> lines{L"", L"Installation completed.", L""};
    if (desktopIcon) {
        lines.emplace_back(
            L"An icon has been created on your desktop, which you can use to run the Application.");
    }
    view_.SetCompletedLines(lines);
    view_.ShowPage(InstallView::Page::Completed);
    view_.ShowButton(InstallView::Button::Install, false);
    view_.ShowButton(InstallView::Button::LaunchProgram, true);
}

void InstallFlow::ShowError(const std::wstring& message) {
    view_.ShowPage(InstallView::Page::Error);
    view_.ShowButton(InstallView::Button::Install, false);
    view_.ShowButton(InstallView::Button::TryAgain, true);
    view_.SetErrorMessage(message);
}

void InstallFlow::bTryAgainClick() {
    view_.ShowButton(InstallView::Button::TryAgain, false);
    view_.ShowButton(InstallView::Button::Install, true);
    view_.ShowPage(InstallView::Page::Welcome);
}

void InstallFlow::bLaunchProgramClick() {
    s_.shell.ShellExecW(params_.InstalledExe, L"", params_.InstallationPath);
    view_.Close();
}

void InstallFlow::bUninstallClick() {
    const auto& env = s_.folders.Env();
    // An unattended uninstall skips both the running-copy check and the question.
    if (!IsParam(L"AutoStart")) {
        if (AnotherCopyRuns()) {
            env.dialogs.ShowMessage(kMsgRunningUninstall);
            return;
        }
        if (!env.dialogs.AskYesNo(
                view_.Handle(), L"Are you sure you want to uninstall " + params_.ProgramName + L"?",
                kQuestionCaption)) {
            return;
        }
    }
    const std::wstring folderText = view_.UninstallFolderText();
    view_.SetFolderText(folderText);
    if (!NeedsElevation(folderText)) {
        UninstallHere();
        return;
    }
    if (IsElevatedChild()) {
        env.dialogs.ShowPlainDialog(kMsgNoAdminChild);
        return;
    }
    view_.ShowPage(InstallView::Page::Installing);
    // The form's removeSettings choice goes to the child; a launch that did not start returns to
    // the uninstall page.
    if (!RunElevatedChild(ElevatedUninstallParameters(folderText, view_.Choices().removeSettings),
                          kExitUninstalled)) {
        view_.ShowPage(InstallView::Page::Uninstall);
        return;
    }
    // The shortcuts are removed by this, the user's own, process after the child succeeded.
    s_.actions.RemoveShortcuts();
    FinishUninstall();
}

void InstallFlow::bUninstall2Click() {
    view_.SetUninstallFolderText(params_.InstallationPath);
}

void InstallFlow::UninstallHere() {
    try {
        s_.actions.RemoveExecutable();
        // With AutoExit the process ends right after the executable goes, before the shortcuts are
        // removed.
        if (IsParam(L"AutoExit")) {
            s_.folders.Env().processes.ExitProcess(kExitUninstalled);
        }
        s_.actions.RemoveShortcuts();
    } catch (const TorvikError& e) {
        ShowError(e.Message());
        return;
    }
    FinishUninstall();
}

void InstallFlow::FinishUninstall() {
    // When the removed executable is this running one, the wizard closes at once instead of
    // showing a completed page.
    if (SameTextAscii(params_.InstalledExe, s_.folders.Env().processes.ExecutablePath())) {
        view_.Close();
        return;
    }
    view_.SetCompletedLines({L"", L"Uninstallation completed.", L""});
    view_.ShowPage(InstallView::Page::Completed);
    view_.ShowButton(InstallView::Button::Install, false);
    view_.ShowButton(InstallView::Button::Uninstall, false);
}

std::wstring InstallFlow::PortableFolder() const {
    // Named TorvikSoftware inside the temp folder, with surrounding blanks trimmed.
    return Trim(s_.folders.InTemp(L"TorvikSoftware"));
}

void InstallFlow::bManualClick() {
    view_.ShowPage(InstallView::Page::Manual);
    view_.ShowPleaseWait(true);
    view_.ShowButton(InstallView::Button::ManualBack, true);
    for (const auto button : {InstallView::Button::Install, InstallView::Button::LaunchProgram,
                              InstallView::Button::TryAgain, InstallView::Button::Uninstall}) {
        view_.ShowButton(button, false);
    }
    view_.SetTitle(L"Portable installation");
    view_.Repaint();
    // Made once; a failed attempt leaves the flag false, so the next visit tries again.
    if (!portableCopyMade_) {
        portableCopyMade_ = MakePortableCopy();
    }
    view_.ShowPleaseWait(false);
    // The link stays hidden even after a failure; Back shows it again.
    view_.ShowButton(InstallView::Button::ManualLink, false);
}

void InstallFlow::bManualBackClick() {
    view_.ShowPage(InstallView::Page::Welcome);
    view_.ShowButton(InstallView::Button::ManualBack, false);
    view_.SetTitle(L"Installation");
    view_.ShowButton(InstallView::Button::Install, true);
    view_.ShowButton(InstallView::Button::ManualLink, true);
}

bool InstallFlow::MakePortableCopy() {
    const auto& env = s_.folders.Env();
    const std::wstring folder = PortableFolder();
    view_.HideFolderView();
    // A folder left from an earlier visit or run goes first; each read-only or hidden folder is
    // reported, and a directory that cannot be deleted is reported unless Ctrl is held down.
    if (env.fs.DirectoryExists(folder)) {
        RemoveFolderTree(env.fs, folder,
                         {[&](const std::wstring& f) {
                              env.dialogs.ShowMessage(L"Folder is read-only or hidden: " + f);
                          },
                          [&](const std::wstring& f) {
                              if (!view_.ControlKeyDown()) {
                                  env.dialogs.ShowMessage(L"Could not delete directory: " + f);
                              }
                          }});
        // Waiting messages are handled after the removal, then the folder is checked again, and
        // anything left stops the copy.
        view_.ProcessMessages();
        if (env.fs.DirectoryExists(folder)) {
            env.dialogs.ShowPlainDialog(L"Could not delete folder: " + folder);
            return false;
        }
    }
    if (!env.fs.ForceDirectories(folder)) {
        env.dialogs.ShowPlainDialog(L"Could not create folder: " + folder);
        return false;
    }
    const std::wstring copy = MakeFn(folder, params_.ExeFileName);
    // A copy that reports success but cannot be found counts as failed too.
    if (!env.fs.CopyOneFile(env.processes.ExecutablePath(), copy) || !env.fs.FileExists(copy)) {
        env.dialogs.ShowPlainDialog(L"Could not generate temp file: " + copy);
        return false;
    }
    try {
        // A failure here shows the error page and leaves the copy counted as not made.
        s_.actions.GiveMainIcon(copy);
    } catch (...) {
        ShowError(CurrentExceptionText());
        return false;
    }
    view_.ShowFolderView(folder);
    return true;
}

void InstallFlow::OnClose() {
    FileSystem& fs = s_.folders.Env().fs;
    const std::wstring folder = PortableFolder();
    // Removed without any reports, since no handlers are passed.
    if (fs.DirectoryExists(folder)) {
        RemoveFolderTree(fs, folder);
    }
}

} // namespace torvik
