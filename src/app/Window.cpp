/*
 * Binds each Window object to its native window and routes messages to typed virtual handlers,
 * giving child controls the first chance at their own notifications through a window property.
 * Create registers the class on first use and passes the object as creation data. StaticWndProc
 * stores it in GWLP_USERDATA at WM_NCCREATE and unbinds it at WM_NCDESTROY. Exceptions from
 * handlers are caught there and passed to ReportError, whose sink is an atomically held,
 * replaceable function pointer.
 */
#include "app/Window.h"

#include <atomic>

#include "app/ModalLoop.h"
#include "common/Error.h"

namespace torvik::app {

// The object pointer is cleared first, so messages sent during destruction go to DefWindowProc and
// OnDestroyed is never called on an object that is being destroyed.
Window::~Window() {
    if (hwnd_ != nullptr) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
}

bool Window::CreateCentred(const wchar_t* className, DWORD style, DWORD exStyle,
                           const std::wstring& title, int clientWidth, int clientHeight,
                           HWND parent) {
    // AdjustWindowRectEx turns the client size into the outer frame size for this style, with no
    // menu.
    RECT frame{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const POINT at = CentredOnScreen(width, height);
    return Create(className, style, exStyle, title, at.x, at.y, width, height, parent);
}

bool Window::Create(const wchar_t* className, DWORD style, DWORD exStyle, const std::wstring& title,
                    int x, int y, int width, int height, HWND parent) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    // Each class name is registered once per process; later windows of the same name share the
    // first registration's procedure, cursor, brush and icon.
    if (!::GetClassInfoExW(instance, className, &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = StaticWndProc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
        wc.lpszClassName = className;
        ::RegisterClassExW(&wc);
    }
    // this travels as the creation parameter and is read back at WM_NCCREATE.
    return ::CreateWindowExW(exStyle, className, title.c_str(), style, x, y, width, height, parent,
                             nullptr, instance, this) != nullptr;
}

namespace {
constexpr wchar_t kControlProperty[] = L"TorvikControl";
} // namespace

// The property is removed only while the control window still exists; after that, Of no longer
// finds this object.
Control::~Control() {
    if (hwnd_ != nullptr && ::IsWindow(hwnd_)) {
        ::RemovePropW(hwnd_, kControlProperty);
    }
}

void Control::Attach(HWND hwnd) {
    hwnd_ = hwnd;
    ::SetPropW(hwnd, kControlProperty, this);
}

Control* Control::Of(HWND hwnd) {
    return hwnd != nullptr ? static_cast<Control*>(::GetPropW(hwnd, kControlProperty)) : nullptr;
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND: {
        const auto control = reinterpret_cast<HWND>(lParam);
        const int code = HIWORD(wParam);
        Control* owner = Control::Of(control);
        // The control's object gets the command first; if it declines, or there is no control (a
        // menu or accelerator sends a null lParam), the window's OnCommand gets the id.
        if ((owner != nullptr && owner->OnCommand(code)) ||
            OnCommand(LOWORD(wParam), code, control)) {
            return 0;
        }
        break;
    }
    case WM_NOTIFY: {
        auto& header = *reinterpret_cast<NMHDR*>(lParam);
        if (Control* owner = Control::Of(header.hwndFrom)) {
            if (const auto result = owner->OnNotify(header)) {
                return *result;
            }
        }
        if (const auto result = OnNotify(header)) {
            return *result;
        }
        break;
    }
    case WM_DRAWITEM: {
        auto& item = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // For ODT_MENU, hwndItem holds a menu handle rather than a window, so no object is looked
        // up.
        Control* owner = item.CtlType != ODT_MENU ? Control::Of(item.hwndItem) : nullptr;
        if (owner != nullptr && owner->OnDrawItem(item)) {
            return TRUE;
        }
        break;
    }
    case WM_TIMER:
        if (OnTimer(wParam)) {
            return 0;
        }
        break;
    case WM_SIZE:
        // The client width and height come from the low and high words of lParam.
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
}

LRESULT CALLBACK Window::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find no object and go to DefWindowProc.
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<Window*>(create->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) {
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    try {
        // The handler still has its handle during WM_NCDESTROY; only afterwards is the object
        // unbound, and OnDestroyed then runs with Handle() already null.
        if (msg == WM_NCDESTROY) {
            const LRESULT result = self->HandleMessage(msg, wParam, lParam);
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->hwnd_ = nullptr;
            self->OnDestroyed();
            return result;
        }
        return self->HandleMessage(msg, wParam, lParam);
    } catch (...) {
        ReportError(CurrentExceptionText());
    }
    // A message whose handler threw still gets default processing.
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

namespace {

// The error box carries the crash dialog's caption, never the main window's
// title: a second copy looks for that title and must find the main window.
void ShowErrorBox(const std::wstring& text) {
    ::MessageBoxW(nullptr, text.c_str(), L"TorvikExcept", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

std::atomic<ErrorSink> errorSink{ShowErrorBox};

} // namespace

void ReportError(const std::wstring& text) {
    errorSink.load()(text);
}

ErrorSink SetErrorSink(ErrorSink sink) {
    // Passing nullptr restores the default box; the previous sink is returned so that a test can
    // put it back.
    return errorSink.exchange(sink != nullptr ? sink : ShowErrorBox);
}

} // namespace torvik::app
