#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/SignatureVerifier.h"
#include "platform/Sleeper.h"
#include "support/SizeText.h"
#include "support/UpgradeReply.h"

namespace torvik {

// The texts of the upgrade window that the flow sets.
enum class UpgradeText {
    Title,            // LabelTitle
    Status,           // labelStatus
    ThisVersion,      // labelThisVersion
    RemoteVersion,    // labelRemoteVersion
    RemoteUrl,        // labelRemoteUrl
    DownloadPercent,  // labelDownloadPerc
    DownloadProgress, // labelDownloadProgress
};

enum class UpgradePage { Status, Download, Install };

inline constexpr uint32_t kUpgradeBlue = 0xFF0000;  // RGB(0, 0, 255) as a COLORREF
inline constexpr uint32_t kUpgradeGreen = 0x008000; // RGB(0, 128, 0)
inline constexpr uint32_t kUpgradeRed = 0x0000FF;   // RGB(255, 0, 0)
inline constexpr int kCheckBarMaximum = 20;
inline constexpr int kDownloadBarMaximum = 100;

// What the upgrade flow needs of its window ("Live Update").
class UpgradeView {
public:
    virtual ~UpgradeView() = default;
    virtual std::wstring Text(UpgradeText which) const = 0;
    // Sets a label and paints it at once.
    virtual void SetText(UpgradeText which, const std::wstring& text) = 0;
    virtual void SetStatusColour(uint32_t colorRef) = 0;
    virtual void ShowPage(UpgradePage page) = 0;
    // The three release-notes boxes.
    virtual void SetNotes(const std::wstring& notes) = 0;
    // Grows the window by the height the notes need beyond their box: their
    // line count times 17 pixels, at most 120.
    virtual void FitNotes() = 0;
    virtual void ShowStatusLabel() = 0;
    virtual void ShowManualDownload(bool shown) = 0;
    // The check bar: its position, and whether it shows.
    virtual void SetCheckBar(int position) = 0;
    virtual int CheckBar() const = 0;
    virtual void ShowCheckBar(bool shown) = 0;
    virtual void SetDownloadBar(int position) = 0;
    virtual void StartCheckTimer(bool running) = 0;
    virtual void ShowDownloadButton() = 0; // shown and focused
    virtual void ShowInstallButton() = 0;  // shown and focused
    virtual void FocusClose() = 0;         // when the window is visible
    virtual bool IsVisible() const = 0;
    virtual void ShowWindow() = 0; // repainted and shown, modeless
    virtual void HideWindow() = 0;
    virtual void CloseWindow() = 0; // closing frees it
    // A modal error box owned by the window, no caption text.
    virtual void ShowError(const std::wstring& text) = 0;
    // Yes and No; true when Yes was pressed.
    virtual bool AskYesNo(const std::wstring& question) = 0;
};

// The window's HTTP request component (non-blocking: the window keeps
// handling messages while a request runs).
class UpgradeHttp {
public:
    virtual ~UpgradeHttp() = default;
    // False when the system's Internet settings are in offline mode.
    virtual bool IsOnline() = 0;
    // GET; the reply's lines. Throws TorvikError on failure.
    virtual std::vector<std::wstring> Get(const std::wstring& url) = 0;
    // GET without compression, progress(read, announced) as data arrives;
    // nothing when the request was stopped. Reading stops once the body has
    // passed maxBytes: a longer body comes back with maxBytes + 1 bytes,
    // not whole. Throws TorvikError on failure.
    virtual std::optional<std::string>
    Download(const std::wstring& url, uint32_t maxBytes,
             const std::function<void(uint32_t read, uint32_t total)>& progress) = 0;
    virtual bool Canceled() const = 0;
    virtual bool Busy() const = 0;
    // Stops the running request and waits for it.
    virtual void Stop() = 0;
};

// Where the window's check goes and what it may do to the program.
struct UpgradeSetup {
    std::wstring latestVersionUrl; // the check address (UpgradeUrl)
    std::wstring windowTitle;
    bool showProgress = true;
    std::wstring responseStr;        // a reply fetched before; no request then
    std::wstring thisProgramVersion; // the running program's version text
    std::wstring exeFolder;          // the running executable's, ending in "\"
    std::wstring markerPath;         // the temp-installer marker
    NumberSeparators separators;
};

struct UpgradeServices {
    UpgradeHttp& http;
    Sleeper& sleeper;
    FileSystem& fs;
    std::function<std::wstring(const std::wstring& name)> inTemp;
    // Starts a file through the shell with parameters and working folder.
    std::function<void(const std::wstring& file, const std::wstring& parameters,
                       const std::wstring& folder)>
        shellExecute;
    // Closes the main window and ends the program.
    std::function<void()> exitProgram;
    // Holds the publisher's public key; a download runs only with its
    // signature.
    const SignatureVerifier& verifier;
};

inline constexpr wchar_t kUpgradeOfflineMessage[] =
    L"Your internet connection is set to Work Offline. To connect open \r\nInternet Explorer and "
    L"deselect File>Work Offline.\r\n\r\nProgram will now exit";
inline constexpr wchar_t kUpgradeNoManualDownload[] =
    L"The update service named no web address on its own server for the download.\r\n"
    L"Nothing has been opened.";
inline constexpr wchar_t kUpgradeCancelQuestion[] =
    L"Are you sure you want to cancel the current download?";

// The "Live Update" window's flow: the check (with its attempts), the
// result, the download with its progress, verification and the hand-over
// to the downloaded build.
class UpgradeFlow {
public:
    UpgradeFlow(UpgradeView& view, UpgradeServices services, UpgradeSetup setup);

    // The creation handler: the offline test, then the check.
    void FormCreate();
    void CheckLatestVersion();
    void Timer1Timer();
    void bDownloadClick();
    void bInstallClick();
    // The manual-download link: opens the shown download address in the
    // browser, but only a web address on the upgrade service's own host
    // (the address checks of every other link the service sends); anything
    // else is refused with a message.
    void LabelManualDownloadClick();
    // "Close", "Cancel", Esc and the window's own close: true when the
    // window may close now.
    bool CloseQuery();

    int ErrorCode() const { return errorCode_; }
    bool NewVersionFound() const { return newVersionFound_; }
    const std::wstring& NewFilename() const { return newFilename_; }
    const std::wstring& LatestVersionUrl() const { return latestVersionUrl_; }

private:
    // The reply's lines after up to four attempts; the last error's message.
    std::vector<std::wstring> FetchReply(std::wstring& lastError);
    void ShowResult(const UpgradeReply& reply);
    void ShowDownloadProgress(uint32_t read, uint32_t total);
    // Verifies and saves the download; false when it was refused.
    bool KeepDownload(const std::string& bytes);

    UpgradeView& view_;
    UpgradeServices services_;
    UpgradeSetup setup_;
    std::wstring checkUrl_; // the check address as configured, for the host test
    std::wstring latestVersionUrl_;
    UpgradeReply reply_;
    std::wstring newFilename_;
    int errorCode_ = 0;
    bool newVersionFound_ = false;
};

} // namespace torvik
