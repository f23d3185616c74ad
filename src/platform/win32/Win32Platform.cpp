/*
 * Implements the process, dialog, desktop, named mutex, clock and shell folder interfaces on the
 * Win32 API. ToHwnd turns the opaque WindowHandle into an HWND by a plain cast. Most methods are
 * one system call with its result mapped to a bool or a string. The exceptions are
 * ForceForegroundWindow, which works around the system's foreground lock, and the elevated runs
 * through ShellExecuteExW. Only Win32Dialogs keeps state.
 */
#include "platform/win32/Win32Platform.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <vector>

#include "common/DateText.h"
#include "common/Error.h"
#include "platform/win32/UniqueHandle.h"

namespace torvik::win32 {
namespace {
HWND ToHwnd(WindowHandle w) {
    return reinterpret_cast<HWND>(w);
}

// The system's text of an error code, as the user reads it.
std::wstring SystemErrorText(DWORD code) {
    wchar_t buffer[512] = {};
    // Language 0 lets the system pick the message language. Trailing line breaks are cut, and the
    // code leads the text, so code 5 gives a text beginning System Error.  Code: 5.
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               code, 0, buffer, 512, nullptr);
    std::wstring text(buffer, n);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n')) {
        text.pop_back();
    }
    return L"System Error.  Code: " + std::to_wstring(code) + L".\r\n" + text;
}
} // namespace

// Empty when the folder has no location or no file-system path; an item list the shell allocated
// is freed with CoTaskMemFree.
std::wstring Win32ShellFolders::SpecialFolderPath(Csidl folder) const {
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, static_cast<int>(folder), &pidl)) ||
        pidl == nullptr) {
        return {};
    }
    wchar_t buf[MAX_PATH + 1] = {};
    const BOOL ok = ::SHGetPathFromIDListW(pidl, buf);
    ::CoTaskMemFree(pidl);
    return ok ? std::wstring(buf) : std::wstring();
}

std::wstring Win32Processes::ExecutablePath() const {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        // GetModuleFileNameW returns the buffer size when it had to cut the path, so the buffer
        // doubles, 260 to 520 and on, until the count is smaller. A failing call returns 0 and
        // gives an empty path.
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n < buf.size()) {
            return std::wstring(buf.data(), n);
        }
        buf.resize(buf.size() * 2);
    }
}

// False when the process token cannot be opened or queried, as well as when it is not elevated.
bool Win32Processes::IsElevated() const {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) {
        return false;
    }
    UniqueKernelHandle token(raw);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    return ::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation,
                                 &size) &&
           elevation.TokenIsElevated != 0;
}

bool Win32Processes::RunElevated(const std::wstring& exe, const std::wstring& params,
                                 WindowHandle owner) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = ToHwnd(owner);
    // The runas verb asks the system to start exe elevated, normally through a consent prompt. The
    // result tells only whether the launch went through.
    info.lpVerb = L"runas";
    info.lpFile = exe.c_str();
    info.lpParameters = params.empty() ? nullptr : params.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != 0;
}

ElevatedRun Win32Processes::RunElevatedEx(const std::wstring& exe, const std::wstring& params,
                                          const std::wstring& folder, WindowHandle owner,
                                          bool wait) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Keeps the new process's handle so it can be awaited; when the shell returns none, the run is
    // reported as not started.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = ToHwnd(owner);
    info.lpVerb = L"runas";
    info.lpFile = exe.c_str();
    info.lpParameters = params.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info) || info.hProcess == nullptr) {
        return {};
    }
    UniqueKernelHandle process(info.hProcess);
    ElevatedRun run{true, 0};
    // Without wait, the exit code stays 0. With it, the call blocks without limit until the
    // process ends.
    if (wait) {
        ::WaitForSingleObject(process.get(), INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(process.get(), &code);
        run.exitCode = code;
    }
    return run;
}

intptr_t Win32Processes::ShellOpen(const std::wstring& file, const std::wstring& params,
                                   const std::wstring& folder) {
    // Returns ShellExecuteW's instance value as an integer. By the API's contract, a value above
    // 32 means success and smaller values are error codes.
    return reinterpret_cast<intptr_t>(
        ::ShellExecuteW(nullptr, nullptr, file.c_str(), params.empty() ? nullptr : params.c_str(),
                        folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL));
}

uint32_t Win32Processes::StartCommandLine(const std::wstring& commandLine, ShowMode show,
                                          bool newConsole) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line.
    std::wstring writable = commandLine;
    const DWORD flags = NORMAL_PRIORITY_CLASS | (newConsole ? CREATE_NEW_CONSOLE : 0);
    if (!::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, flags, nullptr,
                          nullptr, &startup, &started)) {
        // Failure throws, with the system's text of the last error.
        throw TorvikError(SystemErrorText(::GetLastError()));
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    // Both handles are already closed, so only the main thread's ID comes back, and the caller
    // cannot wait for the process through it.
    return started.dwThreadId;
}

uint32_t Win32Processes::ProcessId() const {
    return ::GetCurrentProcessId();
}

std::vector<RunningProcess> Win32Processes::RunningProcesses() const {
    std::vector<RunningProcess> running;
    // An empty list when the snapshot cannot be taken.
    UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return running;
    }
    PROCESSENTRY32W entry{};
    // dwSize must be set before Process32FirstW, or the walk fails at once.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        running.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
    }
    return running;
}

void Win32Processes::ExitProcess(unsigned code) {
    ::ExitProcess(code);
}

// An empty caption with the information icon, unlike ShowPlainDialog, which uses the application
// title.
void Win32Dialogs::ShowMessage(const std::wstring& text) {
    ::MessageBoxW(nullptr, text.c_str(), L"", MB_OK | MB_ICONINFORMATION);
}

void Win32Dialogs::ShowPlainDialog(const std::wstring& text) {
    ::MessageBoxW(nullptr, text.c_str(), applicationTitle_.c_str(), MB_OK);
}

bool Win32Dialogs::AskOkCancel(WindowHandle owner, const std::wstring& text,
                               const std::wstring& caption) {
    // True only for OK; closing the box or pressing Escape gives IDCANCEL and so false.
    return ::MessageBoxW(ToHwnd(owner), text.c_str(), caption.c_str(),
                         MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

bool Win32Dialogs::AskYesNo(WindowHandle owner, const std::wstring& text,
                            const std::wstring& caption) {
    return ::MessageBoxW(ToHwnd(owner), text.c_str(), caption.c_str(),
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
}

WindowHandle Win32Desktop::FindTopLevelWindow(const std::wstring& className,
                                              const std::wstring& title) const {
    return reinterpret_cast<WindowHandle>(::FindWindowW(className.c_str(), title.c_str()));
}

void Win32Desktop::SendMessageTo(WindowHandle window, unsigned message) {
    ::SendMessageW(ToHwnd(window), message, 0, 0);
}

bool Win32Desktop::ForceForegroundWindow(WindowHandle window) {
    const HWND hwnd = ToHwnd(window);
    ::ShowWindow(hwnd, SW_SHOW);
    if (::IsIconic(hwnd)) {
        ::ShowWindow(hwnd, SW_RESTORE);
    }
    if (::GetForegroundWindow() == hwnd) {
        return true;
    }
    const DWORD foregroundThread = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
    const DWORD ownThread = ::GetWindowThreadProcessId(hwnd, nullptr);
    // SetForegroundWindow is often refused to a thread that does not own the foreground. Joining
    // the window's thread to the foreground thread's input for the call lets it through, and the
    // join is undone right after.
    const bool attach = foregroundThread != 0 && foregroundThread != ownThread;
    if (attach) {
        ::AttachThreadInput(ownThread, foregroundThread, TRUE);
    }
    ::BringWindowToTop(hwnd);
    ::SetForegroundWindow(hwnd);
    if (attach) {
        ::AttachThreadInput(ownThread, foregroundThread, FALSE);
    }
    // Last try: the foreground lock timeout is set to 0 for the retry and then put back to the
    // value read first.
    if (::GetForegroundWindow() != hwnd) {
        DWORD timeout = 0;
        ::SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
        ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
        ::BringWindowToTop(hwnd);
        ::SetForegroundWindow(hwnd);
        ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(timeout)),
                                SPIF_SENDCHANGE);
    }
    return ::GetForegroundWindow() == hwnd;
}

WindowHandle Win32Desktop::ForegroundWindow() const {
    return reinterpret_cast<WindowHandle>(::GetForegroundWindow());
}

Rect Win32Desktop::WindowRect(WindowHandle window) const {
    RECT r{};
    ::GetWindowRect(ToHwnd(window), &r);
    return {r.left, r.top, r.right, r.bottom};
}

std::wstring Win32Desktop::WindowClassName(WindowHandle window) const {
    wchar_t buf[256] = {};
    const int n = ::GetClassNameW(ToHwnd(window), buf, 256);
    // Class names longer than 255 characters are cut; a failing call gives an empty name.
    return std::wstring(buf, n > 0 ? n : 0);
}

int Win32Desktop::ScreenWidth() const {
    return ::GetSystemMetrics(SM_CXSCREEN);
}
int Win32Desktop::ScreenHeight() const {
    return ::GetSystemMetrics(SM_CYSCREEN);
}

bool Win32NamedMutexes::Exists(const std::wstring& name) const {
    // True only when a mutex of that name exists and opens with full access; the handle closes
    // again at the end of the call.
    UniqueKernelHandle h(::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str()));
    return static_cast<bool>(h);
}

// CreateMutexW also returns a handle when the name already exists, so true does not mean this
// process made it; Exists tests first.
bool Win32NamedMutexes::Create(const std::wstring& name) {
    // Deliberately never closed: the lock must last as long as the process.
    return ::CreateMutexW(nullptr, FALSE, name.c_str()) != nullptr;
}

// The local wall-clock time, in the same day-count form as DateTimeOf.
double Win32Clock::Now() const {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return EncodeDateTime(
        {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds});
}

} // namespace torvik::win32
