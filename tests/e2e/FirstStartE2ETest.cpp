// The first start on a computer: no settings and no stored place.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "UpdaterProcess.h"
#include "WinTestSupport.h"
#include "app/MainWindowIds.h"

namespace torvik::e2e {
namespace {

constexpr int kDesignedClientWidth = 992, kDesignedClientHeight = 754;

// The window has the client area it was designed with (as high as the
// screen lets it be), and the filter box has the keyboard, so typing
// filters the list at once.
TEST(FirstStartE2E, TheWindowHasItsDesignedSizeAndTheFilterBoxTheKeyboard) {
    const std::wstring exe = UpdaterExe();
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
    for (const wchar_t* name : {L"updater.ini", L"updater.Session.ini"}) {
        ::DeleteFileW((folder + name).c_str());
    }
    UpdaterProcess updater(exe, L"");
    const HWND window = updater.WaitForWindow();
    ASSERT_NE(window, nullptr);
    const HWND filter = ControlById(window, app::kIdFilter);
    ASSERT_NE(filter, nullptr);
    HWND focus = nullptr;
    for (int i = 0; i < 100; ++i) {
        focus = FocusedControl(window);
        if (focus == filter || ::IsChild(filter, focus)) {
            break;
        }
        ::Sleep(100);
    }
    EXPECT_TRUE(focus == filter || ::IsChild(filter, focus)) << "the focus is elsewhere";

    RECT client{}, outer{}, area{};
    ::GetClientRect(window, &client);
    ::GetWindowRect(window, &outer);
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    // The designed size is at 96 dots per inch; a screen with more scales it.
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    const int width = ::MulDiv(kDesignedClientWidth, dpi, 96);
    const int height = ::MulDiv(kDesignedClientHeight, dpi, 96);
    EXPECT_EQ(client.right, width) << dpi << " dpi";
    if (client.bottom != height) {
        // A screen too low for the design: the window fills its height.
        EXPECT_LT(client.bottom, height);
        EXPECT_EQ(outer.bottom - outer.top, area.bottom - area.top) << client.bottom;
    }
    // Within the work area, in its middle.
    EXPECT_GE(outer.left, area.left);
    EXPECT_LE(outer.right, area.right);
    EXPECT_GE(outer.top, area.top);
    EXPECT_LE(outer.bottom, area.bottom);
    EXPECT_LE(std::abs((outer.left - area.left) - (area.right - outer.right)), 1);
    wintest::SaveWindowShot(window, L"e2e_first_start");
    EXPECT_EQ(updater.Close(), 0u);
}

} // namespace
} // namespace torvik::e2e
