/*
 * Builds the Live Update window as three pages of child controls, each page kept as a list of
 * handles, and implements UpgradeView so that UpgradeFlow drives it. Create makes the window and
 * every page, shows the status page and hands control to the flow's FormCreate. From then on the
 * flow calls back through the view methods to set texts, bars, notes, pages and buttons. Button
 * clicks, Enter, Escape, close requests and the one-second check timer are passed on to the flow.
 * The running_ counter is raised around every entry into the flow, whether from a message or from
 * Create.
 */
#include "app/UpgradeWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "app/Controls.h"
#include "app/ModalLoop.h"
#include "common/ScopeExit.h"
#include "common/Text.h"

namespace torvik::app {
namespace {

// Sizes are design units: Create scales the client size with ScreenScale, and child positions go
// through PlaceDesigned.
constexpr int kClientWidth = 460, kClientHeight = 330;
// Buttons share one row at y 290; with width 84 and margin 12, a page's left button starts at 460
// - 2*(84+12) = 268 and its right button at 460 - 84 - 12 = 364.
constexpr int kMargin = 12, kButtonTop = 290, kButtonWidth = 84, kButtonHeight = 28;
// FitNotes lets the notes grow by 17 per line, to at most 120.
constexpr int kNotesLineHeight = 17, kNotesMostHeight = 120;
// OnTimer handles only this id; other ids go on to the base class.
constexpr UINT_PTR kTimer1 = 1;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

void ShowAll(const std::vector<HWND>& controls, bool shown) {
    for (const HWND control : controls) {
        ::ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    }
}

// Each button must also be in its page's list, or ShowPage would never hide or show it with that
// page.
void PlaceButton(std::vector<HWND>& page, Button& button, int x) {
    PlaceDesigned(button.Handle(), x, kButtonTop, kButtonWidth, kButtonHeight);
    page.push_back(button.Handle());
}

} // namespace

UpgradeWindow::UpgradeWindow(UpgradeServices services, UpgradeSetup setup)
    : flow_(*this, std::move(services), std::move(setup)) {
    // By default the message boxes are owned by the handle passed in; a caller may replace these
    // functions before any error or question is shown.
    showError = [](HWND owner, const std::wstring& text) {
        ::MessageBoxW(owner, text.c_str(), L"", MB_OK | MB_ICONERROR);
    };
    askYesNo = [](HWND owner, const std::wstring& question) {
        return ::MessageBoxW(owner, question.c_str(), L"", MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
}

// If the window is destroyed during FormCreate, Create returns false: CloseWindow destroys the
// window and WM_NCDESTROY clears its handle.
bool UpgradeWindow::Create(HWND owner) {
    const DpiScale px = ScreenScale();
    if (!CreateCentred(L"TorvikLiveUpdate", kStyle, kExStyle, kUpgradeCaption, px(kClientWidth),
                       px(kClientHeight), owner)) {
        return false;
    }
    // A negative height asks for a character height of 12 design units at the screen's scale;
    // AddNotes gives this font to every notes box, so the font must exist before the pages are
    // built.
    notesFont_.reset(::CreateFontW(-px(12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New"));
    // The title is in no page list, so ShowPage never hides it.
    if (!title_.Create(Handle(), L"LiveUpdate - %program_name%")) {
        return false;
    }
    PlaceDesigned(title_.Handle(), kMargin, 10, kClientWidth - 2 * kMargin, 18);
    // The pages are built in order, and a failure stops the rest; Create then returns false while
    // the window itself still exists.
    if (!CreateStatusPage() || !CreateDownloadPage() || !CreateInstallPage()) {
        return false;
    }
    // Sets page_ and the starting visibility before the flow runs; the controls the flow owns
    // follow their flags, which are all false here, and NewVersionFound.
    ShowPage(UpgradePage::Status);
    // Counted while FormCreate runs, since it may wait in a loop or a message box; ScopeExit
    // lowers the count even if FormCreate throws.
    ++running_;
    const ScopeExit leave([this] { --running_; });
    flow_.FormCreate();
    return Exists();
}

// The label is 18 high, has no object of its own and is reached later only through the page list.
HWND UpgradeWindow::AddStatic(std::vector<HWND>& page, const std::wstring& text, int x, int y,
                              int width) {
    const HWND label = CreateChild(L"STATIC", kChildStyle, Handle(), text, 0);
    PlaceDesigned(label, x, y, width, 18);
    page.push_back(label);
    return label;
}

HWND UpgradeWindow::AddNotes(std::vector<HWND>& page, int y, int height) {
    const HWND notes =
        CreateChild(L"EDIT", kChildStyle | WS_TABSTOP | ES_MULTILINE | ES_READONLY | WS_VSCROLL,
                    Handle(), L"", 0);
    PlaceDesigned(notes, kMargin, y, kClientWidth - 2 * kMargin, height);
    ::SendMessageW(notes, WM_SETFONT, reinterpret_cast<WPARAM>(notesFont_.get()), FALSE);
    page.push_back(notes);
    return notes;
}

// PBM_SETRANGE32 sets the range 0 to maximum across the full int range; the handle is returned for
// the Set*Bar methods.
HWND UpgradeWindow::AddBar(std::vector<HWND>& page, int y, int width, int maximum) {
    const HWND bar = CreateChild(PROGRESS_CLASSW, kChildStyle, Handle(), L"", 0);
    PlaceDesigned(bar, kMargin, y, width, 16);
    ::SendMessageW(bar, PBM_SETRANGE32, 0, maximum);
    page.push_back(bar);
    return bar;
}

// Every control created here must be added to statusPage_; any control left out would keep its
// visibility when the page changes.
bool UpgradeWindow::CreateStatusPage() {
    auto& page = statusPage_;
    if (!status_.Create(Handle(), L"", kUpgradeStatus) || !thisVersion_.Create(Handle(), L"-") ||
        !remoteVersion_.Create(Handle(), L"-") || !remoteUrl_.Create(Handle(), L"-") ||
        !manualDownload_.Create(Handle(), L"<x>If you have problems downloading click here",
                                kUpgradeManualDownload) ||
        !download_.Create(Handle(), L"Download", kUpgradeDownload, BS_DEFPUSHBUTTON) ||
        !close_.Create(Handle(), L"Close", kUpgradeClose)) {
        return false;
    }
    PlaceDesigned(status_.Handle(), kMargin, 38, kClientWidth - 2 * kMargin, 18);
    page.push_back(status_.Handle());
    AddStatic(page, L"your version:", kMargin, 64, 100);
    AddStatic(page, L"latest version:", kMargin, 86, 100);
    AddStatic(page, L"url:", kMargin, 108, 100);
    // Values start 104 to the right of the captions' left edge (100 wide plus a 4 gap), which
    // gives a width of 460 - 24 - 104 = 332.
    const int valueWidth = kClientWidth - 2 * kMargin - 104;
    PlaceDesigned(thisVersion_.Handle(), kMargin + 104, 64, valueWidth, 18);
    PlaceDesigned(remoteVersion_.Handle(), kMargin + 104, 86, valueWidth, 18);
    PlaceDesigned(remoteUrl_.Handle(), kMargin + 104, 108, valueWidth, 18);
    page.insert(page.end(), {thisVersion_.Handle(), remoteVersion_.Handle(), remoteUrl_.Handle()});
    checkBar_ = AddBar(page, 134, kClientWidth - 2 * kMargin, kCheckBarMaximum);
    memo1_ = AddNotes(page, 156, 100);
    PlaceDesigned(manualDownload_.Handle(), kMargin, 262, kClientWidth - 2 * kMargin, 18);
    page.push_back(manualDownload_.Handle());
    PlaceButton(page, download_, kClientWidth - 2 * (kButtonWidth + kMargin));
    PlaceButton(page, close_, kClientWidth - kButtonWidth - kMargin);
    download_.onClick = [this] { flow_.bDownloadClick(); };
    // Close sends WM_CLOSE instead of destroying the window, so HandleMessage asks the flow's
    // CloseQuery first.
    close_.onClick = [this] { ::SendMessageW(Handle(), WM_CLOSE, 0, 0); };
    // The link is a window of its own: its click is not one of this
    // window's messages.
    manualDownload_.onClick = [this] {
        // This click does not run inside HandleMessage's count, so it raises running_ itself while
        // the flow handles it.
        ++running_;
        const ScopeExit leave([this] { --running_; });
        flow_.LabelManualDownloadClick();
    };
    return true;
}

// Both buttons of this page only request a close, which leaves the decision to CloseQuery.
bool UpgradeWindow::CreateDownloadPage() {
    auto& page = downloadPage_;
    AddStatic(page, L"Downloading", kMargin, 38, 200);
    // The bar is 60 narrower than the row: it ends at 12 + 376 = 388, and the 52-wide percent
    // label starts at 396.
    downloadBar_ = AddBar(page, 64, kClientWidth - 2 * kMargin - 60, kDownloadBarMaximum);
    if (!downloadPercent_.Create(Handle(), L"0%") ||
        !downloadProgress_.Create(Handle(), L"--", kUpgradeDownloadProgress) ||
        !cancelDownload_.Create(Handle(), L"Cancel", kUpgradeCancelDownload) ||
        !closeDownload_.Create(Handle(), L"Close", kUpgradeCloseDownload)) {
        return false;
    }
    PlaceDesigned(downloadPercent_.Handle(), kClientWidth - kMargin - 52, 64, 52, 18);
    AddStatic(page, L"Status:", kMargin, 90, 50);
    PlaceDesigned(downloadProgress_.Handle(), kMargin + 54, 90, kClientWidth - 2 * kMargin - 54,
                  18);
    page.insert(page.end(), {downloadPercent_.Handle(), downloadProgress_.Handle()});
    memo3_ = AddNotes(page, 116, 160);
    PlaceButton(page, cancelDownload_, kClientWidth - 2 * (kButtonWidth + kMargin));
    PlaceButton(page, closeDownload_, kClientWidth - kButtonWidth - kMargin);
    cancelDownload_.onClick = [this] { ::SendMessageW(Handle(), WM_CLOSE, 0, 0); };
    closeDownload_.onClick = [this] { ::SendMessageW(Handle(), WM_CLOSE, 0, 0); };
    return true;
}

bool UpgradeWindow::CreateInstallPage() {
    auto& page = installPage_;
    AddStatic(page, L"The program has been downloaded and it is ready to be installed.", kMargin,
              38, kClientWidth - 2 * kMargin);
    AddStatic(page, L"Release notes", kMargin, 64, 200);
    memo2_ = AddNotes(page, 86, 190);
    if (!install_.Create(Handle(), L"Install", kUpgradeInstall, BS_DEFPUSHBUTTON) ||
        !closeInstall_.Create(Handle(), L"Close", kUpgradeCloseInstall)) {
        return false;
    }
    PlaceButton(page, install_, kClientWidth - 2 * (kButtonWidth + kMargin));
    PlaceButton(page, closeInstall_, kClientWidth - kButtonWidth - kMargin);
    install_.onClick = [this] { flow_.bInstallClick(); };
    closeInstall_.onClick = [this] { ::SendMessageW(Handle(), WM_CLOSE, 0, 0); };
    return true;
}

// UpdateWindow paints now, without waiting for the queued WM_PAINT.
void UpgradeWindow::Present() {
    ::ShowWindow(Handle(), SW_SHOW);
    ::UpdateWindow(Handle());
}

// Every message counts toward Running(), including nested ones dispatched by a modal loop or
// message box; ScopeExit undoes the count on return or exception.
LRESULT UpgradeWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    ++running_;
    const ScopeExit leave([this] { --running_; });
    // WM_CLOSE never reaches DefWindowProc, so the window closes only when CloseQuery agrees, and
    // then by DestroyWindow.
    if (msg == WM_CLOSE) {
        if (flow_.CloseQuery()) {
            CloseWindow();
        }
        return 0;
    }
    // Only the status label gets the colour from SetStatusColour, drawn on the button-face
    // background; the system owns the brush from GetSysColorBrush, so it is never deleted.
    if (msg == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == status_.Handle()) {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, statusColour_);
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    return Window::HandleMessage(msg, wParam, lParam);
}

// Dialog keys: Escape (IDCANCEL) requests a close just as the Close buttons do, and Enter (IDOK)
// acts on the page's default button.
bool UpgradeWindow::OnCommand(int id, int /*code*/, HWND /*control*/) {
    switch (id) {
    case IDCANCEL:
        ::SendMessageW(Handle(), WM_CLOSE, 0, 0);
        return true;
    case IDOK:
        // On the status page, Enter downloads only while the Download button is showing; on the
        // download page Enter is consumed and does nothing.
        if (page_ == UpgradePage::Install) {
            flow_.bInstallClick();
        } else if (page_ == UpgradePage::Status && ::IsWindowVisible(download_.Handle())) {
            flow_.bDownloadClick();
        }
        return true;
    default:
        return false;
    }
}

bool UpgradeWindow::OnTimer(UINT_PTR id) {
    if (id != kTimer1) {
        return false;
    }
    flow_.Timer1Timer();
    return true;
}

// The non-const overload reuses the const switch and casts away the constness, which is sound
// because the labels are members of a non-const object.
Label* UpgradeWindow::LabelOf(UpgradeText which) {
    return const_cast<Label*>(std::as_const(*this).LabelOf(which));
}

const Label* UpgradeWindow::LabelOf(UpgradeText which) const {
    switch (which) {
    case UpgradeText::Title:
        return &title_;
    case UpgradeText::Status:
        return &status_;
    case UpgradeText::ThisVersion:
        return &thisVersion_;
    case UpgradeText::RemoteVersion:
        return &remoteVersion_;
    case UpgradeText::RemoteUrl:
        return &remoteUrl_;
    case UpgradeText::DownloadPercent:
        return &downloadPercent_;
    case UpgradeText::DownloadProgress:
        return &downloadProgress_;
    }
    // A value outside the enumerators falls back to the status label instead of returning null.
    return &status_;
}

std::wstring UpgradeWindow::Text(UpgradeText which) const {
    return LabelOf(which)->Text();
}

// UpdateWindow repaints the label at once, so the new text shows before queued paints are handled.
void UpgradeWindow::SetText(UpgradeText which, const std::wstring& text) {
    Label* label = LabelOf(which);
    label->SetText(text);
    ::UpdateWindow(label->Handle());
}

// Erasing and repainting makes the label send WM_CTLCOLORSTATIC again, and HandleMessage applies
// the new colour there.
void UpgradeWindow::SetStatusColour(uint32_t colorRef) {
    statusColour_ = colorRef;
    ::InvalidateRect(status_.Handle(), nullptr, TRUE);
}

void UpgradeWindow::ShowPage(UpgradePage page) {
    page_ = page;
    // Every page is hidden first, so no control of the previous page stays visible.
    ShowAll(statusPage_, false);
    ShowAll(downloadPage_, false);
    ShowAll(installPage_, false);
    switch (page) {
    case UpgradePage::Status:
        ShowAll(statusPage_, true);
        // What only the flow shows stays as the flow left it.
        ::ShowWindow(download_.Handle(), flow_.NewVersionFound() ? SW_SHOW : SW_HIDE);
        ::ShowWindow(checkBar_, checkBarShown_ ? SW_SHOW : SW_HIDE);
        ::ShowWindow(memo1_, notesShown_ ? SW_SHOW : SW_HIDE);
        ::ShowWindow(manualDownload_.Handle(), manualDownloadShown_ ? SW_SHOW : SW_HIDE);
        break;
    case UpgradePage::Download:
        ShowAll(downloadPage_, true);
        break;
    case UpgradePage::Install:
        ShowAll(installPage_, true);
        ::ShowWindow(install_.Handle(), SW_HIDE);
        break;
    }
}

// All three notes boxes get the same text, but only the first is shown here, and only while the
// status page is current; notesShown_ lets a later ShowPage(Status) show it again.
void UpgradeWindow::SetNotes(const std::wstring& notes) {
    for (const HWND memo : {memo1_, memo2_, memo3_}) {
        ::SetWindowTextW(memo, notes.c_str());
    }
    notesShown_ = true;
    ::ShowWindow(memo1_, page_ == UpgradePage::Status ? SW_SHOW : SW_HIDE);
}

// Only the first notes box is measured, and the growth is applied to all three; at a scale of 1
// with that box 100 high, 10 lines want min(170, 120) = 120, so grow is 20, while 5 lines want 85
// and nothing changes, since the boxes never shrink.
void UpgradeWindow::FitNotes() {
    const int lines = static_cast<int>(::SendMessageW(memo1_, EM_GETLINECOUNT, 0, 0));
    // In the screen's pixels, as measured below.
    const int wanted = ScreenScale()(std::min(lines * kNotesLineHeight, kNotesMostHeight));
    RECT box{};
    ::GetWindowRect(memo1_, &box);
    const int grow = wanted - (box.bottom - box.top);
    if (grow <= 0) {
        return;
    }
    // Everything below the notes moves down with the window's bottom edge.
    ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&box), 2);
    // Every child is visited, on any page and whether shown or hidden.
    for (HWND child = ::GetWindow(Handle(), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&r), 2);
        if (child == memo1_ || child == memo2_ || child == memo3_) {
            // Each notes box keeps its top and grows by the same amount, whatever its own height.
            Place(child, r.left, r.top, r.right - r.left, r.bottom - r.top + grow);
        } else if (r.top >= box.bottom) {
            Place(child, r.left, r.top + grow, r.right - r.left, r.bottom - r.top);
        }
    }
    // The outer window grows by the same amount and keeps its position, so the moved controls stay
    // inside the client area.
    RECT frame{};
    ::GetWindowRect(Handle(), &frame);
    ::SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left,
                   frame.bottom - frame.top + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void UpgradeWindow::ShowStatusLabel() {
    ::ShowWindow(status_.Handle(), SW_SHOW);
}

// The flag is stored so that ShowPage shows the link again only if it was last asked for.
void UpgradeWindow::ShowManualDownload(bool shown) {
    manualDownloadShown_ = shown;
    ::ShowWindow(manualDownload_.Handle(), shown ? SW_SHOW : SW_HIDE);
}

// The control clamps positions outside the range that AddBar set.
void UpgradeWindow::SetCheckBar(int position) {
    ::SendMessageW(checkBar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// Returns the position the control holds, which may have been clamped.
int UpgradeWindow::CheckBar() const {
    return static_cast<int>(::SendMessageW(checkBar_, PBM_GETPOS, 0, 0));
}

void UpgradeWindow::ShowCheckBar(bool shown) {
    checkBarShown_ = shown;
    ::ShowWindow(checkBar_, shown ? SW_SHOW : SW_HIDE);
}

void UpgradeWindow::SetDownloadBar(int position) {
    ::SendMessageW(downloadBar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// Calling SetTimer again with the same id replaces the running timer instead of adding a second
// one.
void UpgradeWindow::StartCheckTimer(bool running) {
    if (running) {
        ::SetTimer(Handle(), kTimer1, 1000, nullptr);
    } else {
        ::KillTimer(Handle(), kTimer1);
    }
}

// ShowPage keeps the Download button shown on the status page only while the flow reports a new
// version.
void UpgradeWindow::ShowDownloadButton() {
    ::ShowWindow(download_.Handle(), SW_SHOW);
    ::SetFocus(download_.Handle());
}

void UpgradeWindow::ShowInstallButton() {
    ::ShowWindow(install_.Handle(), SW_SHOW);
    ::SetFocus(install_.Handle());
}

void UpgradeWindow::FocusClose() {
    ::SetFocus(close_.Handle());
}

bool UpgradeWindow::IsVisible() const {
    return ::IsWindowVisible(Handle()) != FALSE;
}

void UpgradeWindow::HideWindow() {
    ::ShowWindow(Handle(), SW_HIDE);
}

// Destruction runs WM_NCDESTROY, which clears the handle, so a second call does nothing.
void UpgradeWindow::CloseWindow() {
    if (Exists()) {
        ::DestroyWindow(Handle());
    }
}

void UpgradeWindow::ShowError(const std::wstring& text) {
    showError(Handle(), text);
}

bool UpgradeWindow::AskYesNo(const std::wstring& question) {
    return askYesNo(Handle(), question);
}

} // namespace torvik::app
