/*
 * Entry point of the Windows program: it builds the platform services on the stack, wires them
 * into the folders, settings transfer and single-instance objects, and fills StartupSteps with
 * lambdas that RunStartup is handed along with them. The steps cover crash handling, COM and
 * common controls, removing an upgrade's temporary installer, installation parameters and their
 * check, and last the main window with its message loop. The lambdas capture locals of wWinMain by
 * reference, so those locals outlive every step. An exception that escapes startup clears error
 * routing, goes to the error box, and the process returns 1.
 */
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <memory>
#include <vector>

#include "app/BrowserEmulationSetup.h"
#include "app/CrashHandling.h"
#include "app/CrashSecrets.h"
#include "app/FadingPopup.h"
#include "app/InstallerRun.h"
#include "app/MainWindow.h"
#include "app/MessageLoop.h"
#include "common/DiagnosticLog.h"
#include "common/Error.h"
#include "inventory/ExeDetails.h"
#include "inventory/PopupMsg.h"
#include "inventory/ShellOperations.h"
#include "inventory/Startup.h"
#include "platform/win32/SystemLibraries.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32ShellLinks.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32VersionInfo.h"
#include "protocol/Multipart.h"
#include "support/TempInstaller.h"

using namespace torvik;

namespace {

std::vector<std::wstring> Arguments() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::wstring> args;
    // Starts at 1 so the program's own path is left out; each string is copied before LocalFree
    // releases the array.
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    ::LocalFree(argv);
    return args;
}

// GetMessageW returns 0 on WM_QUIT and -1 on failure, and both end the loop; after WM_QUIT, wParam
// holds the code given to PostQuitMessage.
int RunMessageLoop() {
    MSG msg{};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        app::DispatchWindowMessage(msg);
    }
    return static_cast<int>(msg.wParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    // Before anything loads a library by name: the installer and its elevated
    // child may run from Downloads or the temporary folder.
    win32::RestrictLibrarySearchToSystemFolder();
    win32::Win32FileSystem fs;
    win32::Win32ShellFolders shell;
    win32::Win32Processes processes;
    win32::Win32Dialogs dialogs(kAppTitle);
    win32::Win32Desktop desktop;
    win32::Win32NamedMutexes mutexes;
    win32::Win32Clock clock;
    const CommandLine args(Arguments());

    const AppFolders folders({fs, shell, processes, dialogs, args});
    // Null until the main window exists; the transfer's lambda captures it by reference, so it
    // yields the window's handle only after runMainWindow sets it.
    HWND mainWindow = nullptr;
    SettingsTransfer transfer(folders,
                              [&mainWindow] { return reinterpret_cast<WindowHandle>(mainWindow); });
    SingleInstance instance(desktop, mutexes, processes, args);

    StartupSteps steps;
    std::unique_ptr<app::CrashHandling> crashes;
    steps.installCrashHandling = [&crashes, &folders] {
        // The crash report walks the stack through dbghelp, which is
        // delay-loaded: loaded now, a failing process need not load it.
        static const win32::UniqueModule dbghelp(win32::LoadSystemLibrary(L"dbghelp.dll"));
        // The running executable's path; its version resource gives the version for the crash
        // setup and the first diagnostic line.
        wchar_t exe[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
        const std::wstring version = GetEXEversion(win32::Win32VersionInfo(), exe);
        // Each call makes its own shell links and OS version objects and opens the address through
        // ShellExecW with empty parameters and folder.
        const auto openAddress = [&folders](const std::wstring& address) {
            const win32::Win32ShellLinks links;
            const win32::Win32OsVersion os;
            ShellOperations(folders, links, os).ShellExecW(address, L"", L"");
        };
        crashes = std::make_unique<app::CrashHandling>(
            app::CrashHandling::Setup{version, app::RememberedSecrets, {}, openAddress, {}});
        // Routing is set before CatchFaults, so errors go to the crash handling from the moment
        // faults are caught.
        app::RouteErrorsTo(crashes.get());
        crashes->CatchFaults();
        NoteDiagnostic(L"Started, version " + version);
    };
    steps.initializeCom = [] {
        ::CoInitialize(nullptr);
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&controls);
    };
    // The two lambdas let DeleteTempInstaller reset a file's attributes to normal and read whether
    // Ctrl is held now; the marker path comes from the folders and the executable's file name.
    steps.removeUpgradeLeftovers = [&] {
        wchar_t exe[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
        ThreadSleeper sleeper;
        DeleteTempInstaller({fs, dialogs, sleeper,
                             [](const std::wstring& path) {
                                 return ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL) !=
                                        FALSE;
                             },
                             [] { return ::GetKeyState(VK_CONTROL) < 0; }},
                            TempInstallerMarkerPath(folders, FileNamePart(exe)));
    };
    // Written by setInstallationParameters and read by checkInstallation, so the check sees real
    // values only if the setter step ran first.
    InstallationParameters installation;
    steps.setInstallationParameters = [&](const std::wstring& defaultFolder,
                                          const std::wstring& exeName,
                                          const std::wstring& programName,
                                          const std::wstring& companyFolder) {
        installation =
            SetInstallationParameters(folders, defaultFolder, exeName, programName, companyFolder);
    };
    steps.checkInstallation = [&] { return app::CheckInstallation(folders, installation); };
    steps.runMainWindow = [&] {
        // The embedded pages' browser reads its mode only when it starts: a
        // changed value ends this run with a restart message.
        app::CheckBrowserEmulationAtStart(dialogs, processes);
        app::FadingPopups popups;
        Notifier notifier(folders, desktop, clock,
                          [&popups](const std::wstring& text) { popups.Show(text); });
        app::MainWindow window({desktop, fs, folders, notifier, dialogs, clock, args},
                               instance.Title());
        // Returns 1 without ever entering the message loop.
        if (!window.Create()) {
            // No message loop will show a crash dialog now: the error box.
            app::RouteErrorsTo(nullptr);
            app::ReportError(L"The main window could not be created.");
            return 1;
        }
        // Set before the window is shown, so once messages flow the transfer's callback gets this
        // handle.
        mainWindow = window.Handle();
        window.Show(showCommand);
        ::UpdateWindow(window.Handle());
        // The loop's exit code becomes the step's result.
        const int exitCode = RunMessageLoop();
        // From here no message loop shows a crash dialog: the error box.
        app::RouteErrorsTo(nullptr);
        return exitCode;
    };

    try {
        return RunStartup(folders, clock, transfer, instance, steps);
    } catch (...) {
        // Routing is cleared first so the report goes to the plain error box, then control falls
        // through to return 1.
        app::RouteErrorsTo(nullptr);
        app::ReportError(CurrentExceptionText());
    }
    return 1;
}
