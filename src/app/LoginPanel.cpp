/*
 * Builds a captioned panel with four account pages (register, login, change username, change
 * password) beside a navigation control, each page holding labelled edit boxes, a title, an action
 * button and a Close button. Create must run first: it fills boxes_, which Text, SetText and Focus
 * look up with at(), so those throw std::out_of_range for a box never added. Action clicks go
 * through RunIfSet to onRegister, onLogin, onChangeUsername or onChangePassword. Close buttons and
 * the panel's own close hide the panel.
 */
#include "app/LoginPanel.h"

#include "app/Controls.h"
#include "app/CrashSecrets.h"
#include "app/MainWindowIds.h"

namespace torvik::app {
namespace {

constexpr int kPanelWidth = 544, kPanelHeight = 281;
constexpr int kNavigationWidth = 146;
constexpr int kCaptionX = 12, kCaptionWidth = 120;
constexpr int kBoxX = 134, kBoxWidth = 240;
constexpr int kButtonsTop = 170;

} // namespace

bool LoginPanel::Create(HWND parent) {
    if (!panel_.Create(parent, L"Login", kPanelWidth, kPanelHeight)) {
        return false;
    }
    const HWND body = panel_.Body();
    const DpiScale px = ScreenScale();
    // Designed pixels (at 96 dots per inch) below.
    const int bodyHeight = kPanelHeight - px.Designed(CaptionPanel::CaptionBarHeight());
    // The pages sit right of the navigation column: x 146 and width 544 - 146 = 398 designed
    // pixels.
    if (!pages_.Create(body, px(kNavigationWidth), 0, px(kPanelWidth - kNavigationWidth),
                       px(bodyHeight))) {
        return false;
    }
    // In the order of AccountView::Page.
    const HWND registerPage = pages_.AddPage(L"Register");
    const HWND loginPage = pages_.AddPage(L"Login");
    const HWND usernamePage = pages_.AddPage(L"Change Username");
    const HWND passwordPage = pages_.AddPage(L"Change Password");

    // y is the edit box's top; AddBox puts its caption 3 pixels lower so the label lines up with
    // the box text.
    AddBox(registerPage, L"Username:", 40, Box::RegisterName, kIdRegisterName, 0);
    AddBox(registerPage, L"Password:", 72, Box::RegisterPassword, kIdRegisterPassword, ES_PASSWORD);
    AddBox(loginPage, L"Username:", 40, Box::LoginName, kIdLoginName, 0);
    AddBox(loginPage, L"Password:", 72, Box::LoginPassword, kIdLoginPassword, ES_PASSWORD);
    AddBox(usernamePage, L"Existing Username:", 40, Box::ExistingName, kIdExistingName,
           ES_READONLY);
    AddBox(usernamePage, L"New Username:", 72, Box::NewName, kIdNewName, 0);
    AddBox(passwordPage, L"Existing Username:", 40, Box::PasswordPageName, kIdPasswordPageName,
           ES_READONLY);
    AddBox(passwordPage, L"Password:", 72, Box::NewPassword, kIdNewPassword, ES_PASSWORD);
    for (const auto& [page, title] :
         {std::pair{registerPage, L"Register a new account"}, std::pair{loginPage, L"Login"},
          std::pair{usernamePage, L"Change your user name"},
          std::pair{passwordPage, L"Change your password"}}) {
        // Titles go at y 10, above the first box row at 40.
        PlaceDesigned(CreateChild(L"STATIC", SS_LEFT, page, title, 0), kCaptionX, 10, 360, 18);
    }
    // Creation stops at the first button pair that fails, leaving the pages built so far in place.
    if (!AddButtons(registerPage, register_, L"Register", kIdRegister, closeRegister_) ||
        !AddButtons(loginPage, login_, L"Login", kIdLogin, closeLogin_) ||
        !AddButtons(usernamePage, changeUsername_, L"Change username", kIdChangeUsername,
                    closeUsername_) ||
        !AddButtons(passwordPage, changePassword_, L"Change password", kIdChangePassword,
                    closePassword_)) {
        return false;
    }
    if (!navigation_.Create(body, pages_, kIdLoginPages)) {
        return false;
    }
    // The navigation control is 6 pixels narrower than its 146-pixel column and 8 shorter than the
    // body, leaving a gap before the pages.
    PlaceDesigned(navigation_.Handle(), 0, 0, kNavigationWidth - 6, bodyHeight - 8);
    register_.onClick = [this] { RunIfSet(onRegister); };
    login_.onClick = [this] { RunIfSet(onLogin); };
    changeUsername_.onClick = [this] { RunIfSet(onChangeUsername); };
    changePassword_.onClick = [this] { RunIfSet(onChangePassword); };
    panel_.onClose = [this] { Hide(); };
    panel_.closeOnEscape = true;
    return true;
}

HWND LoginPanel::AddBox(HWND page, const wchar_t* caption, int y, Box box, int id, DWORD style) {
    PlaceDesigned(CreateChild(L"STATIC", SS_LEFT, page, caption, 0), kCaptionX, y + 3,
                  kCaptionWidth, 16);
    const HWND edit =
        CreateChild(L"EDIT", style | ES_AUTOHSCROLL | WS_TABSTOP, page, L"", id, WS_EX_CLIENTEDGE);
    PlaceDesigned(edit, kBoxX, y, kBoxWidth, 21);
    ::SendMessageW(edit, EM_SETLIMITTEXT, 200, 0);
    boxes_[box] = edit;
    return edit;
}

bool LoginPanel::AddButtons(HWND page, Button& action, const wchar_t* caption, int id,
                            Button& close) {
    if (!action.Create(page, caption, id) || !close.Create(page, L"Close", 0)) {
        return false;
    }
    PlaceDesigned(action.Handle(), kBoxX, kButtonsTop, 140, 25);
    // Close ends where the edit box ends: 134 + 240 - 90 = 284, plus 90 gives 374.
    PlaceDesigned(close.Handle(), kBoxX + kBoxWidth - 90, kButtonsTop, 90, 25);
    close.onClick = [this] { Hide(); };
    return true;
}

void LoginPanel::ShowPage(Page page) {
    // The Page value is used as the page index, so it must match the order of the AddPage calls in
    // Create.
    pages_.ShowPage(static_cast<int>(page));
}

std::wstring LoginPanel::Text(Box box) const {
    std::wstring text = WindowText(boxes_.at(box));
    // Only these three boxes hold passwords; the read-only name boxes and the plain username boxes
    // are returned without RememberSecret.
    if (box == Box::RegisterPassword || box == Box::LoginPassword || box == Box::NewPassword) {
        RememberSecret(text); // never in a crash report
    }
    return text;
}

void LoginPanel::SetText(Box box, const std::wstring& text) {
    ::SetWindowTextW(boxes_.at(box), text.c_str());
}

void LoginPanel::Focus(Box box) {
    ::SetFocus(boxes_.at(box));
}

} // namespace torvik::app
