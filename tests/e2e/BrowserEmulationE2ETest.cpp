// The embedded browser's emulation value at the start of updater.exe: the
// first start on a profile without it stores it, says that the program
// restarts and ends; the next start runs.
#include <gtest/gtest.h>

#include "UpdaterProcess.h"
#include "app/BrowserEmulationSetup.h"
#include "common/PathUtils.h"
#include "platform/win32/Win32Registry.h"
#include "support/BrowserEmulation.h"

namespace torvik::e2e {
namespace {

TEST(BrowserEmulationE2E, FirstStartStoresTheValueAndRestarts) {
    const std::wstring exe = UpdaterExe();
    ASSERT_FALSE(exe.empty()) << "TORVIK_UPDATER is not set";
    ASSERT_TRUE(UpdaterWindows().empty()) << "a copy is still running from an earlier test";
    ASSERT_TRUE(WriteSettings(exe, kNoAutoCheck));
    const auto kind = EmulationKindFor(app::InstalledInternetExplorerMajor());
    ASSERT_TRUE(kind.has_value()) << "this profile's Internet Explorer needs no setting";
    const std::wstring name = ExtractFileName(exe);
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kBrowserEmulationKey, name.c_str());

    {
        UpdaterProcess first(exe, L"", UpdaterProcess::BrowserSetting::AsItIs);
        // The plain dialog, captioned with the application title.
        const HWND box = WaitForBox(first.Id(), kTitle);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(BoxText(box), L"Program needs to restart to complete browser configuration");
        EXPECT_TRUE(UpdaterWindows().empty()) << "no main window before the restart";
        PressOk(box);
        EXPECT_EQ(first.WaitForExit(), 0u);
    }
    win32::Win32UserRegistry registry;
    EXPECT_EQ(registry.ReadDword(kBrowserEmulationKey, name), BrowserEmulationValue(*kind));

    UpdaterProcess second(exe, L"", UpdaterProcess::BrowserSetting::AsItIs);
    EXPECT_NE(second.WaitForWindow(), nullptr);
    EXPECT_EQ(second.Close(), 0u);
}

} // namespace
} // namespace torvik::e2e
