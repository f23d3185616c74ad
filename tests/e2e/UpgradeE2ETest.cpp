// The self-upgrade against torvik-service on 127.0.0.1:1245
// ("/local_url2"): the background check finds the higher build that
// tests/e2e/with-upgrade published, the "Live Update" window offers it, the
// download lands in the temporary folder with its marker, "Install" starts
// it with the installation folder and the program ends; the next start
// removes both. With the service changing the bytes it serves
// (UpgradeE2ERefused), the download is refused and nothing runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <memory>
#include <string>

#include "UpdaterProcess.h"
#include "WinTestSupport.h"
#include "app/UpgradeWindow.h"

namespace torvik::e2e {
namespace {

constexpr DWORD kTimeoutMs = 30000;

std::wstring FolderOf(const std::wstring& path) {
    return path.substr(0, path.rfind(L'\\') + 1);
}

// Where the program keeps what it downloads (InTemp).
std::wstring TempFolder() {
    wchar_t local[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local);
    return std::wstring(local) + L"\\Temp\\TorvikSoftware\\";
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A UTF-8 (with byte-order mark) or UTF-16 file's text.
std::wstring FileText(const std::wstring& path, bool utf16) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return L"(missing)";
    }
    std::string bytes(65536, '\0');
    DWORD read = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(file);
    bytes.resize(read);
    if (utf16) {
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    }
    if (bytes.rfind("\xEF\xBB\xBF", 0) != 0) {
        return L"(no byte-order mark)";
    }
    std::wstring text(bytes.size(), L'\0');
    text.resize(::MultiByteToWideChar(CP_UTF8, 0, bytes.data() + 3,
                                      static_cast<int>(bytes.size() - 3), text.data(),
                                      static_cast<int>(text.size())));
    return text;
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = kTimeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
        if (done()) {
            return true;
        }
        ::Sleep(100);
    }
    return done();
}

class UpgradeE2E : public ::testing::Test {
protected:
    const std::wstring exe = UpdaterExe();
    const std::wstring marker = FolderOf(exe) + L"updater.exe.delete_temp";
    const std::wstring installer = TempFolder() + L"updater_setup.exe";
    const std::wstring record = installer + L".args";

    // The program started with the local service and no check of its own;
    // the background check opens "Live Update" about 5 s later.
    HWND StartAndWaitForOffer() {
        EXPECT_TRUE(WriteSettings(exe, kNoAutoCheckNoWarning));
        updater = std::make_unique<UpdaterProcess>(exe, L"/local_url2");
        EXPECT_TRUE(updater->Started());
        if (updater->WaitForWindow() == nullptr) {
            return nullptr;
        }
        return WaitForTitled(updater->Id(), app::kUpgradeCaption, kTimeoutMs);
    }
    void TearDown() override {
        if (updater && updater->WaitForExit(0) == STILL_ACTIVE) {
            updater->Close();
        }
    }

    std::unique_ptr<UpdaterProcess> updater;
};

TEST_F(UpgradeE2E, TheOfferedBuildIsDownloadedAndInstallHandsOverToIt) {
    ::DeleteFileW(record.c_str());
    const HWND upgrade = StartAndWaitForOffer();
    ASSERT_NE(upgrade, nullptr) << "the background check opens the window";
    const HWND status = ControlById(upgrade, app::kUpgradeStatus);
    EXPECT_EQ(TextOf(status), L"New version available");
    const HWND download = ControlById(upgrade, app::kUpgradeDownload);
    ASSERT_TRUE(::IsWindowVisible(download));
    wintest::SaveWindowShot(upgrade, L"e2e_upgrade_status");

    ClickButton(download);
    const HWND install = ControlById(upgrade, app::kUpgradeInstall);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(install) != FALSE; }))
        << "the install page with its button";
    EXPECT_EQ(TextOf(ControlById(upgrade, app::kUpgradeDownloadProgress)),
              L"Update downloaded, click install to continue.");
    wintest::SaveWindowShot(upgrade, L"e2e_upgrade_install");
    EXPECT_TRUE(Exists(installer)) << "the download lands in the temporary folder";
    EXPECT_EQ(FileText(marker, false), installer + L"\r\n") << "the marker names it";

    ClickButton(install);
    EXPECT_EQ(updater->WaitForExit(kTimeoutMs), 0u) << "the program ends after the hand-over";
    ASSERT_TRUE(WaitUntil([&] { return Exists(record); })) << "the downloaded build ran";
    ::Sleep(200); // the record is written in one go; let it be closed
    EXPECT_EQ(FileText(record, true), L"/InstallationPath=\"" + FolderOf(exe) + L"\"");
}

TEST_F(UpgradeE2E, TheNextStartDeletesTheInstallerAndItsMarker) {
    ASSERT_TRUE(Exists(installer)) << "left by the test before";
    ASSERT_TRUE(Exists(marker));
    ASSERT_TRUE(WriteSettings(exe, kNoAutoCheckNoWarning));
    updater = std::make_unique<UpdaterProcess>(exe, L"/local_url2");
    ASSERT_NE(updater->WaitForWindow(), nullptr);
    EXPECT_FALSE(Exists(installer));
    EXPECT_FALSE(Exists(marker));
    ::DeleteFileW(record.c_str());
}

using UpgradeE2ERefused = UpgradeE2E;

TEST_F(UpgradeE2ERefused, ATamperedDownloadIsRefusedAndNothingRuns) {
    ::DeleteFileW(installer.c_str());
    ::DeleteFileW(marker.c_str());
    ::DeleteFileW(record.c_str());
    const HWND upgrade = StartAndWaitForOffer();
    ASSERT_NE(upgrade, nullptr);
    ClickButton(ControlById(upgrade, app::kUpgradeDownload));
    const HWND box = WaitForBox(updater->Id(), L"", kTimeoutMs);
    ASSERT_NE(box, nullptr) << "the refusal is shown";
    EXPECT_NE(BoxText(box).find(L"checksum"), std::wstring::npos) << BoxText(box);
    // The download page stays behind the message until it is answered; the
    // message moves aside for the picture.
    ::SetWindowPos(box, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    wintest::SaveWindowShot(upgrade, L"e2e_upgrade_download");
    PressOk(box);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindow(box) == FALSE; }));
    EXPECT_FALSE(::IsWindowVisible(ControlById(upgrade, app::kUpgradeInstall)));
    EXPECT_FALSE(Exists(installer)) << "nothing is kept";
    EXPECT_FALSE(Exists(marker));
    ::Sleep(1000);
    EXPECT_FALSE(Exists(record)) << "nothing ran";
    EXPECT_EQ(updater->WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE)) << "the program goes on";
}

} // namespace
} // namespace torvik::e2e
