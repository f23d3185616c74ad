/*
 * Builds the feedback dialog's two pages and serves as the FeedbackView that FeedbackFlow drives.
 * Create makes the window and both page containers at the same place, fills them, and shows the
 * entry page. Button clicks, Enter, Escape, the close box and the rotate timer all go to the
 * flow's handlers. The flow in turn calls back to read the boxes, toggle the sending state, switch
 * pages, ask or tell through showMessage and confirm, and close. ShowModal runs a modal loop until
 * the window closes.
 */
#include "app/FeedbackWindow.h"

#include "app/Controls.h"
#include "app/ModalLoop.h"

namespace torvik::app {
namespace {

constexpr int kClientWidth = 420, kClientHeight = 330;
constexpr UINT_PTR kTimerRotate = 1;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT;

HWND AddLabel(HWND page, const wchar_t* text, int y, int height = 18) {
    const HWND label = CreateChild(L"STATIC", kChildStyle, page, text, 0);
    PlaceDesigned(label, 12, y, kClientWidth - 24, height);
    return label;
}

HWND AddBox(HWND page, int id, int y, int height, DWORD style = 0) {
    const HWND box = CreateChild(L"EDIT", kChildStyle | WS_TABSTOP | ES_AUTOHSCROLL | style, page,
                                 L"", id, WS_EX_CLIENTEDGE);
    PlaceDesigned(box, 12, y, kClientWidth - 24, height);
    return box;
}

} // namespace

FeedbackWindow::FeedbackWindow(ServiceTransport& transport, std::wstring url, FeedbackPost identity)
    : flow_(*this, transport, std::move(url), std::move(identity)) {
    // By default, asking and telling use message boxes owned by the window; tests may replace
    // either function before use.
    showMessage = [](HWND owner, const std::wstring& text) {
        ::MessageBoxW(owner, text.c_str(), L"", MB_OK | MB_ICONINFORMATION);
    };
    confirm = [](HWND owner, const std::wstring& question) {
        return ::MessageBoxW(owner, question.c_str(), L"", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    };
}

bool FeedbackWindow::Create(HWND owner) {
    const DpiScale px = ScreenScale();
    if (!CreateCentred(L"TorvikFeedback", kStyle, kExStyle, kFeedbackCaption, px(kClientWidth),
                       px(kClientHeight), owner)) {
        return false;
    }
    const HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
    if (!entry_.Create(Handle(), L"TorvikFeedbackEntry", face) ||
        !thanks_.Create(Handle(), L"TorvikFeedbackThanks", face)) {
        return false;
    }
    // Both pages cover the whole client area and only one is visible at a time. The visible page
    // tells the handlers which page is current.
    PlaceDesigned(entry_.Handle(), 0, 0, kClientWidth, kClientHeight);
    PlaceDesigned(thanks_.Handle(), 0, 0, kClientWidth, kClientHeight);
    if (!CreateEntryPage() || !CreateThanksPage()) {
        return false;
    }
    ShowEntryPage();
    return true;
}

bool FeedbackWindow::CreateEntryPage() {
    const HWND page = entry_.Handle();
    AddLabel(page, L"Name (optional)", 10);
    name_ = AddBox(page, kFeedbackName, 28, 22);
    AddLabel(page, L"Email (optional)", 58);
    email_ = AddBox(page, kFeedbackEmail, 76, 22);
    AddLabel(page, L"Comments, problems suggestions", 106);
    comments_ = AddBox(page, kFeedbackComments, 124, 150,
                       ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | ES_AUTOVSCROLL);
    if (!sendingLabel_.Create(page, L"Sending Feedback") ||
        !indicator_.Create(page, L"/", kFeedbackIndicator) ||
        !send_.Create(page, L"Send", kFeedbackSend, BS_DEFPUSHBUTTON) ||
        !close_.Create(page, L"Close", kFeedbackClose)) {
        return false;
    }
    // The sending label and indicator start hidden and appear only while a post runs.
    PlaceDesigned(sendingLabel_.Handle(), 12, 294, 110, 18);
    PlaceDesigned(indicator_.Handle(), 126, 294, 16, 18);
    PlaceDesigned(send_.Handle(), kClientWidth - 188, 288, 84, 28);
    PlaceDesigned(close_.Handle(), kClientWidth - 96, 288, 84, 28);
    ::ShowWindow(sendingLabel_.Handle(), SW_HIDE);
    ::ShowWindow(indicator_.Handle(), SW_HIDE);
    send_.onClick = [this] { flow_.bSendFeedbackClick(); };
    close_.onClick = [this] { flow_.bCloseClick(); };
    return true;
}

bool FeedbackWindow::CreateThanksPage() {
    const HWND page = thanks_.Handle();
    AddLabel(page, L"Thank you for your feedback", 60);
    AddLabel(page, L"If necessary someone will contact you back", 90);
    AddLabel(page, L"Torvik Software", 120);
    if (!back_.Create(page, L"<< Back", kFeedbackBack) ||
        !close2_.Create(page, L"Close", kFeedbackClose2, BS_DEFPUSHBUTTON)) {
        return false;
    }
    PlaceDesigned(back_.Handle(), 12, 288, 84, 28);
    PlaceDesigned(close2_.Handle(), kClientWidth - 96, 288, 84, 28);
    back_.onClick = [this] { flow_.bBackClick(); };
    close2_.onClick = [this] { flow_.bClose2Click(); };
    return true;
}

void FeedbackWindow::ShowModal(HWND owner) {
    ::SetFocus(name_);
    RunModal(Handle(), owner);
}

LRESULT FeedbackWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        // The window's own close follows the close button's rule, so that
        // it never goes while a post runs.
        if (::IsWindowVisible(thanks_.Handle())) {
            flow_.bClose2Click();
        } else {
            flow_.bCloseClick();
        }
        return 0;
    }
    return Window::HandleMessage(msg, wParam, lParam);
}

bool FeedbackWindow::OnCommand(int id, int /*code*/, HWND /*control*/) {
    // Enter arrives as IDOK and Escape as IDCANCEL; the visible page decides what Enter does.
    const bool thanksShown = ::IsWindowVisible(thanks_.Handle()) != FALSE;
    switch (id) {
    case IDOK:
        if (thanksShown) {
            flow_.bClose2Click();
        } else if (::IsWindowEnabled(send_.Handle())) {
            flow_.bSendFeedbackClick();
        }
        return true;
    case IDCANCEL:
        ::SendMessageW(Handle(), WM_CLOSE, 0, 0);
        return true;
    default:
        return false;
    }
}

bool FeedbackWindow::OnTimer(UINT_PTR id) {
    if (id != kTimerRotate) {
        return false;
    }
    // Each tick lets the flow step the indicator text. The timer runs only between
    // SetSending(true) and SetSending(false).
    flow_.TimerRotateTimer();
    return true;
}

std::wstring FeedbackWindow::Name() const {
    return WindowText(name_);
}
std::wstring FeedbackWindow::Email() const {
    return WindowText(email_);
}
std::wstring FeedbackWindow::Comments() const {
    return WindowText(comments_);
}

void FeedbackWindow::SetSending(bool sending) {
    // Sending disables the Send button and the three boxes, so the text cannot change mid-post. It
    // also shows the label and indicator and starts the 100 ms rotate timer. Ending the send
    // reverses each step.
    for (const HWND control : {send_.Handle(), name_, email_, comments_}) {
        ::EnableWindow(control, sending ? FALSE : TRUE);
    }
    ::ShowWindow(sendingLabel_.Handle(), sending ? SW_SHOW : SW_HIDE);
    ::ShowWindow(indicator_.Handle(), sending ? SW_SHOW : SW_HIDE);
    if (sending) {
        ::SetTimer(Handle(), kTimerRotate, 100, nullptr);
    } else {
        ::KillTimer(Handle(), kTimerRotate);
    }
}

std::wstring FeedbackWindow::Indicator() const {
    return indicator_.Text();
}

void FeedbackWindow::SetIndicator(const std::wstring& text) {
    indicator_.SetText(text);
}

void FeedbackWindow::ShowThanksPage() {
    ::ShowWindow(entry_.Handle(), SW_HIDE);
    ::ShowWindow(thanks_.Handle(), SW_SHOW);
    ::SetFocus(close2_.Handle());
}

void FeedbackWindow::ShowEntryPage() {
    ::ShowWindow(thanks_.Handle(), SW_HIDE);
    ::ShowWindow(entry_.Handle(), SW_SHOW);
    ::SetFocus(name_);
}

// Both go through the replaceable functions, with this window as the owner.
void FeedbackWindow::ShowMessage(const std::wstring& text) {
    showMessage(Handle(), text);
}

bool FeedbackWindow::ConfirmClose(const std::wstring& question) {
    return confirm(Handle(), question);
}

void FeedbackWindow::CloseWindow() {
    ::DestroyWindow(Handle());
}

} // namespace torvik::app
