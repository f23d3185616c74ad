#pragma once
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <vector>

#include "app/Controls.h"
#include "app/FileEdit.h"
#include "app/FolderFilesView.h"
#include "app/LinkLabel.h"
#include "app/Window.h"
#include "platform/win32/Com.h"
#include "ui/InstallFlow.h"

namespace torvik::app {

// Control ids of the installation wizard, for the tests that drive it.
enum InstallWizardId : int {
    kIdWizardInstall = 2001,
    kIdWizardUninstall,
    kIdWizardTryAgain,
    kIdWizardLaunch,
    kIdWizardUninstallLink,
    kIdWizardFolder,
    kIdWizardFolderBrowse, // the folder box's button: kIdWizardFolder + 1
    kIdWizardUninstallFolder,
    kIdWizardDesktopIcon,
    kIdWizardQuickLaunchIcon,
    kIdWizardStartMenuIcon,
    kIdWizardRoaming,
    kIdWizardRemoveSettings,
    kIdWizardAdvanced,
    kIdWizardSettingsLocation,
    kIdWizardErrorMessage,
    kIdWizardCompleted,
    kIdWizardManual,     // the "Manual Installation" link
    kIdWizardManualBack, // "<< Back"
    kIdWizardFolderView, // the portable copy's files
    kIdWizardPleaseWait,
    kIdWizardTitle, // Label1
    kIdWizardLogo,
    kIdWizardStrip,
    kIdWizardExit = IDCANCEL, // the Esc key closes the wizard too
};

// The installation wizard ("Installation Wizard"): its pages and buttons;
// every decision is the flow's. RunModal shows it and returns when it
// closes.
class InstallWizard : public Window, public InstallView {
public:
    struct Texts {
        std::wstring programName;
        std::wstring versionText; // of the running executable
        bool administrator = false;
    };
    explicit InstallWizard(Texts texts) : texts_(std::move(texts)) {}
    void SetFlow(InstallFlow& flow) { flow_ = &flow; }

    bool Create();
    // The wizard switched to uninstalling before it shows.
    void UnInstall();
    // Shows the wizard, runs the command line's action 100 ms later and
    // handles messages until it closes.
    void RunModal();

    // InstallView
    void ShowPage(Page page) override;
    void ShowButton(InstallView::Button button, bool visible) override;
    std::wstring FolderText() override;
    void SetFolderText(const std::wstring& text) override;
    std::wstring UninstallFolderText() override;
    void SetUninstallFolderText(const std::wstring& text) override;
    InstallChoices Choices() override;
    void SetChoices(const InstallChoices& choices) override;
    void ShowSettingsLocation(const SettingsLocation& location) override;
    void SetErrorMessage(const std::wstring& text) override;
    void SetCompletedLines(const std::vector<std::wstring>& lines) override;
    void Repaint() override;
    void Close() override;
    WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(Window::Handle()); }
    void SetTitle(const std::wstring& text) override;
    void ShowPleaseWait(bool visible) override;
    void ShowFolderView(const std::wstring& folder) override;
    void HideFolderView() override;
    void ProcessMessages() override;
    bool ControlKeyDown() override;

    const FolderFilesView& FolderView() const { return folderView_; }
    // The tooltip window of the wizard's hints.
    HWND Hints() const { return hints_; }

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnTimer(UINT_PTR id) override;

private:
    // One message of the wizard's loops.
    void Dispatch(MSG& msg);
    HWND Add(std::vector<HWND>& page, const wchar_t* cls, DWORD style, const std::wstring& text,
             int x, int y, int width, int height, int id = 0);
    void CreateHeader();
    void CreatePages();
    void CreateManualPage();
    void CreateBottomBar();
    void AddHint(HWND control, const std::wstring& text);
    // A folder dropped on the wizard goes into the folder box.
    void FilesDropped(HDROP drop);
    HWND ButtonOf(InstallView::Button button) const;
    bool Checked(int id) const;
    void SetChecked(int id, bool checked);

    Texts texts_;
    InstallFlow* flow_ = nullptr;
    bool uninstallMode_ = false;
    bool advancedShown_ = false; // "advanced >>" was clicked
    bool closed_ = false;
    InstallFlow::AutoAction autoAction_ = InstallFlow::AutoAction::None;
    HWND label1_ = nullptr;
    HWND labelHeader_ = nullptr;
    std::vector<HWND> pages_[6];
    std::vector<HWND> redTexts_;
    std::vector<HWND> advanced_;
    HWND roaming_ = nullptr;
    // Dragging the portable copy out is an OLE drag.
    win32::OleSession ole_;
    FileEdit folderEdit_;
    FolderFilesView folderView_;
    LinkLabel uninstallLink_, manualLink_;
    HWND pleaseWait_ = nullptr;
    HWND hints_ = nullptr;
};

} // namespace torvik::app
