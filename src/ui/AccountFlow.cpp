/*
 * Handles the account panel's buttons: logging in, registering, and changing the password or the
 * user name with the account service. Each handler reads and trims its boxes through AccountView.
 * Before a password would go to an unencrypted address, it asks the user. It posts the request
 * through Send, reads one section of the reply, then updates the view, the settings and the
 * messages. A handler with no reply returns silently; a reply section holding "failed" shows a
 * message and changes nothing.
 */
#include "ui/AccountFlow.h"

#include "common/Text.h"
#include "protocol/IniSections.h"
#include "protocol/Split.h"
#include "protocol/UrlParts.h"

namespace torvik {
namespace {

using Box = AccountView::Box;

bool Contains(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

constexpr const wchar_t* kNoUserId =
    L"No user ID was Assigned. Please restart the program to get a new user ID";

} // namespace

std::wstring PasswordInClearQuestion(const std::wstring& serviceUrl) {
    // The address is trimmed and given a default scheme before it is parsed; an https address
    // needs no question.
    const auto parts = CrackUrl(WithDefaultScheme(Trim(serviceUrl)));
    if (parts && parts->scheme == L"https") {
        return L"";
    }
    const std::wstring host = parts ? LowerCaseAscii(parts->host) : L"";
    // Loopback addresses need no question either. An address that does not parse has an empty host
    // and gets the question.
    if (host == L"127.0.0.1" || host == L"localhost" || host == L"[::1]" || host == L"::1") {
        return L"";
    }
    return L"The service address is not encrypted:\r\n" + serviceUrl +
           L"\r\nYour password would travel over the network in clear text. Send it anyway?";
}

bool AccountFlow::PasswordMayTravel() {
    const std::wstring question = PasswordInClearQuestion(service_.url());
    // The user is asked only when there is a question; Cancel makes the caller send nothing.
    return question.empty() || dialogs_.AskOkCancel(owner_, question, L"Login");
}

std::wstring AccountFlow::TrimBox(Box box) {
    // The trimmed text is written back, so the box shows exactly what is sent.
    const std::wstring text = Trim(view_.BoxText(box));
    view_.SetBoxText(box, text);
    return text;
}

std::optional<std::vector<std::wstring>> AccountFlow::Send(const std::wstring& mode,
                                                           const MultipartFields& fields) {
    // Each request starts from the service's build, header and mode; only the text fields of
    // fields are copied in.
    MultipartFields form = NewServiceRequest(service_.build, service_.header(), mode);
    for (const auto& field : fields.TextFields()) {
        form.AddText(field.name, field.value);
    }
    // When this is empty, each handler returns at once without a message.
    return ScreenedLines(service_.Post(form), service_.screening);
}

void AccountFlow::TakeAccount(const std::wstring& name) {
    view_.SetAccountName(name);
    view_.HideLoginPanel();
    view_.SaveSettings();
}

bool AccountFlow::HasUserId() {
    // Password and user-name changes need the user ID; without one, the user is told to restart.
    if (view_.UserId().empty()) {
        dialogs_.ShowMessage(kNoUserId);
        return false;
    }
    return true;
}

void AccountFlow::bMyAccountClick() {
    const std::wstring account = view_.AccountName();
    for (const Box box :
         {Box::RegisterName, Box::RegisterPassword, Box::LoginPassword, Box::NewPassword}) {
        view_.SetBoxText(box, L"");
    }
    for (const Box box : {Box::LoginName, Box::ExistingName, Box::NewName, Box::PasswordPageName}) {
        view_.SetBoxText(box, account);
    }
    const std::wstring shown = view_.ShownAccountName();
    // An empty name or "anonymouse" opens the register page; any other name opens the login page.
    if (!shown.empty() && shown != L"anonymouse") {
        view_.ShowLoginPanel(AccountView::Page::Login);
        view_.FocusBox(Box::LoginName);
    } else {
        view_.ShowLoginPanel(AccountView::Page::Register);
        view_.FocusBox(Box::RegisterName);
    }
}

void AccountFlow::bLoginClick() {
    MultipartFields fields;
    // Both boxes are trimmed before the question, so they stay trimmed even when the user cancels.
    fields.AddText(L"username", TrimBox(Box::LoginName));
    fields.AddText(L"password", TrimBox(Box::LoginPassword));
    if (!PasswordMayTravel()) {
        return;
    }
    const auto reply = Send(L"login", fields);
    if (!reply) {
        return;
    }
    const std::wstring value = IniSectionValue(L"login", *reply);
    // "failed" anywhere in the "login" section counts as a refused login.
    if (Contains(value, L"failed")) {
        dialogs_.ShowMessage(L"Login failed");
        return;
    }
    // A good reply has two parts split by "|", with the account name second: "ok|alice" makes the
    // account "alice".
    const auto parts = _x_Split(value, L"|", true);
    if (parts.size() != 2) {
        dialogs_.ShowMessage(L"Invalid server reply: " + value);
        return;
    }
    view_.SetAccountName(parts[1]);
    dialogs_.ShowMessage(L"Login ok");
    view_.HideLoginPanel();
    view_.SaveSettings();
}

void AccountFlow::bRegisterClick() {
    MultipartFields fields;
    fields.AddText(L"username", TrimBox(Box::RegisterName));
    fields.AddText(L"password", TrimBox(Box::RegisterPassword));
    if (!PasswordMayTravel()) {
        return;
    }
    const auto reply = Send(L"register", fields);
    if (!reply) {
        return;
    }
    const std::wstring value = IniSectionValue(L"register", *reply);
    if (Contains(value, L"failed")) {
        dialogs_.ShowMessage(
            L"Username is already taken, and the password did not match. Login failed.\r\n"
            L"Please select another username.\r\n"
            L"If the account belongs to you, please supply the correct password");
        return;
    }
    // A two-part reply holding neither "registration ok" nor "login ok" takes no account and shows
    // no message.
    const auto parts = _x_Split(value, L"|", true);
    if (parts.size() != 2) {
        dialogs_.ShowMessage(L"Invalid server reply: " + value);
        return;
    }
    // "login ok": the account existed and the password was right.
    if (Contains(value, L"registration ok") || Contains(value, L"login ok")) {
        TakeAccount(parts[1]);
    }
}

void AccountFlow::bRegister_PasswordClick() {
    if (!HasUserId()) {
        return;
    }
    const std::wstring password = TrimBox(Box::NewPassword);
    // An empty password sends nothing and shows nothing.
    if (password.empty()) {
        return;
    }
    MultipartFields fields;
    // The name sent is the account this installation holds, not the text of a box.
    fields.AddText(L"username", view_.AccountName());
    fields.AddText(L"password", password);
    if (!PasswordMayTravel()) {
        return;
    }
    const auto reply = Send(L"set_password", fields);
    if (!reply) {
        return;
    }
    if (Contains(IniSectionValue(L"result", *reply), L"failed")) {
        dialogs_.ShowMessage(L"Login failed");
        return;
    }
    // Success clears the password box; unlike a name change, nothing is saved to the settings.
    view_.SetBoxText(Box::NewPassword, L"");
    dialogs_.ShowMessage(L"Password changed");
    view_.HideLoginPanel();
}

bool AccountFlow::bRegister_UsernameClick() {
    if (!HasUserId()) {
        return false;
    }
    const std::wstring newName = TrimBox(Box::NewName);
    if (newName.empty()) {
        return false;
    }
    // The account name this installation holds, not the one the panel was
    // last opened with: that is stale after a change made since (a second
    // change in one run, or one from the contribution form), and empty when
    // the panel was never opened; the service refuses a stale one.
    MultipartFields fields;
    fields.AddText(L"prev_username", view_.AccountName());
    fields.AddText(L"new_username", newName);
    // No clear-text question is asked here, since this request carries no password.
    const auto reply = Send(L"set_username", fields);
    if (!reply) {
        return false;
    }
    if (Contains(IniSectionValue(L"result", *reply), L"failed")) {
        dialogs_.ShowMessage(L"Login failed");
        return false;
    }
    view_.SetAccountName(newName);
    view_.SetBoxText(Box::ExistingName, newName);
    view_.SetBoxText(Box::PasswordPageName, newName);
    view_.SaveSettings();
    dialogs_.ShowMessage(L"Username changed");
    view_.HideLoginPanel();
    // True only when the service accepted the change; every earlier return is false.
    return true;
}

} // namespace torvik
