/*
 * Builds the crash report window: a resizable top-level window whose children OnSize lays out in
 * designed pixels. Its children are a side picture and caption, a read-only message, a read-only
 * fixed-pitch details box, a link and two buttons. Create makes the window and its children, binds
 * the clicks and lays them out once from the client size; Show then focuses the details. OK, Enter
 * and Esc destroy the window, and onOpened and onClosed bracket its life. PutTextOnClipboard is a
 * free helper used by Copy and Ctrl+C.
 */
#include "app/CrashDialog.h"

#include "app/Controls.h"
#include "app/MessageLoop.h"
#include "app/ModalLoop.h"
#include "common/Text.h"

namespace torvik::app {
namespace {

// Designed pixels: the side column is 90 wide, the button strip 40 tall and the picture's box 90
// tall.
constexpr int kWidth = 560, kHeight = 420, kMinWidth = 200, kSide = 90, kButtonsHeight = 40;
constexpr int kPictureHeight = 90;
constexpr int kIdCopy = 101, kIdWebsite = 102, kIdOk = IDOK;
constexpr COLORREF kSideColour = RGB(139, 0, 0);
constexpr int kMessageTextId = 0xFFFF;

// Edit controls break lines at CR LF only.
std::wstring WithCrLf(const std::wstring& text) {
    // Splits the text into lines and joins them again, so every line break becomes the separator
    // JoinLines puts between lines.
    return JoinLines(TextToLines(text));
}

} // namespace

bool PutTextOnClipboard(HWND owner, const std::wstring& text) {
    // If the clipboard cannot be opened, its contents are left untouched.
    if (!::OpenClipboard(owner)) {
        return false;
    }
    ::EmptyClipboard();
    // Counts the terminating null too, so an empty string still places one null character.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    // The clipboard owns the memory once SetClipboardData succeeds.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool done = false;
    if (memory != nullptr) {
        if (void* target = ::GlobalLock(memory)) {
            memcpy(target, text.c_str(), bytes);
            ::GlobalUnlock(memory);
            done = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        // Freed here only when SetClipboardData did not take the memory, including when the lock
        // failed.
        if (!done) {
            ::GlobalFree(memory);
        }
    }
    ::CloseClipboard();
    return done;
}

bool CrashDialog::Create(const std::wstring& message, const std::wstring& details) {
    const DpiScale px = ScreenScale();
    // The size is scaled before centring, so the dialog opens at 560 by 420 designed pixels.
    const POINT at = CentredOnScreen(px(kWidth), px(kHeight));
    if (!Window::Create(L"TorvikCrashDialog", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0,
                        L"TorvikExcept", at.x, at.y, px(kWidth), px(kHeight), nullptr)) {
        return false;
    }
    // Runs as soon as the window exists, before any child is made.
    RunIfSet(onOpened);
    sideBrush_.reset(::CreateSolidBrush(kSideColour));
    // The picture's own top-left colour fills the rest of its box: the
    // panel's dark red.
    pictureBitmap_.reset(static_cast<HBITMAP>(::LoadImageW(
        ::GetModuleHandleW(nullptr), L"CrashSide", IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    picture_ = CreateChild(L"STATIC", kChildStyle | SS_BITMAP | SS_CENTERIMAGE, Handle(), L"", 0);
    ::SendMessageW(picture_, STM_SETIMAGE, IMAGE_BITMAP,
                   reinterpret_cast<LPARAM>(pictureBitmap_.get()));
    side_ = CreateChild(L"STATIC", kChildStyle | SS_CENTER, Handle(), L"Torvik\r\nSoftware", 0);
    // The message has the id of a message box's text, so that whatever reads
    // a failure from a box reads it here as well.
    text_ = CreateChild(L"EDIT", kChildStyle | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                        Handle(), WithCrLf(message), kMessageTextId);
    details_ = CreateChild(L"EDIT",
                           kChildStyle | WS_TABSTOP | ES_MULTILINE | ES_READONLY | WS_VSCROLL |
                               WS_HSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                           Handle(), WithCrLf(details), 0, WS_EX_CLIENTEDGE);
    // A height of -12 asks for a 12-pixel character height, which is not scaled for the screen.
    fixedFont_.reset(::CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   FIXED_PITCH | FF_MODERN, L"Courier New"));
    ::SendMessageW(details_, WM_SETFONT, reinterpret_cast<WPARAM>(fixedFont_.get()), FALSE);
    copy_.onClick = [this] { CopyReportToClipboard(); };
    // Destroying the window ends the dialog; OnDestroyed then runs onClosed.
    ok_.onClick = [this] { ::DestroyWindow(Handle()); };
    website_.onClick = [this] {
        // Without openAddress, a click on the link does nothing.
        if (openAddress) {
            openAddress(website);
        }
    };
    if (!copy_.Create(Handle(), L"Copy", kIdCopy) ||
        !ok_.Create(Handle(), L"&OK", kIdOk, BS_DEFPUSHBUTTON) ||
        !website_.Create(Handle(), L"<x>" + website, kIdWebsite)) {
        return false;
    }
    // Tooltips are optional: the dialog still opens if they cannot be created.
    if (hints_.Create(Handle())) {
        hints_.Add(text_, L"Use Ctrl+C to copy the report to the clipboard");
        hints_.Add(copy_.Handle(), L"Show or hide additional information");
    }
    // Lays out the children for the current client size once, because they were made after the
    // window got its first size.
    RECT client{};
    ::GetClientRect(Handle(), &client);
    OnSize(client.right, client.bottom);
    return true;
}

void CrashDialog::Show() {
    ::ShowWindow(Handle(), SW_SHOW);
    ::SetFocus(details_);
    ::SendMessageW(details_, EM_SETSEL, 0, 0);
    ::SendMessageW(details_, EM_SCROLLCARET, 0, 0);
}

void CrashDialog::CopyReportToClipboard() {
    PutTextOnClipboard(Handle(), WindowText(details_));
}

// Example at 96 DPI with a 544 by 392 client: left is 98 and right is 536, so text and details are
// 438 wide. The details are 288 tall from y 64, the link is 254 wide, and Copy and OK start at x
// 360 and 448, at y 360.
void CrashDialog::OnSize(int screenWidth, int screenHeight) {
    // Laid out in designed pixels (96 dots per inch), scaled as placed.
    const DpiScale px = ScreenScale();
    // Screen pixels are turned back into designed ones so the arithmetic below matches the
    // constants.
    const int width = px.Designed(screenWidth), height = px.Designed(screenHeight);
    const int left = kSide + 8, right = width - 8;
    PlaceDesigned(picture_, 0, 0, kSide, kPictureHeight);
    PlaceDesigned(side_, 0, kPictureHeight, kSide, height - kPictureHeight);
    PlaceDesigned(text_, left, 8, right - left, 48);
    PlaceDesigned(details_, left, 64, right - left, height - 64 - kButtonsHeight);
    PlaceDesigned(website_.Handle(), left, height - kButtonsHeight + 13, right - 184 - left, 18);
    PlaceDesigned(copy_.Handle(), right - 176, height - kButtonsHeight + 8, 80, 26);
    PlaceDesigned(ok_.Handle(), right - 88, height - kButtonsHeight + 8, 80, 26);
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

bool CrashDialog::OnCommand(int id, int /*code*/, HWND /*control*/) {
    // Enter and Esc: the dialog manager's OK and Cancel.
    if (id == IDOK || id == IDCANCEL) {
        ::DestroyWindow(Handle());
        return true;
    }
    return false;
}

LRESULT CrashDialog::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_GETMINMAXINFO:
        // Only a minimum width is set; the height has no minimum here.
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.x = ScreenScale()(kMinWidth);
        return 0;
    case WM_CTLCOLORSTATIC:
        // Only the side caption is recoloured; the read-only edits, which also send this message,
        // keep their defaults.
        if (reinterpret_cast<HWND>(lParam) == side_) {
            const auto dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, RGB(255, 255, 255));
            ::SetBkColor(dc, kSideColour);
            // The brush paints the caption's background; the dialog keeps ownership of it.
            return reinterpret_cast<LRESULT>(sideBrush_.get());
        }
        break;
    case kWmShortcutKey:
        // Ctrl+C copies the details whichever control has the focus.
        if (wParam == 'C') {
            CopyReportToClipboard();
            return 1;
        }
        // Ctrl+A selects everything only in the details box; for any other key or focus the
        // message returns 0.
        if (wParam == 'A' && ::GetFocus() == details_) {
            ::SendMessageW(details_, EM_SETSEL, 0, -1);
            return 1;
        }
        return 0;
    default:
        break;
    }
    return Window::HandleMessage(msg, wParam, lParam);
}

void CrashDialog::OnDestroyed() {
    RunIfSet(onClosed);
}

} // namespace torvik::app
