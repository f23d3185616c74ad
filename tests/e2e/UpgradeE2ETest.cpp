// The self-upgrade against torvik-service on 127.0.0.1:1245
// ("/local_url2"): the background check finds the higher build that
// tests/e2e/with-upgrade published (a copy of updater.exe itself), the
// "Live Update" window offers it, the download lands in the temporary folder
// with its marker, "Install" starts it with the installation folder and the
// program ends; the started build's wizard shows that folder, and the next
// start removes the download and its marker. With the service changing the
// bytes it serves (UpgradeE2ERefused), the download is refused and nothing
// runs; so is a build published without the publisher's signature
// (UpgradeE2EUnsigned: not even downloaded) or with a signature another key
// made or the publisher made of another file (UpgradeE2EForged).
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <memory>
#include <string>

#include "UpdaterProcess.h"
#include "WinTestSupport.h"
#include "app/InstallWizard.h"
#include "app/MainWindowIds.h"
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

// A UTF-8 file's text, after its byte-order mark.
std::wstring FileText(const std::wstring& path) {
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

constexpr wchar_t kWizardCaption[] = L"Installation Wizard";

// The installation wizard of the downloaded build, once it shows.
HWND WaitForWizard() {
    HWND wizard = nullptr;
    WaitUntil([&] {
        wizard = ::FindWindowW(nullptr, kWizardCaption);
        return wizard != nullptr && ::IsWindowVisible(wizard);
    });
    return wizard;
}

// Closes the wizard with "Exit" and waits for its process to end.
void ExitWizard(HWND wizard) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(wizard, &pid);
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    ClickButton(ControlById(wizard, app::kIdWizardExit));
    if (process != nullptr) {
        EXPECT_EQ(::WaitForSingleObject(process, kTimeoutMs), WAIT_OBJECT_0);
        ::CloseHandle(process);
    }
}

class UpgradeE2E : public ::testing::Test {
protected:
    const std::wstring exe = UpdaterExe();
    const std::wstring marker = FolderOf(exe) + L"updater.exe.delete_temp";
    const std::wstring installer = TempFolder() + L"updater_setup.exe";

    // The program started with the local service and no check of its own;
    // the background check opens "Live Update" about 5 s later.
    HWND StartAndWaitForOffer() {
        EXPECT_TRUE(WriteSettings(exe, kNoAutoCheckNoWarning));
        updater = std::make_unique<UpdaterProcess>(exe, L"/local_url2");
        EXPECT_TRUE(updater->Started());
        mainWindow = updater->WaitForWindow();
        if (mainWindow == nullptr) {
            return nullptr;
        }
        return WaitForTitled(updater->Id(), app::kUpgradeCaption, kTimeoutMs);
    }
    // "Download" is answered with a message that holds phrase; once it is
    // closed, nothing is kept, nothing ran and the program goes on.
    void ExpectDownloadRefused(const std::wstring& phrase, const std::wstring& shot) {
        ::DeleteFileW(installer.c_str());
        ::DeleteFileW(marker.c_str());
        const HWND upgrade = StartAndWaitForOffer();
        ASSERT_NE(upgrade, nullptr);
        ClickButton(ControlById(upgrade, app::kUpgradeDownload));
        const HWND box = WaitForBox(updater->Id(), L"", kTimeoutMs);
        ASSERT_NE(box, nullptr) << "the refusal is shown";
        EXPECT_NE(BoxText(box).find(phrase), std::wstring::npos) << BoxText(box);
        wintest::SaveWindowShot(box, shot + L"_message");
        // The window stays behind the message until it is answered; the
        // message moves aside for the picture.
        ::SetWindowPos(box, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        wintest::SaveWindowShot(upgrade, shot);
        PressOk(box);
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindow(box) == FALSE; }));
        EXPECT_FALSE(::IsWindowVisible(ControlById(upgrade, app::kUpgradeInstall)));
        EXPECT_FALSE(Exists(installer)) << "nothing is kept";
        EXPECT_FALSE(Exists(marker));
        ::Sleep(1000);
        EXPECT_EQ(::FindWindowW(nullptr, kWizardCaption), nullptr) << "nothing ran";
        EXPECT_EQ(updater->WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE))
            << "the program goes on";
    }

    void TearDown() override {
        if (updater && updater->WaitForExit(0) == STILL_ACTIVE) {
            updater->Close();
        }
    }

    std::unique_ptr<UpdaterProcess> updater;
    HWND mainWindow = nullptr;
};

TEST_F(UpgradeE2E, TheOfferedBuildIsDownloadedAndInstallHandsOverToIt) {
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
    EXPECT_EQ(FileText(marker), installer + L"\r\n") << "the marker names it";

    ClickButton(install);
    EXPECT_EQ(updater->WaitForExit(kTimeoutMs), 0u) << "the program ends after the hand-over";
    // The new build is a setup file: it shows its wizard with the folder it
    // read from its command line, which must be this installation's folder
    // exactly (a backslash before the closing quote once made it end in a
    // quote, which the wizard refuses).
    const HWND wizard = WaitForWizard();
    ASSERT_NE(wizard, nullptr) << "the downloaded build ran";
    EXPECT_EQ(TextOf(ControlById(wizard, app::kIdWizardFolder)), FolderOf(exe));
    wintest::SaveWindowShot(wizard, L"e2e_upgrade_handover");
    ExitWizard(wizard);
}

TEST_F(UpgradeE2E, TheNextStartDeletesTheInstallerAndItsMarker) {
    ASSERT_TRUE(Exists(installer)) << "left by the test before";
    ASSERT_TRUE(Exists(marker));
    ASSERT_TRUE(WriteSettings(exe, kNoAutoCheckNoWarning));
    updater = std::make_unique<UpdaterProcess>(exe, L"/local_url2");
    ASSERT_NE(updater->WaitForWindow(), nullptr);
    EXPECT_FALSE(Exists(installer));
    EXPECT_FALSE(Exists(marker));
}

using UpgradeE2ERefused = UpgradeE2E;

TEST_F(UpgradeE2ERefused, ATamperedDownloadIsRefusedAndNothingRuns) {
    ExpectDownloadRefused(L"checksum", L"e2e_upgrade_download");
}

TEST_F(UpgradeE2ERefused, CheckingAgainWhileTheWindowsMessageIsOpenKeepsTheWindow) {
    const HWND upgrade = StartAndWaitForOffer();
    ASSERT_NE(upgrade, nullptr);
    ClickButton(ControlById(upgrade, app::kUpgradeDownload));
    const HWND box = WaitForBox(updater->Id(), L"", kTimeoutMs);
    ASSERT_NE(box, nullptr) << "the refusal is shown";
    // "Check for Updates..." while the refusal's box runs below the window's
    // download handler: sent, so it has been handled when the call returns.
    DWORD_PTR result = 0;
    ASSERT_NE(::SendMessageTimeoutW(mainWindow, WM_COMMAND,
                                    MAKEWPARAM(app::kMenuCheckForUpdates, 0), 0, SMTO_NORMAL,
                                    kTimeoutMs, &result),
              0);
    EXPECT_TRUE(::IsWindow(upgrade)) << "the window under its own running code stays";
    EXPECT_TRUE(::IsWindow(box)) << "its message still waits for an answer";
    PressOk(box);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindow(box) == FALSE; }));
    EXPECT_TRUE(::IsWindow(upgrade));
    EXPECT_EQ(updater->WaitForExit(1000), static_cast<DWORD>(STILL_ACTIVE))
        << "the program goes on";
}

// The build is published without a signature (tests/e2e/with-upgrade).
using UpgradeE2EUnsigned = UpgradeE2E;

TEST_F(UpgradeE2EUnsigned, AnUnsignedBuildIsRefusedBeforeItIsDownloaded) {
    ExpectDownloadRefused(L"not signed by its publisher", L"e2e_upgrade_unsigned");
}

// The build is published with another key's signature of it, or with the
// publisher's signature of another file (tests/e2e/with-upgrade).
using UpgradeE2EForged = UpgradeE2E;

TEST_F(UpgradeE2EForged, ABuildWithoutThePublishersSignatureOfItIsRefusedAndNothingRuns) {
    ExpectDownloadRefused(L"signature is not the publisher's", L"e2e_upgrade_forged");
}

// The service holds every build back for 30 s (tests/e2e/with-upgrade).
using UpgradeE2ESlowDownload = UpgradeE2E;

TEST_F(UpgradeE2ESlowDownload, ClosingTheMainWindowEndsTheDownloadAndTheProgram) {
    const HWND upgrade = StartAndWaitForOffer();
    ASSERT_NE(upgrade, nullptr);
    ClickButton(ControlById(upgrade, app::kUpgradeDownload));
    ASSERT_TRUE(WaitUntil([&] {
        return ::IsWindowVisible(ControlById(upgrade, app::kUpgradeCancelDownload)) != FALSE;
    })) << "the download runs";
    ::PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(updater->WaitForExit(10000), 0u)
        << "the program ends with its windows, not when the download would end";
    // A new start is not turned away by a copy that lingers.
    updater = std::make_unique<UpdaterProcess>(exe, L"/local_url2");
    EXPECT_NE(updater->WaitForWindow(), nullptr);
}

} // namespace
} // namespace torvik::e2e
