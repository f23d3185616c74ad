#pragma once
#include <functional>
#include <string>
#include <vector>

#include "inventory/ShellOperations.h"
#include "support/InstallActions.h"
#include "support/InstallRules.h"
#include "support/InstallationParameters.h"

namespace torvik {

// The installation wizard as its flow sees it.
class InstallView {
public:
    enum class Page { Welcome, Installing, Error, Completed, Uninstall, Manual };
    // ManualLink is the "Manual Installation" link.
    enum class Button { Install, Uninstall, TryAgain, LaunchProgram, ManualBack, ManualLink };

    virtual ~InstallView() = default;
    virtual void ShowPage(Page page) = 0;
    virtual void ShowButton(Button button, bool visible) = 0;
    // The welcome page's folder box (edInstallationPath1) and the uninstall
    // page's read-only one (edInstallationPath2).
    virtual std::wstring FolderText() = 0;
    virtual void SetFolderText(const std::wstring& text) = 0;
    virtual std::wstring UninstallFolderText() = 0;
    virtual void SetUninstallFolderText(const std::wstring& text) = 0;
    virtual InstallChoices Choices() = 0;
    virtual void SetChoices(const InstallChoices& choices) = 0;
    virtual void ShowSettingsLocation(const SettingsLocation& location) = 0;
    virtual void SetErrorMessage(const std::wstring& text) = 0;
    virtual void SetCompletedLines(const std::vector<std::wstring>& lines) = 0;
    // Paints at once: the copy that follows blocks the thread.
    virtual void Repaint() = 0;
    virtual void Close() = 0;
    // The header's title (Label1).
    virtual void SetTitle(const std::wstring& text) = 0;
    // The "Please Wait..." overlay over the manual page.
    virtual void ShowPleaseWait(bool visible) = 0;
    // The manual page's view of the portable copy's folder, from which the
    // user drags the files out; HideFolderView empties and hides it.
    virtual void ShowFolderView(const std::wstring& folder) = 0;
    virtual void HideFolderView() = 0;
    // Handles the window messages that are waiting, so the wizard stays
    // alive during a long step.
    virtual void ProcessMessages() = 0;
    // Whether the Ctrl key is held down now.
    virtual bool ControlKeyDown() = 0;
    // The owner of the wizard's questions.
    virtual WindowHandle Handle() = 0;
};

// The wizard's flow: the install and uninstall buttons, the elevated child
// for folders that need administrator rights, the pages and the exit codes.
class InstallFlow {
public:
    struct Services {
        const AppFolders& folders;
        const InstallActions& actions;
        ShellOperations& shell;
        // Stores the embedded browser's emulation value for the installed
        // copy's file name, silently.
        std::function<void(const std::wstring& exeName)> presetBrowserEmulation;
    };
    // What the command line asks for once the wizard shows.
    enum class AutoAction { None, Install, Uninstall };

    InstallFlow(Services services, InstallationParameters& params, InstallView& view)
        : s_(std::move(services)), params_(params), view_(view) {}

    // The wizard is created: both folder boxes show InstallationPath.
    void OnCreate();
    // The wizard is shown; uninstallMode when it was switched to uninstall
    // before. Fills the boxes from the files and the command line.
    AutoAction OnShow(bool uninstallMode);
    // The settings-location display after a change of folder or roaming box.
    void UpdateSettingsLocation();

    void bInstallClick();
    void bUninstallClick();
    // The welcome page's "Uninstall" link, before the wizard switches to
    // uninstalling: the uninstall page shows the parameters' folder (not
    // the folder box's text, nor this copy's folder).
    void bUninstall2Click();
    void bTryAgainClick();
    void bLaunchProgramClick();
    // "Manual Installation": the page with the portable copy, made on the
    // first visit (and again after a visit on which it failed).
    void bManualClick();
    // "<< Back" from the manual page.
    void bManualBackClick();
    // The wizard closes: the portable copy's folder goes.
    void OnClose();
    // The folder of the portable copy.
    std::wstring PortableFolder() const;

    // True after a complete copy (the install button's step is done).
    bool InstalledFiles() const { return installedFiles_; }

private:
    bool IsParam(const wchar_t* name) const { return s_.folders.Env().args.IsParam(name); }
    bool IsElevatedChild() const { return IsParam(L"ForceInstall") && IsParam(L"AutoStart"); }
    bool NeedsElevation(const std::wstring& folderText) const;
    // MoreInstancesRunning for this process and ExeFileName.
    bool AnotherCopyRuns() const;
    // Runs the elevated copy of this program with these parameters and
    // waits: false when it did not start (the user refused); a child that
    // ends with another code than successCode ends this process with 1.
    bool RunElevatedChild(const std::wstring& parameters, unsigned successCode);
    void InstallHere(const InstallChoices& choices);
    void CreateShortcuts(const InstallChoices& choices);
    void ShowCompleted(bool desktopIcon);
    void ShowError(const std::wstring& message);
    void UninstallHere();
    void FinishUninstall();
    bool MakePortableCopy();

    Services s_;
    InstallationParameters& params_;
    InstallView& view_;
    bool installedFiles_ = false;
    bool portableCopyMade_ = false; // "initialized"
};

} // namespace torvik
