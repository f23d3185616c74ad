// The Help menu's modal windows: feedback and about.
#include <windows.h>

#include <shlobj.h>

#include "app/AboutWindow.h"
#include "app/FeedbackWindow.h"
#include "app/MainWindow.h"
#include "common/DiagnosticLog.h"
#include "inventory/ExeDetails.h"
#include "inventory/FileDates.h"
#include "inventory/PeHeader.h"
#include "inventory/ShellOperations.h"
#include "inventory/Startup.h"
#include "platform/win32/Win32ShellLinks.h"
#include "platform/win32/Win32System.h"
#include "protocol/Multipart.h"
#include "service/Endpoints.h"
#include "service/IEHttpTransport.h"
#include "support/TempInstaller.h"

namespace torvik::app {
namespace {

// Full path of the process's own executable: a null module handle names the running program.
std::wstring RunningExecutable() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The Windows user name of the process; "Unknown" when it cannot be read.
std::wstring WindowsUserName() {
    // 257 is the size of the name buffer in characters, terminator included; size goes in as that
    // capacity and comes back changed by the call.
    wchar_t name[257] = {};
    DWORD size = 257;
    // On failure the literal "Unknown" becomes the returned string instead of the zeroed buffer.
    return ::GetUserNameW(name, &size) ? name : L"Unknown";
}

} // namespace

// Builds a feedback window around a request component of its own, pre-filled from the user and the
// running build, and shows it modally over the main window.
void MainWindow::ShowFeedbackWindow() {
    // A component of its own in non-blocking mode: the window keeps
    // handling messages while the post runs, so its indicator turns.
    TIEHttp http({internet_, inventory_->Ansi, &services_.dialogs, &services_.fs,
                  [this] { PumpMessages(); }});
    // The transport is declared after the component it wraps, so it is destroyed first.
    IEHttpTransport transport(http);
    const std::wstring exe = RunningExecutable();
    // The record carries the Windows user name, the executable's version and its file name; the
    // other four fields start empty.
    FeedbackWindow window(transport, PageBesideService(ServiceUrl(), L"upgrades/feedback.aspx"),
                          {L"", WindowsUserName(), L"", L"",
                           GetEXEversion(inventory_->Versions, exe), FileNamePart(exe)});
    // When the window cannot be created nothing is shown and no diagnostic is written.
    if (window.Create(Handle())) {
        NoteDiagnostic(L"Feedback window shown");
        window.ShowModal(Handle());
    }
}

// Replaces any earlier upgrade component with a new one wired to this window's services.
void MainWindow::CreateUpgrade() {
    const std::wstring exe = RunningExecutable();
    const AppFolders& folders = services_.folders;
    // The shell-execute callback keeps a reference to services_.folders, so services_ must outlive
    // upgrade_.
    upgrade_ = std::make_unique<TTorvikUpgrade>(TTorvikUpgrade::Services{
        services_.fs, folders, inventory_->Ansi, [this] { PumpMessages(); },
        [&folders](const std::wstring& file, const std::wstring& parameters,
                   const std::wstring& folder) {
            // Each launch builds its own shell-link and OS-version objects for the ShellOperations
            // it uses.
            const win32::Win32ShellLinks links;
            const win32::Win32OsVersion os;
            ShellOperations(folders, links, os).ShellExecW(file, parameters, folder);
        },
        [this] {
            // The new build takes over: this copy goes without delay.
            ::SendMessageW(Handle(), WM_CLOSE, 0, 0);
            ::PostQuitMessage(0);
        },
        GetEXEversion(inventory_->Versions, exe),
        TempInstallerMarkerPath(folders, FileNamePart(exe))});
    // The title is set after construction; Execute reads it when it builds a window.
    upgrade_->WindowTitle = kAppTitle;
}

// Gathers the About record (version, PE and file dates, user, admin flag, current year, settings
// path, site root) and shows the window modally; the links open addresses and folders through
// shell_.
void MainWindow::ShowAboutWindow() {
    const std::wstring exe = RunningExecutable();
    // Local time, so the year shown is the user's current year.
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    AboutWindow window(
        {L"updater", GetEXEversion(inventory_->Versions, exe), GetExePeDateTime(services_.fs, exe),
         FileModifiedDatetime(services_.fs, inventory_->Zone, exe), WindowsUserName(),
         ::IsUserAnAdmin() != FALSE, now.wYear, services_.folders.AppSettingsPath(), SiteRoot()},
        {[this](const std::wstring& address) { shell_.ShellExecW(address, L"", L""); },
         [this](const std::wstring& folder) { shell_.OpenFolder(folder); }});
    if (window.Create(Handle())) {
        NoteDiagnostic(L"About window shown");
        window.ShowModal(Handle());
    }
}

} // namespace torvik::app
