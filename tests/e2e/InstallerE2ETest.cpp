// The installer for real under Wine: a setup copy of updater.exe installs
// into a folder outside Program Files (silently and through the wizard),
// the next installer run proposes that folder, and the installed copy's
// uninstall entry removes it and its shortcuts but keeps the settings.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "UpdaterProcess.h"
#include "WinTestSupport.h"
#include "app/InstallWizard.h"
#include "common/PathUtils.h"
#include "common/Text.h"
#include "platform/win32/Win32IconResources.h"
#include "platform/win32/Win32ShellLinks.h"
#include "support/ChangeIcon.h"

namespace torvik::e2e {
namespace {

// Title shared by the wizard window and its message boxes: WaitForWizard matches top-level windows
// on it exactly, and the tests pass it to WaitForBox to pick out the wizard's questions.
constexpr const wchar_t* kWizard = L"Installation Wizard";

// GetTempPathW returns the temp path with a trailing backslash, so the name is appended directly;
// TempFolder(L"Torvik Setup Test") is a folder right inside temp.
std::wstring TempFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name;
}

std::wstring LocalAppData() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::wstring SpecialFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Any attributes count, so this holds for folders as well as files; the tests use it for the
// target and menu folders, the installed copy and the blocked file alike.
bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// done is checked before each sleep and the timeout only after a failed check. With 5000 ms, done
// is tried at 0, 100, ..., 5000 and once more at 5100 before false is returned: 52 tries and about
// 5.1 s of sleep.
template <typename Done> bool WaitFor(Done done, DWORD timeoutMs) {
    for (DWORD waited = 0; !done(); waited += 100) {
        if (waited > timeoutMs) {
            return false;
        }
        ::Sleep(100);
    }
    return true;
}

// Several top-level windows can carry the wizard's title, so each one is walked and only a visible
// one owned by this process counts; found is set inside the predicate and stays nullptr if none
// shows within about 30 s.
HWND WaitForWizard(DWORD pid) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND hwnd = ::FindWindowW(nullptr, kWizard); hwnd != nullptr;
                 hwnd = ::FindWindowExW(nullptr, hwnd, nullptr, kWizard)) {
                DWORD owner = 0;
                ::GetWindowThreadProcessId(hwnd, &owner);
                if (owner == pid && ::IsWindowVisible(hwnd)) {
                    found = hwnd;
                    return true;
                }
            }
            return false;
        },
        30000);
    return found;
}

// A missing control (GetDlgItem returns null) counts as hidden, so an id absent from the current
// page reads as false.
bool ControlVisible(HWND wizard, int id) {
    const HWND control = ::GetDlgItem(wizard, id);
    return control != nullptr && ::IsWindowVisible(control);
}

// Each test starts from a fresh setup copy, with no target folder, no recorded installation path
// and no shortcuts; TearDown repeats the same cleanup so nothing carries over to the next test.
class InstallerE2E : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring exe = UpdaterExe();
        ASSERT_FALSE(exe.empty()) << "TORVIK_UPDATER is not set";
        ASSERT_TRUE(UpdaterWindows().empty()) << "a copy is still running from an earlier test";
        // The error_code overloads keep remove_all and create_directories from throwing when a
        // folder is already gone or cannot be made.
        std::error_code ignored;
        std::filesystem::remove_all(setupFolder, ignored);
        std::filesystem::remove_all(TempFolder(L"Torvik Install Target"), ignored);
        std::filesystem::create_directories(setupFolder, ignored);
        // FALSE lets CopyFileW overwrite; the tests then run updater_setup.exe, never the exe that
        // UpdaterExe names.
        ASSERT_TRUE(::CopyFileW(exe.c_str(), setup.c_str(), FALSE));
        ::DeleteFileW(installIni.c_str());
        RemoveShortcuts();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(setupFolder, ignored);
        std::filesystem::remove_all(TempFolder(L"Torvik Install Target"), ignored);
        ::DeleteFileW(installIni.c_str());
        RemoveShortcuts();
    }
    // RemoveDirectoryW removes only empty folders, so the links are deleted first; the menu folder
    // stays if it holds anything else.
    void RemoveShortcuts() {
        for (const auto& link : {desktopLink, menuLink, uninstallLink}) {
            ::DeleteFileW(link.c_str());
        }
        ::RemoveDirectoryW(menu.c_str());
    }
    std::wstring LinkTarget(const std::wstring& link) const { return links.Read(link).path; }
    // Whether a copy's first icon group holds the main icon's images at
    // index 0 and 1, while the setup file keeps its own look.
    ::testing::AssertionResult ShowsTheMainIcon(const std::wstring& copy) const {
        // For images 0 and 1, the copy's setup-group image must begin with the setup file's
        // main-group image, and the setup file's own setup-group image must differ from the
        // copy's.
        const win32::Win32IconResources icons;
        for (const int index : {0, 1}) {
            const auto main = icons.IconImage(setup, kMainIconGroup, index);
            const auto shown = icons.IconImage(copy, kSetupIconGroup, index);
            // A missing image on either side fails; substr takes only the main image's length, so
            // the copy's image may be longer but must start with those bytes.
            if (!main || !shown || shown->substr(0, main->size()) != *main) {
                return ::testing::AssertionFailure()
                       << "image " << index << " is not the main icon's";
            }
            if (icons.IconImage(setup, kSetupIconGroup, index) == shown) {
                return ::testing::AssertionFailure() << "the setup file changed";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Members are initialised in declaration order: setup, installed, menuLink and uninstallLink
    // read earlier members, so those must stay declared first.
    const std::wstring setupFolder = TempFolder(L"Torvik Setup Test");
    const std::wstring setup = setupFolder + L"\\updater_setup.exe";
    // Odd characters that are allowed in folder names.
    const std::wstring target = TempFolder(L"Torvik Install Target\\Tools & X (1)\\");
    // target ends in a backslash, so the file name is appended directly; the command lines strip
    // that backslash before quoting.
    const std::wstring installed = target + L"updater.exe";
    const std::wstring installIni = LocalAppData() + L"\\Torvik Software\\updater.exe.install.ini";
    const std::wstring desktopLink =
        SpecialFolder(CSIDL_DESKTOPDIRECTORY) + L"\\Torvik Updater.lnk";
    const std::wstring menu = SpecialFolder(CSIDL_STARTMENU) + L"\\Programs\\Torvik Software";
    const std::wstring menuLink = menu + L"\\Torvik Updater.lnk";
    const std::wstring uninstallLink = menu + L"\\Uninstall Torvik Updater.lnk";
    win32::Win32ShellLinks links;
};

TEST_F(InstallerE2E, SilentInstallationAsksForTheMissingFolderAndRecordsIt) {
    // The quoted path ends in a letter rather than a backslash right before the closing quote.
    UpdaterProcess run(setup, L"/ForceInstall /AutoStart /AutoExit /InstallationPath=\"" +
                                  RemoveTrailingBackslash(target) + L"\" /LocalProfile=0");
    const HWND box = WaitForBox(run.Id(), kWizard);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxText(box),
              L"Destination location does not exist.\r\nCreate directory " + target + L"?");
    PressYes(box);
    // The silent run is expected to exit with 10, not 0, after the directory question is answered
    // Yes.
    EXPECT_EQ(run.WaitForExit(), 10u);
    EXPECT_TRUE(Exists(installed));
    EXPECT_TRUE(Exists(installed + L".roaming"));
    EXPECT_FALSE(Exists(installed + L".part"));
    std::ifstream ini(std::filesystem::path(installIni), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(ini)), {});
    // The wide target is narrowed one char per wchar_t, so the expected bytes match only while the
    // temp path is ASCII; the recorded path keeps its trailing backslash and ends in CRLF after
    // the byte-order mark.
    EXPECT_EQ(text, "\xEF\xBB\xBF[installation_path]\r\n" +
                        std::string(target.begin(), target.end()) + "\r\n");
    // The silent child leaves the shortcuts to its parent.
    EXPECT_FALSE(Exists(desktopLink));
    EXPECT_FALSE(Exists(menuLink));
}

TEST_F(InstallerE2E, WizardInstallsNextRunProposesTheFolderUninstallKeepsSettings) {
    ::CreateDirectoryW(TempFolder(L"Torvik Install Target").c_str(), nullptr);
    ::CreateDirectoryW(target.c_str(), nullptr);
    {
        // The target already exists here, so Install raises no create-directory question and goes
        // straight to copying.
        UpdaterProcess run(setup,
                           L"/InstallationPath=\"" + RemoveTrailingBackslash(target) + L"\"");
        const HWND wizard = WaitForWizard(run.Id());
        ASSERT_NE(wizard, nullptr);
        wintest::SaveWindowShot(wizard, L"install_wizard_welcome");
        ClickButton(::GetDlgItem(wizard, app::kIdWizardInstall));
        // The Launch button becomes visible only on the completed page; the test waits up to about
        // 20 s for it.
        ASSERT_TRUE(WaitFor([&] { return ControlVisible(wizard, app::kIdWizardLaunch); }, 20000));
        EXPECT_NE(
            TextOf(::GetDlgItem(wizard, app::kIdWizardCompleted)).find(L"Installation completed."),
            std::wstring::npos);
        wintest::SaveWindowShot(wizard, L"install_wizard_completed");
        ClickButton(::GetDlgItem(wizard, app::kIdWizardExit));
        EXPECT_EQ(run.WaitForExit(), 0u);
    }
    ASSERT_TRUE(Exists(installed));
    EXPECT_TRUE(ShowsTheMainIcon(installed));
    EXPECT_TRUE(SameTextAscii(LinkTarget(desktopLink), installed)) << LinkTarget(desktopLink);
    EXPECT_TRUE(SameTextAscii(LinkTarget(menuLink), installed));
    EXPECT_TRUE(SameTextAscii(LinkTarget(uninstallLink), installed));
    EXPECT_EQ(links.Read(uninstallLink).arguments, L"uninstall");
    // Unlike the silent install, the wizard install leaves no .roaming file beside the copy.
    EXPECT_FALSE(Exists(installed + L".roaming"));

    {
        // Run without parameters, the folder box must still show target, which can come only from
        // the installation recorded by the first run.
        UpdaterProcess again(setup, L"");
        const HWND wizard = WaitForWizard(again.Id());
        ASSERT_NE(wizard, nullptr);
        EXPECT_EQ(TextOf(::GetDlgItem(wizard, app::kIdWizardFolder)), target);
        ClickButton(::GetDlgItem(wizard, app::kIdWizardExit));
        EXPECT_EQ(again.WaitForExit(), 0u);
    }

    // The user's settings beside the portable copy.
    ASSERT_TRUE(WriteSettings(installed, kNoAutoCheck));
    {
        // The installed copy is run with the same "uninstall" argument that the uninstall shortcut
        // carries.
        UpdaterProcess uninstall(installed, L"uninstall");
        const HWND wizard = WaitForWizard(uninstall.Id());
        ASSERT_NE(wizard, nullptr);
        EXPECT_EQ(TextOf(::GetDlgItem(wizard, app::kIdWizardUninstallFolder)), target);
        wintest::SaveWindowShot(wizard, L"install_wizard_uninstall");
        ClickButton(::GetDlgItem(wizard, app::kIdWizardUninstall));
        const HWND box = WaitForBox(uninstall.Id(), kWizard);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(BoxText(box), L"Are you sure you want to uninstall Torvik Updater?");
        PressYes(box);
        EXPECT_EQ(uninstall.WaitForExit(), 0u);
    }
    // The executable itself goes only on Windows: Wine's cmd does not wait
    // with "choice", so its deletion runs while the copy still runs.
    EXPECT_FALSE(Exists(desktopLink));
    EXPECT_FALSE(Exists(menuLink));
    EXPECT_FALSE(Exists(menu));
    // The uninstaller removes the shortcuts and the menu folder, but updater.ini and the recorded
    // install.ini must survive it.
    EXPECT_TRUE(Exists(target + L"updater.ini")) << "the settings stay";
    EXPECT_TRUE(Exists(installIni));
}

TEST_F(InstallerE2E, EnterInTheFolderBoxInstallsAndTheUninstallLinkShowsTheParametersFolder) {
    UpdaterProcess run(setup, L"/InstallationPath=\"" + RemoveTrailingBackslash(target) + L"\"");
    const HWND wizard = WaitForWizard(run.Id());
    ASSERT_NE(wizard, nullptr);
    // Enter as the keyboard sends it to the focused folder box.
    const HWND folder = ::GetDlgItem(wizard, app::kIdWizardFolder);
    ::PostMessageW(folder, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::PostMessageW(folder, WM_CHAR, L'\r', 0x001C0001);
    ::PostMessageW(folder, WM_KEYUP, VK_RETURN, 0xC01C0001);
    // The keystrokes above carry repeat count 1 and Enter's scan code 0x1C; the key-up value also
    // sets the previous-state and transition bits, as a real release does.
    const HWND box = WaitForBox(run.Id(), kWizard);
    ASSERT_NE(box, nullptr) << "Enter pressed \"Install >>\"";
    EXPECT_EQ(BoxText(box),
              L"Destination location does not exist.\r\nCreate directory " + target + L"?");
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    // Posting IDNO answers No; the wait ends once the box is destroyed, after which the folder
    // must still be missing.
    EXPECT_TRUE(WaitFor([&] { return ::IsWindow(box) == FALSE; }, 5000));
    EXPECT_FALSE(Exists(target));
    EXPECT_EQ(TextOf(folder), RemoveTrailingBackslash(target)) << "Enter went no further";

    // The welcome page's "Uninstall" link: the folder of the parameters (the
    // installation just tried moved them to the typed folder), not the text
    // the folder box holds now.
    ::SendMessageW(folder, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\Elsewhere"));
    // The link and the other clicks are posted as a button press and release at client point
    // (3,3), inside the label.
    const HWND link = ::GetDlgItem(wizard, app::kIdWizardUninstallLink);
    ::PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ASSERT_TRUE(WaitFor([&] { return ControlVisible(wizard, app::kIdWizardUninstall); }, 5000));
    // The uninstall page must show the folder from the parameters (target, with its backslash),
    // not C:\Elsewhere now in the box.
    EXPECT_EQ(TextOf(::GetDlgItem(wizard, app::kIdWizardUninstallFolder)), target);
    wintest::SaveWindowShot(wizard, L"install_wizard_uninstall_link");
    ClickButton(::GetDlgItem(wizard, app::kIdWizardExit));
    EXPECT_EQ(run.WaitForExit(), 0u);
}

TEST_F(InstallerE2E, FolderThatCannotBeMadeShowsTheErrorPageAndNoShortcut) {
    // A file where the folder should go.
    ::CreateDirectoryW(TempFolder(L"Torvik Install Target").c_str(), nullptr);
    // blocked is an existing file, so making a folder of that name fails after the Yes; it has no
    // trailing backslash, so it is passed as it stands.
    const std::wstring blocked = TempFolder(L"Torvik Install Target\\blocked");
    std::ofstream(std::filesystem::path(blocked)) << "x";
    UpdaterProcess run(setup, L"/InstallationPath=\"" + blocked + L"\"");
    const HWND wizard = WaitForWizard(run.Id());
    ASSERT_NE(wizard, nullptr);
    ClickButton(::GetDlgItem(wizard, app::kIdWizardInstall));
    const HWND box = WaitForBox(run.Id(), kWizard);
    ASSERT_NE(box, nullptr);
    PressYes(box);
    // The Try again button shows only on the error page; the test waits up to about 20 s for it.
    ASSERT_TRUE(WaitFor([&] { return ControlVisible(wizard, app::kIdWizardTryAgain); }, 20000));
    EXPECT_EQ(TextOf(::GetDlgItem(wizard, app::kIdWizardErrorMessage)),
              L"Could not create destination path");
    wintest::SaveWindowShot(wizard, L"install_wizard_error");
    EXPECT_FALSE(Exists(desktopLink));
    EXPECT_FALSE(Exists(menuLink));
    // A failed installation must leave no shortcuts and no recorded path.
    EXPECT_FALSE(Exists(installIni));
    ClickButton(::GetDlgItem(wizard, app::kIdWizardExit));
    EXPECT_EQ(run.WaitForExit(), 0u);
}

TEST_F(InstallerE2E, RefusesWhileTheProgramRuns) {
    const std::wstring exe = UpdaterExe();
    // Settings are written before the running copy starts, so it comes up with them.
    ASSERT_TRUE(WriteSettings(exe, kNoAutoCheck));
    UpdaterProcess running(exe, L"");
    ASSERT_NE(running.WaitForWindow(), nullptr);
    UpdaterProcess run(setup, L"/InstallationPath=\"" + RemoveTrailingBackslash(target) + L"\"");
    const HWND wizard = WaitForWizard(run.Id());
    ASSERT_NE(wizard, nullptr);
    ClickButton(::GetDlgItem(wizard, app::kIdWizardInstall));
    // This refusal box is looked up with an empty title, unlike the wizard's own questions.
    const HWND box = WaitForBox(run.Id(), L"");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxText(box),
              L"The program is already running. Please close all instanses before installing");
    PressOk(box);
    // The refusal comes before any folder is made.
    EXPECT_FALSE(Exists(target));
    ClickButton(::GetDlgItem(wizard, app::kIdWizardExit));
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_EQ(running.Close(), 0u);
}

TEST_F(InstallerE2E, ManualInstallationOffersAnIconedPortableCopyUntilTheWizardCloses) {
    // The manual page places its portable copy in this folder; it is cleared first so the one-item
    // check below sees only this run's copy.
    const std::wstring portable = LocalAppData() + L"\\Temp\\TorvikSoftware\\TorvikSoftware";
    const std::wstring copy = portable + L"\\updater.exe";
    std::error_code ignored;
    std::filesystem::remove_all(portable, ignored);
    UpdaterProcess run(setup, L"");
    const HWND wizard = WaitForWizard(run.Id());
    ASSERT_NE(wizard, nullptr);
    // The link as the mouse clicks it.
    const HWND link = ::GetDlgItem(wizard, app::kIdWizardManual);
    ::PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    const HWND files = ::GetDlgItem(wizard, app::kIdWizardFolderView);
    // The folder view listing exactly one item marks the portable copy as written.
    ASSERT_TRUE(WaitFor([&] { return ::SendMessageW(files, LVM_GETITEMCOUNT, 0, 0) == 1; }, 20000));
    EXPECT_TRUE(ControlVisible(wizard, app::kIdWizardManualBack));
    EXPECT_FALSE(ControlVisible(wizard, app::kIdWizardManual));
    EXPECT_FALSE(ControlVisible(wizard, app::kIdWizardInstall));
    EXPECT_FALSE(ControlVisible(wizard, app::kIdWizardPleaseWait));
    EXPECT_EQ(TextOf(::GetDlgItem(wizard, app::kIdWizardTitle)), L"Portable installation");
    wintest::SaveWindowShot(wizard, L"install_wizard_manual");

    // The icon is checked while the wizard is still open, because the folder must be gone once the
    // wizard exits.
    EXPECT_TRUE(ShowsTheMainIcon(copy));

    ClickButton(::GetDlgItem(wizard, app::kIdWizardManualBack));
    EXPECT_TRUE(WaitFor([&] { return ControlVisible(wizard, app::kIdWizardInstall); }, 5000));
    EXPECT_TRUE(ControlVisible(wizard, app::kIdWizardManual));
    EXPECT_EQ(TextOf(::GetDlgItem(wizard, app::kIdWizardTitle)), L"Installation");
    ClickButton(::GetDlgItem(wizard, app::kIdWizardExit));
    EXPECT_EQ(run.WaitForExit(), 0u);
    // Closing the wizard removes the portable copy's folder.
    EXPECT_FALSE(Exists(portable));
}

} // namespace
} // namespace torvik::e2e
