/*
 * Connects a top-level window to its stored placement and to the screens' work areas. The
 * constructor wraps the given services as ProjectServices for the TTorvikProject it owns, adding
 * an error box owned by the window, Sleep, and a clock rounded down to whole units. Placement
 * reads the outer rectangle and the maximized state; Place applies a stored placement and moves it
 * onto a monitor when needed. The free functions return the primary and per-monitor work areas and
 * centre a window of a designed client size.
 */
#include "app/WindowSettings.h"

#include <cmath>

namespace torvik::app {
namespace {

// Returning TRUE keeps the enumeration going; a monitor whose information cannot be read is
// skipped.
BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcWork;
        reinterpret_cast<std::vector<ScreenRect>*>(areas)->push_back(
            {r.left, r.top, r.right, r.bottom});
    }
    return TRUE;
}

} // namespace

WindowSettings::WindowSettings(HWND window, WindowControls& controls,
                               WindowSettingsServices services, const std::wstring& settingsFolder,
                               const std::wstring& exeName,
                               std::vector<std::wstring> propertiesList)
    : window_(window), controls_(controls) {
    // The clock's value is passed through std::floor, which drops any fractional part.
    ProjectServices project{
        services.fs,
        services.zone,
        [&ansi = services.ansi](const std::string& bytes) { return ansi.ToText(bytes); },
        [&dialogs = services.dialogs](const std::wstring& text) { dialogs.ShowMessage(text); },
        [window](const std::wstring& text) {
            // Not the main window's title: a second copy looks for that.
            ::MessageBoxW(window, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
        },
        [](unsigned milliseconds) { ::Sleep(milliseconds); },
        [&clock = services.clock] { return std::floor(clock.Now()); }};
    project_ = std::make_unique<TTorvikProject>(*this, std::move(project), settingsFolder, exeName,
                                                std::move(propertiesList));
}

FormPlacement WindowSettings::Placement() const {
    RECT r{};
    ::GetWindowRect(window_, &r);
    // GetWindowRect gives the outer rectangle in screen coordinates, the maximized one while the
    // window is zoomed.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top, ::IsZoomed(window_) != FALSE};
}

void WindowSettings::Place(const FormPlacement& p) {
    // The size is set first and then the window is maximized, so that the stored size becomes the
    // restored size.
    if (p.maximized) {
        // The restored size is the work area, as the window had no place
        // of its own.
        ::SetWindowPos(window_, nullptr, 0, 0, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE);
        ::ShowWindow(window_, SW_SHOWMAXIMIZED);
        return;
    }
    RECT now{};
    ::GetWindowRect(window_, &now);
    // A width or height of 0 or less keeps the current size; for example, p at 100,50 with size 0
    // and a current size of 800x600 gives 100,50 to 900,650.
    const bool keepSize = p.width <= 0 || p.height <= 0;
    ScreenRect place{p.left, p.top, p.left + (keepSize ? now.right - now.left : p.width),
                     p.top + (keepSize ? now.bottom - now.top : p.height)};
    // A place stored on a monitor that is gone would open the window where
    // nobody sees it.
    if (const auto moved = MovedOntoAScreen(place, MonitorWorkAreas())) {
        // When MovedOntoAScreen returns a place, that place replaces the stored one; otherwise the
        // stored place is used as it is.
        place = *moved;
    }
    ::SetWindowPos(window_, nullptr, place.left, place.top, place.Width(), place.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

WorkArea WindowSettings::PrimaryWorkArea() const {
    const ScreenRect area = PrimaryWorkAreaRect();
    return {area.Width(), area.Height()};
}

ScreenRect PrimaryWorkAreaRect() {
    RECT r{};
    // If the work area cannot be read, the full primary screen size is used, starting at 0,0.
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) {
        return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    return {r.left, r.top, r.right, r.bottom};
}

std::vector<ScreenRect> MonitorWorkAreas() {
    std::vector<ScreenRect> areas;
    ::EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

// The client size is widened to the outer size for this style and menu, and that frame is centred
// in the primary work area.
ScreenRect DesignedWindowPlace(int clientWidth, int clientHeight, DWORD style, DWORD exStyle,
                               bool hasMenu) {
    RECT outer{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&outer, style, hasMenu ? TRUE : FALSE, exStyle);
    return CentredInWorkArea(outer.right - outer.left, outer.bottom - outer.top,
                             PrimaryWorkAreaRect());
}

} // namespace torvik::app
