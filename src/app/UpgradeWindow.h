#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/Controls.h"
#include "app/LinkLabel.h"
#include "app/Window.h"
#include "platform/win32/UniqueHandle.h"
#include "ui/UpgradeFlow.h"

namespace torvik::app {

// "Live Update": the check result, the download and the install pages (one
// shown at a time), centred on the screen. Its flow is UpgradeFlow; the
// window only shows what the flow says. Closing destroys the window; the
// object stays with its owner until the next check.
class UpgradeWindow : public Window, private UpgradeView {
public:
    // How the window tells and asks; message boxes owned by it unless a
    // test puts its own.
    std::function<void(HWND owner, const std::wstring& text)> showError;
    std::function<bool(HWND owner, const std::wstring& question)> askYesNo;

    UpgradeWindow(UpgradeServices services, UpgradeSetup setup);
    // Creates the window hidden, owned by owner, and runs the check (which
    // shows the window when the setup asks for progress).
    bool Create(HWND owner);
    // Repaints and shows the window, modeless.
    void Present();
    bool Exists() const { return Handle() != nullptr; }
    // Whether the window's own code runs: a handler of it, or its check
    // during Create, is on this thread's stack (in a wait loop or a message
    // box). The object must not be destroyed then.
    bool Running() const { return running_ > 0; }

    UpgradeFlow& Flow() { return flow_; }

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnTimer(UINT_PTR id) override;

private:
    bool CreateStatusPage();
    bool CreateDownloadPage();
    bool CreateInstallPage();
    HWND AddStatic(std::vector<HWND>& page, const std::wstring& text, int x, int y, int width);
    HWND AddNotes(std::vector<HWND>& page, int y, int height);
    HWND AddBar(std::vector<HWND>& page, int y, int width, int maximum);

    // UpgradeView
    std::wstring Text(UpgradeText which) const override;
    void SetText(UpgradeText which, const std::wstring& text) override;
    void SetStatusColour(uint32_t colorRef) override;
    void ShowPage(UpgradePage page) override;
    void SetNotes(const std::wstring& notes) override;
    void FitNotes() override;
    void ShowStatusLabel() override;
    void ShowManualDownload(bool shown) override;
    void SetCheckBar(int position) override;
    int CheckBar() const override;
    void ShowCheckBar(bool shown) override;
    void SetDownloadBar(int position) override;
    void StartCheckTimer(bool running) override;
    void ShowDownloadButton() override;
    void ShowInstallButton() override;
    void FocusClose() override;
    bool IsVisible() const override;
    void ShowWindow() override { Present(); }
    void HideWindow() override;
    void CloseWindow() override;
    void ShowError(const std::wstring& text) override;
    bool AskYesNo(const std::wstring& question) override;

    Label* LabelOf(UpgradeText which);
    const Label* LabelOf(UpgradeText which) const;

    UpgradeFlow flow_;
    int running_ = 0; // handlers of this window on the stack
    win32::UniqueFont notesFont_;
    COLORREF statusColour_ = 0;
    UpgradePage page_ = UpgradePage::Status;
    bool checkBarShown_ = false, notesShown_ = false, manualDownloadShown_ = false;
    std::vector<HWND> statusPage_, downloadPage_, installPage_;
    Label title_, status_, thisVersion_, remoteVersion_, remoteUrl_, downloadPercent_,
        downloadProgress_;
    LinkLabel manualDownload_;
    HWND checkBar_ = nullptr, downloadBar_ = nullptr;
    HWND memo1_ = nullptr, memo2_ = nullptr, memo3_ = nullptr;
    Button download_, close_, cancelDownload_, closeDownload_, install_, closeInstall_;
};

// The identifiers of the window's controls, for the end-to-end driver.
inline constexpr int kUpgradeStatus = 301, kUpgradeDownload = 302, kUpgradeClose = 303,
                     kUpgradeCancelDownload = 304, kUpgradeCloseDownload = 305,
                     kUpgradeInstall = 306, kUpgradeCloseInstall = 307,
                     kUpgradeManualDownload = 308, kUpgradeDownloadProgress = 309;
inline constexpr wchar_t kUpgradeCaption[] = L"Live Update";

} // namespace torvik::app
