/*
 * Small Win32 helpers shared by the program's panels. They create child controls in one font and
 * place them in designed 96-DPI pixels, scaled for the screen. They also read window text and run
 * optional handlers. Button and Label attach a created control to a Control. GuiFont depends on
 * ScreenScale, and both compute their value once, on the first call.
 */
#include "app/Controls.h"

namespace torvik::app {

HWND CreateChild(const wchar_t* cls, DWORD style, HWND parent, const std::wstring& text, int id,
                 DWORD exStyle) {
    // The id travels in the menu parameter, which for a child window is its control id; the size
    // stays zero until a Place call.
    const HWND hwnd = ::CreateWindowExW(exStyle, cls, text.c_str(), kChildStyle | style, 0, 0, 0, 0,
                                        parent, reinterpret_cast<HMENU>(INT_PTR{id}),
                                        ::GetModuleHandleW(nullptr), nullptr);
    // A failed creation returns nullptr, and no font is sent.
    if (hwnd != nullptr) {
        ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), TRUE);
    }
    return hwnd;
}

// FALSE skips the repaint, which suits layouts made before the panel shows.
void Place(HWND control, int x, int y, int width, int height) {
    ::MoveWindow(control, x, y, width, height, FALSE);
}

void MoveDesigned(HWND control, int x, int y, int width, int height) {
    const DpiScale px = ScreenScale();
    ::MoveWindow(control, px(x), px(y), px(width), px(height), TRUE);
}

void PlaceDesigned(HWND control, int x, int y, int width, int height) {
    const DpiScale px = ScreenScale();
    // Each of the four values is scaled separately through the cached scale.
    Place(control, px(x), px(y), px(width), px(height));
}

DpiScale ScreenScale() {
    // Read once: the screen's setting applies to a program from its start.
    static const DpiScale scale = [] {
        const HDC screen = ::GetDC(nullptr);
        // Without a screen DC, the scale is built from 0 dots per inch.
        const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
        if (screen != nullptr) {
            ::ReleaseDC(nullptr, screen);
        }
        return DpiScale(dpi);
    }();
    return scale;
}

HFONT GuiFont() {
    static const HFONT font = [] {
        LOGFONTW face{};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
        constexpr int kPoints = 8;
        // A negative height asks for a character height. At 96 DPI, MulDiv(8, 96, 72) rounds 10.67
        // to 11, giving -11; at 144 DPI it gives -16.
        face.lfHeight = -::MulDiv(kPoints, ScreenScale().Dpi(), 72);
        face.lfWidth = 0;
        const HFONT made = ::CreateFontIndirectW(&face);
        // If creation fails, the stock font's handle is returned instead.
        return made != nullptr ? made : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    }();
    return font;
}

void RunIfSet(const std::function<void()>& handler) {
    if (handler) {
        handler();
    }
}

std::wstring WindowText(HWND hwnd) {
    // One extra character for the terminating null that GetWindowTextW writes.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    // Trimmed to what was copied, which drops the null; a window without text gives an empty
    // string.
    text.resize(
        static_cast<size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool Button::Create(HWND parent, const std::wstring& caption, int id, DWORD style) {
    const HWND hwnd = CreateChild(L"BUTTON", WS_TABSTOP | style, parent, caption, id);
    // Attach runs only on success, so a failed Create leaves the button unattached.
    if (hwnd != nullptr) {
        Attach(hwnd);
    }
    return hwnd != nullptr;
}

void Button::SetCaption(const std::wstring& caption) {
    ::SetWindowTextW(Handle(), caption.c_str());
}

std::wstring Button::Caption() const {
    return WindowText(Handle());
}

void Button::Enable(bool enabled) {
    ::EnableWindow(Handle(), enabled ? TRUE : FALSE);
}

bool Button::OnCommand(int code) {
    // A notification other than a click, or a click with no handler, returns false.
    if (code != BN_CLICKED || !onClick) {
        return false;
    }
    onClick();
    return true;
}

bool Label::Create(HWND parent, const std::wstring& text, int id) {
    const HWND hwnd = CreateChild(L"STATIC", SS_LEFT | SS_NOPREFIX, parent, text, id);
    if (hwnd != nullptr) {
        Attach(hwnd);
    }
    return hwnd != nullptr;
}

void Label::SetText(const std::wstring& text) {
    ::SetWindowTextW(Handle(), text.c_str());
}

std::wstring Label::Text() const {
    return WindowText(Handle());
}

} // namespace torvik::app
