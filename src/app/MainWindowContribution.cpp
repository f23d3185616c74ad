// Contributions to the shown program, the moderators' verdicts, the online
// search of a custom program and the account: requests of the main thread
// through the window's own WinHTTP client.
#include <windows.h>

#include "app/MainWindow.h"
#include "app/MainWindowIds.h"
#include "protocol/ServiceHeader.h"
#include "ui/LinkAddress.h"

namespace torvik::app {
namespace {

// The window waits for these replies: a service that does not answer must
// not hold it for WinHTTP's own minutes.
constexpr std::chrono::milliseconds kRequestTimeout{30000};

} // namespace

// Builds the contribution panel and the login panel and the flows behind them, then wires each
// panel button to a flow method. MainThreadService wraps `*winHttp1_`, so the transport is made
// before any ServiceAccess is built. That one transport serves the account, contribution and
// custom-search flows. Each flow is given the window as `*this`. The short accessors further down
// read and write the panels' boxes, the program list and the account name on the window's side.
// The handlers reach the flows only when clicked, so every flow exists before any panel can send a
// click.
void MainWindow::CreateContribution() {
    contributionPanel_.Create(Handle());
    winHttp1_ = std::make_unique<WinHttpServiceTransport>(winHttp_, inventory_->Ansi, services_.fs,
                                                          kRequestTimeout);
    // Built once and copied into each flow, so all three use the same transport, URL source, build
    // and screening hooks.
    const ServiceAccess service = MainThreadService();
    // The flows get the main window as the owner of the dialogs they show.
    const auto owner = reinterpret_cast<WindowHandle>(Handle());
    loginPanel_.Create(Handle());
    account_ = std::make_unique<AccountFlow>(service, services_.dialogs, owner, *this);
    // The lambda reads `account_` at click time, so it sees the flow made on the line above.
    loginPanel_.onRegister = [this] { account_->bRegisterClick(); };
    loginPanel_.onLogin = [this] { account_->bLoginClick(); };
    loginPanel_.onChangeUsername = [this] { account_->bRegister_UsernameClick(); };
    loginPanel_.onChangePassword = [this] { account_->bRegister_PasswordClick(); };
    accountButton_.onClick = [this] { account_->bMyAccountClick(); };

    contribution_ = std::make_unique<ContributionFlow>(
        ContributionServices{services_.dialogs, owner, service,
                             [this] { return detailsArea_->ActiveProgram(); },
                             [this](const std::wstring& newName) {
                                 // A rename asked for by the contribution flow goes through the
                                 // login panel: the name is written into its NewName box, then the
                                 // same username-change path as that panel's button runs, and its
                                 // result is returned.
                                 loginPanel_.SetText(LoginPanel::Box::NewName, newName);
                                 return account_->bRegister_UsernameClick();
                             },
                             [this] { lateSelect_->ShowAgain(); },
                             [this] {
                                 // Read when the flow asks, so it reflects the details page shown
                                 // at that moment, not at creation.
                                 const ProgramDetailsTexts& shown = detailsPage_.Shown();
                                 return ContributionServices::ShownSubmissions{shown.pendingVersion,
                                                                               shown.pendingUrls};
                             }},
        *this);
    // The custom-program search shares the same ServiceAccess and so the same transport and
    // timeout.
    customSearchFlow_ = std::make_unique<CustomProgramSearch>(
        CustomSearchServices{services_.dialogs, services_.fs, inventory_->Versions, service},
        *this);

    contributionPanel_.onSend = [this] { contribution_->bCommunity_PostNoteClick(); };
    contributionPanel_.onClose = [this] { contribution_->bCommunity_CloseClick(); };
    contributionPanel_.onApproveLastVersion = [this] { contribution_->bCommunity2ApproveClick(); };
    contributionPanel_.onApproveUrl = [this] { contribution_->bCommunity3ApproveClick(); };
    contributionPanel_.onTakeOffline = [this] { contribution_->bCommunity2RejectClick(); };
    detailsPage_.onWriteComment = [this] { contribution_->HTLabel3xClick(); };
    detailsPage_.onSubmitUrl = [this] { contribution_->TorvikLinkLabel1Click(); };
    customSearch_.onClick = [this] { customSearchFlow_->bCustomProgram_SearchClick(); };
}

// A new ServiceAccess on each call. The URL and header are lambdas evaluated per request, so a
// changed ServiceUrl reaches later requests.
ServiceAccess MainWindow::MainThreadService() {
    return ServiceAccess{*winHttp1_, [this] { return ServiceUrl(); }, build_,
                         [] { return ServiceHeader(); }, Screening()};
}

// Pairs `debugCopy_` with a sink that shows service text through ShowMessage.
ScreeningHooks MainWindow::Screening() {
    return {debugCopy_, [this](const std::wstring& text) { ShowMessage(text); }};
}

void MainWindow::ShowModerationButtons() {
    contributionPanel_.ShowModeration();
    community_.ShowApproveVersion();
}

// Ctrl+Shift+D is taken before the contribution flow sees the key. The flow gets the rest, and
// while `contribution_` is unset every other key returns false.
bool MainWindow::OnShortcut(const ShortcutKey& key) {
    // Ctrl+Shift+D: the staff's community pages.
    if (key.ctrl && key.shift && key.virtualKey == 'D') {
        ShowCommunityPage();
        community_.ShowMaintenance();
        return true;
    }
    return contribution_ && contribution_->ShortcutPressed(key);
}

// When AddressToOpen yields nothing, the URL is dropped without a message.
void MainWindow::OpenDetailsUrl(const std::wstring& url) {
    // Only a web address reaches the shell: the service's text could name a
    // program or a file.
    if (const auto address = AddressToOpen(url)) {
        shell_.ShellExecW(*address, L"", L"");
    }
}

std::wstring MainWindow::Text(Field field) {
    return contributionPanel_.Text(field);
}

void MainWindow::SetText(Field field, const std::wstring& text) {
    contributionPanel_.SetText(field, text);
}

void MainWindow::Focus(Field field) {
    contributionPanel_.Focus(field);
}

void MainWindow::ShowPanel(ContributionView::Page page) {
    contributionPanel_.ShowPage(page);
    contributionPanel_.CentreAndShow();
}

void MainWindow::HidePanel() {
    contributionPanel_.Hide();
}

void MainWindow::EnableProgramList(bool enabled) {
    ::EnableWindow(programList_.Handle(), enabled ? TRUE : FALSE);
}

// The account name comes from the `edUserName2` control, while UserId reads `edUserName` and
// ShownAccountName reads the read-only top-bar box.
std::wstring MainWindow::AccountName() {
    return controls_.Text(L"edUserName2");
}

// The named control and the top bar's user box are set together so they stay in step.
void MainWindow::SetAccountName(const std::wstring& name) {
    controls_.SetText(L"edUserName2", name);
    ShowUserName(name);
}

void MainWindow::SetSearchResult(const std::wstring& text) {
    ::SetWindowTextW(customFound_, text.c_str());
}

std::wstring MainWindow::UserId() {
    return controls_.Text(L"edUserName");
}

std::wstring MainWindow::ShownAccountName() {
    return WindowText(userBox_);
}

void MainWindow::ShowLoginPanel(AccountView::Page page) {
    loginPanel_.ShowPage(page);
    loginPanel_.CentreAndShow();
}

} // namespace torvik::app
