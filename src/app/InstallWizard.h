#pragma once
#include <functional>
#include <vector>

#include "app/Controls.h"
#include "app/Window.h"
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

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnTimer(UINT_PTR id) override;

private:
    HWND Add(std::vector<HWND>& page, const wchar_t* cls, DWORD style, const std::wstring& text,
             int x, int y, int width, int height, int id = 0);
    void CreatePages();
    void CreateBottomBar();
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
};

} // namespace torvik::app
