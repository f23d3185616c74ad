/*
 * Drives the "Live Update" window through its UpgradeView. Creation tests the online state and
 * then runs the check, which fetches a reply or reuses a given one and shows how its build
 * compares with the running build. The download and install buttons fetch, verify, save and start
 * the offered file. checkUrl_ keeps the configured address for the host and scheme tests, while
 * latestVersionUrl_ gains the build query and escaped spaces. reply_ carries the parsed reply from
 * the check to the buttons, and newFilename_ carries the saved download from download to install.
 */
#include "ui/UpgradeFlow.h"

#include "common/Error.h"
#include "common/PathUtils.h"
#include "common/Text.h"
#include "support/TempInstaller.h"
#include "support/UpgradeVerification.h"
#include "ui/LinkAddress.h"

namespace torvik {
namespace {

// Four fetch attempts, with a one-second pause after each one that brings no upgrade reply, the
// fourth included.
constexpr int kCheckAttempts = 4;
constexpr std::chrono::milliseconds kAttemptPause{1000};

} // namespace

UpgradeFlow::UpgradeFlow(UpgradeView& view, UpgradeServices services, UpgradeSetup setup)
    : view_(view), services_(std::move(services)), setup_(std::move(setup)),
      checkUrl_(setup_.latestVersionUrl), latestVersionUrl_(setup_.latestVersionUrl) {}

void UpgradeFlow::FormCreate() {
    view_.SetText(UpgradeText::Title, ReplaceAll(view_.Text(UpgradeText::Title), L"%program_name%",
                                                 setup_.windowTitle));
    // The error code is reset on each creation; offline mode sets it to 1 and closes the window
    // before any request.
    errorCode_ = 0;
    if (!services_.http.IsOnline()) {
        view_.ShowError(kUpgradeOfflineMessage);
        errorCode_ = 1;
        view_.CloseWindow();
        return;
    }
    newVersionFound_ = false;
    for (const UpgradeText label :
         {UpgradeText::ThisVersion, UpgradeText::RemoteVersion, UpgradeText::RemoteUrl}) {
        view_.SetText(label, L"-");
    }
    view_.SetText(UpgradeText::Status, L"");
    view_.ShowStatusLabel();
    // The bar starts at 1. The timer moves it up while the check runs, and CheckLatestVersion sets
    // it to kCheckBarMaximum once the reply is in.
    view_.SetCheckBar(1);
    view_.ShowManualDownload(false);
    if (setup_.showProgress) {
        view_.ShowCheckBar(true);
        view_.SetCheckBar(1);
        view_.ShowWindow();
        view_.StartCheckTimer(true);
    }
    CheckLatestVersion();
}

void UpgradeFlow::Timer1Timer() {
    // Each tick moves the bar one step, stopping at 20.
    view_.SetCheckBar(std::min(view_.CheckBar() + 1, kCheckBarMaximum));
}

void UpgradeFlow::CheckLatestVersion() {
    view_.ShowPage(UpgradePage::Status);
    if (view_.IsVisible()) {
        view_.FocusClose();
    }
    view_.SetText(UpgradeText::Status, L"Checking for Updates...");
    view_.SetText(UpgradeText::ThisVersion, setup_.thisProgramVersion);
    if (latestVersionUrl_.empty()) {
        throw TorvikError(L"No update-url specified");
    }
    latestVersionUrl_ = WithBuildQuery(latestVersionUrl_, setup_.thisProgramVersion);

    std::wstring lastError;
    const std::vector<std::wstring> lines =
        setup_.responseStr.empty() ? FetchReply(lastError) : TextToLines(setup_.responseStr);
    view_.SetCheckBar(kCheckBarMaximum);
    view_.StartCheckTimer(false);
    if (setup_.responseStr.empty() && services_.http.Canceled()) {
        view_.CloseWindow();
        return;
    }
    reply_ = ReadUpgradeReply(lines);
    // A reply without a latest version becomes error 2, which shows the connection error with
    // lastError. That text is empty when the last attempt did not throw.
    if (reply_.latestVersion.empty()) {
        errorCode_ = 2;
    }
    if (errorCode_ <= 0) {
        ShowResult(reply_);
        return;
    }
    view_.ShowError(L"Error while contacting server.\r\nDetais: " + lastError + L"\r\n\r\n" +
                    L"Please check your internet connection.");
    view_.CloseWindow();
}

std::vector<std::wstring> UpgradeFlow::FetchReply(std::wstring& lastError) {
    std::vector<std::wstring> lines;
    for (int attempt = 0; attempt < kCheckAttempts; ++attempt) {
        // Spaces are escaped on each attempt; after the first attempt this changes nothing.
        latestVersionUrl_ = ReplaceAll(latestVersionUrl_, L" ", L"%20");
        try {
            lines = services_.http.Get(latestVersionUrl_);
            lastError.clear();
        } catch (const TorvikError& e) {
            // A thrown error becomes a one-line reply starting with "error: ", which fails the
            // upgrade-reply test and so leads to another attempt.
            lines = {L"error: " + e.Message()};
            lastError = e.Message();
        }
        if (IsUpgradeReply(JoinLines(lines)) || services_.http.Canceled()) {
            break;
        }
        services_.sleeper.Sleep(kAttemptPause);
    }
    return lines;
}

void UpgradeFlow::ShowResult(const UpgradeReply& reply) {
    view_.ShowManualDownload(true);
    view_.SetText(UpgradeText::Status, L"");
    view_.SetText(UpgradeText::DownloadProgress, L"");
    view_.ShowCheckBar(false);
    view_.SetText(UpgradeText::RemoteVersion,
                  reply.latestVersion + L", " + UpgradeSizeText(reply.size, setup_.separators));
    view_.SetText(UpgradeText::RemoteUrl, reply.url);
    view_.SetNotes(reply.releaseNotes);
    view_.FitNotes();

    // A lower remote build marks a pre-release and an equal one the latest version. Only a higher
    // remote build sets newVersionFound_ and offers the download.
    const int32_t remote = BuildNumberOf(reply.latestVersion);
    const int32_t own = BuildNumberOf(setup_.thisProgramVersion);
    if (remote < own) {
        view_.SetStatusColour(kUpgradeBlue);
        view_.SetText(UpgradeText::Status, L"You are using a special pre-release version");
    } else if (remote == own) {
        view_.SetStatusColour(kUpgradeGreen);
        view_.SetText(UpgradeText::Status, L"You already have the latest version");
    } else {
        view_.SetStatusColour(kUpgradeRed);
        view_.SetText(UpgradeText::Status, L"New version available");
        newVersionFound_ = true;
        view_.ShowDownloadButton();
    }
}

void UpgradeFlow::bDownloadClick() {
    // Nothing is fetched from a host other than the service's, nor without
    // a size, digest and signature to hold the bytes against.
    if (const UpgradeRefusal refusal = CheckUpgradeOffer(reply_, checkUrl_);
        refusal != UpgradeRefusal::None) {
        view_.ShowError(UpgradeRefusalMessage(refusal));
        return;
    }
    view_.SetDownloadBar(0);
    view_.ShowPage(UpgradePage::Download);
    view_.SetText(UpgradeText::DownloadProgress, L"--");
    view_.SetText(UpgradeText::DownloadPercent, L"0%");
    // The announced size is passed as maxBytes, so a longer body is never read in full before the
    // bytes reach KeepDownload.
    const std::optional<std::string> bytes = services_.http.Download(
        reply_.url, static_cast<uint32_t>(reply_.size),
        [this](uint32_t read, uint32_t total) { ShowDownloadProgress(read, total); });
    // A stopped or canceled download leaves the download page shown without a message.
    if (!bytes || services_.http.Canceled()) {
        return;
    }
    if (!KeepDownload(*bytes)) {
        return;
    }
    view_.ShowPage(UpgradePage::Install);
    view_.ShowInstallButton();
    view_.SetText(UpgradeText::DownloadProgress, L"Update downloaded, click install to continue.");
    view_.SetDownloadBar(kDownloadBarMaximum);
}

bool UpgradeFlow::KeepDownload(const std::string& bytes) {
    if (const UpgradeRefusal refusal =
            VerifyUpgradeDownload(reply_, checkUrl_, bytes, services_.verifier);
        refusal != UpgradeRefusal::None) {
        view_.ShowError(UpgradeRefusalMessage(refusal));
        view_.ShowPage(UpgradePage::Status);
        return false;
    }
    // Verified above to be a plain file name: the download stays in the
    // temporary folder.
    newFilename_ = services_.inTemp(GetFileNameFromUrl(reply_.url));
    services_.fs.ForceDirectories(ExtractFilePath(newFilename_));
    if (!services_.fs.WriteFileAtomic(newFilename_, bytes)) {
        throw TorvikError(L"Could not write file: " + newFilename_);
    }
    // The marker records the saved file's path; a failure to write either the file or the marker
    // throws.
    if (!WriteTempInstallerMarker(services_.fs, setup_.markerPath, newFilename_)) {
        throw TorvikError(L"Could not write file: " + setup_.markerPath);
    }
    return true;
}

void UpgradeFlow::ShowDownloadProgress(uint32_t read, uint32_t total) {
    const NumberSeparators& separators = setup_.separators;
    view_.SetText(UpgradeText::DownloadProgress,
                  GroupedNumberText(read / 1024.0, 0, separators) + L" KB of " +
                      GroupedNumberText(total / 1024.0, 0, separators) + L" KB downloaded");
    // A total of 0 gives 0 rather than a division by zero. For example, 512 KB of 2,048 KB is
    // 0.25, shown as 25% with the bar at 25.
    const double progress = total > 0 ? static_cast<double>(read) / total : 0.0;
    const int percent = static_cast<int>(progress * 100);
    view_.SetText(UpgradeText::DownloadPercent, GroupedNumberText(percent, 0, separators) + L"%");
    view_.SetDownloadBar(static_cast<int>(progress * kDownloadBarMaximum));
}

void UpgradeFlow::bInstallClick() {
    // The file waited in the temporary folder since it was verified: what
    // runs must still be what the service announced.
    const std::optional<std::string> saved = services_.fs.ReadFile(newFilename_);
    // A file that can no longer be read is refused as a size mismatch.
    if (const UpgradeRefusal refusal =
            saved ? VerifyUpgradeDownload(reply_, checkUrl_, *saved, services_.verifier)
                  : UpgradeRefusal::SizeMismatch;
        refusal != UpgradeRefusal::None) {
        view_.ShowError(UpgradeRefusalMessage(refusal));
        return;
    }
    // The installer starts in the temporary folder with the installation path as its parameter,
    // and then the program ends.
    services_.shellExecute(newFilename_, InstallationPathParameter(setup_.exeFolder),
                           ExtractFilePath(newFilename_));
    services_.exitProgram();
}

void UpgradeFlow::LabelManualDownloadClick() {
    // The shell would run a path or any registered scheme as readily as it
    // opens a web page, and the text came from the network.
    const auto address = AddressToOpen(view_.Text(UpgradeText::RemoteUrl));
    // An address is opened only when AddressToOpen accepts it, it lies on the service's host, and
    // it keeps the check address's scheme.
    if (!address || !OnUpgradeServiceHost(*address, checkUrl_) ||
        !KeepsCheckScheme(*address, checkUrl_)) {
        view_.ShowError(kUpgradeNoManualDownload);
        return;
    }
    services_.shellExecute(*address, L"", L"");
}

bool UpgradeFlow::CloseQuery() {
    // With no request running the window may close. Otherwise only Yes stops the request, and even
    // then the window is hidden rather than closed, so the answer is false.
    if (!services_.http.Busy()) {
        return true;
    }
    if (!view_.AskYesNo(kUpgradeCancelQuestion)) {
        return false;
    }
    try {
        services_.http.Stop();
    } catch (const TorvikError&) {
        // The request ends either way.
    }
    view_.HideWindow();
    return false;
}

} // namespace torvik
