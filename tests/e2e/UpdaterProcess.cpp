/*
 * Provides out-of-process test helpers for driving a running updater. UpdaterProcess starts the
 * executable, owns its process handle, and finds its main window by title, class and process id;
 * Close posts WM_CLOSE and waits for the exit code, and the destructor kills a copy still running.
 * The free functions locate windows and controls by enumeration (class and text, dialog id, or
 * top-level caption). They simulate input by posting messages, so every action is asynchronous and
 * the Wait helpers poll every 50–100 ms. Text in another process is read with WM_GETTEXT, or, for
 * list views, through memory allocated inside that process.
 */
#include "UpdaterProcess.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "WinTestSupport.h"
#include "app/BrowserEmulationSetup.h"
#include "common/PathUtils.h"
#include "inventory/SingleInstance.h"

namespace torvik::e2e {
namespace {
// Title and class are read into 64-character buffers; EnumWindows goes on (TRUE) so every matching
// window of every process is collected.
BOOL CALLBACK CollectUpdaterWindow(HWND hwnd, LPARAM lParam) {
    wchar_t title[64] = {};
    ::GetWindowTextW(hwnd, title, 64);
    wchar_t cls[64] = {};
    ::GetClassNameW(hwnd, cls, 64);
    // Both title and class must match, so a message box or other dialog with the same caption is
    // never counted as a main window.
    if (std::wstring(title) == kTitle && std::wstring(cls) == kMainWindowClass) {
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    }
    return TRUE;
}
} // namespace

std::vector<HWND> UpdaterWindows() {
    std::vector<HWND> windows;
    ::EnumWindows(CollectUpdaterWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The result is empty when the variable is unset; callers check for that before starting anything.
std::wstring UpdaterExe() {
    const char* path = std::getenv("TORVIK_UPDATER");
    return path == nullptr ? std::wstring() : wintest::FromHostPath(path);
}

std::wstring StartMenuPrograms() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

bool CreateShortcut(const std::wstring& lnk, const std::wstring& target) {
    IShellLinkW* link = nullptr;
    // CoCreateInstance fails unless COM is initialized on the calling thread; the function then
    // returns false.
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link)))) {
        return false;
    }
    link->SetPath(target.c_str());
    IPersistFile* file = nullptr;
    bool ok = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
    if (ok) {
        // The shortcut is written only if the persist interface was obtained; each interface is
        // released whatever the outcome.
        ok = SUCCEEDED(file->Save(lnk.c_str(), TRUE));
        file->Release();
    }
    link->Release();
    return ok;
}

std::wstring TextOf(HWND hwnd) {
    // WM_GETTEXT, not GetWindowTextW: an edit box of another process
    // answers only the message with what it holds now.
    wchar_t buf[2048] = {};
    ::SendMessageTimeoutW(hwnd, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG,
                          5000, nullptr);
    // Text beyond 2048 characters is cut off, and a hung or timed-out window leaves the buffer
    // empty.
    return buf;
}

std::wstring ListBoxLine(HWND listBox, int line) {
    wchar_t text[512] = L"";
    // Lines of 512 or more characters are returned empty rather than overflowing the local buffer.
    if (::SendMessageW(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0) < 512) {
        ::SendMessageW(listBox, LB_GETTEXT, static_cast<WPARAM>(line),
                       reinterpret_cast<LPARAM>(text));
    }
    return text;
}

std::wstring FixturesFolder() {
    const char* path = std::getenv("TORVIK_FIXTURES");
    return path == nullptr ? std::wstring() : wintest::FromHostPath(path);
}

// Returns `columns` cells for each row. One block in the target process holds an LVITEMW followed
// by a 512-character buffer, and item.pszText points at that remote buffer. If the process cannot
// be opened or the block allocated, the result is empty.
std::vector<std::vector<std::wstring>> ListViewRows(HWND list, int columns) {
    // The text buffer must live in the list's own process.
    DWORD pid = 0;
    ::GetWindowThreadProcessId(list, &pid);
    const HANDLE process =
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    std::vector<std::vector<std::wstring>> rows;
    if (process == nullptr) {
        return rows;
    }
    constexpr int kChars = 512;
    void* remote = ::VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + kChars * sizeof(wchar_t),
                                    MEM_COMMIT, PAGE_READWRITE);
    auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote) + sizeof(LVITEMW));
    const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; remote != nullptr && row < count; ++row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < columns; ++column) {
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = remoteText;
            item.cchTextMax = kChars;
            wchar_t text[kChars] = {};
            ::WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
            ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                           reinterpret_cast<LPARAM>(remote));
            ::ReadProcessMemory(process, remoteText, text, sizeof text - sizeof(wchar_t), nullptr);
            cells.emplace_back(text);
        }
        rows.push_back(std::move(cells));
    }
    if (remote != nullptr) {
        ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    ::CloseHandle(process);
    return rows;
}

// Clicks at the middle of a column: left is the sum of earlier widths, so widths 100 and 80 put
// column 1's point at 100 + 40 = 140, halfway down the header.
void ClickColumnHeader(HWND list, int column) {
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    int left = 0;
    for (int before = 0; before < column; ++before) {
        left += static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, before, 0));
    }
    const int width = static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    RECT bounds{};
    ::GetClientRect(header, &bounds);
    const LPARAM at = MAKELPARAM(left + width / 2, bounds.bottom / 2);
    ::PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(header, WM_LBUTTONUP, 0, at);
}

// A WM_NULL round trip: true only if the window's thread handles it within the timeout; an invalid
// or hung window gives false.
bool Answers(HWND window, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

Probes ProbeWhile(HWND window, const std::function<bool()>& busy, DWORD timeoutMs) {
    Probes probes;
    const DWORD start = ::GetTickCount();
    // Unsigned tick subtraction keeps the elapsed time right across a GetTickCount wraparound.
    while (busy() && ::GetTickCount() - start < timeoutMs) {
        ++probes.sent;
        // Each probe blocks up to Answers' default timeout, so the real interval is 50 ms plus the
        // reply time.
        probes.unanswered += !Answers(window);
        ::Sleep(50);
    }
    return probes;
}

bool SelectListRow(HWND list, int row) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(list, &pid);
    const HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (process == nullptr) {
        return false;
    }
    void* remote = ::VirtualAllocEx(process, nullptr, sizeof(LVITEMW), MEM_COMMIT, PAGE_READWRITE);
    bool done = false;
    if (remote != nullptr) {
        // Every row deselected first (-1), then the one.
        LVITEMW none{};
        none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        LVITEMW one = none;
        one.state = LVIS_SELECTED | LVIS_FOCUSED;
        // The && chain stops at the first failed write or send, so a row is never selected on top
        // of a selection that was not cleared.
        done = ::WriteProcessMemory(process, remote, &none, sizeof none, nullptr) &&
               ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(remote)) != 0 &&
               ::WriteProcessMemory(process, remote, &one, sizeof one, nullptr) &&
               ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                              reinterpret_cast<LPARAM>(remote)) != 0;
        ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    ::CloseHandle(process);
    return done;
}

void PresetBrowserEmulation(const std::wstring& exe) {
    app::PresetBrowserEmulationFor(ExtractFileName(exe));
}

UpdaterProcess::UpdaterProcess(const std::wstring& exe, const std::wstring& args,
                               BrowserSetting setting) {
    if (setting == BrowserSetting::Preset) {
        PresetBrowserEmulation(exe);
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, hence the mutable string; the exe is quoted
    // so paths with spaces stay one argument.
    std::wstring cmd = L"\"" + exe + L"\" " + args;
    if (::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                         &pi)) {
        ::CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        id_ = pi.dwProcessId;
    } else {
        // Said at once: the test then fails on the missing window, later.
        std::fwprintf(stderr, L"cannot start %ls: error %lu\n", exe.c_str(), ::GetLastError());
    }
}

// A copy still running is ended with exit code 1, with up to 5 s for it to go.
UpdaterProcess::~UpdaterProcess() {
    if (process_ != nullptr) {
        if (WaitForExit(0) == STILL_ACTIVE) {
            ::TerminateProcess(process_, 1);
            ::WaitForSingleObject(process_, 5000);
        }
        ::CloseHandle(process_);
    }
}

HWND UpdaterProcess::WaitForWindow(DWORD timeoutMs) const {
    if (process_ == nullptr) {
        return nullptr;
    }
    const DWORD start = ::GetTickCount();
    // The do-while makes a zero timeout a single pass; the loop also stops early once the process
    // has exited.
    do {
        for (HWND hwnd : UpdaterWindows()) {
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hwnd, &pid);
            if (pid == id_) {
                return hwnd;
            }
        }
        ::Sleep(100);
    } while (::GetTickCount() - start < timeoutMs && WaitForExit(0) == STILL_ACTIVE);
    return nullptr;
}

DWORD UpdaterProcess::WaitForExit(DWORD timeoutMs) const {
    // STILL_ACTIVE comes back both when nothing was started and when the wait times out.
    if (process_ == nullptr || ::WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) {
        return STILL_ACTIVE;
    }
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process_, &code);
    return code;
}

DWORD UpdaterProcess::Close() {
    // With no main window found in one pass, nothing is posted and only the wait for exit remains.
    if (HWND hwnd = WaitForWindow(0)) {
        ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
    }
    return WaitForExit();
}

bool WriteSettings(const std::wstring& exe, const std::string& text) {
    // updater.ini is placed beside the executable; binary mode writes the text byte for byte, with
    // no newline translation.
    const std::wstring file = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"updater.ini";
    std::ofstream out(file.c_str(), std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

namespace {
struct DescendantSearch {
    const wchar_t* cls;
    const std::wstring* text;
    HWND found;
};
BOOL CALLBACK MatchDescendant(HWND hwnd, LPARAM param) {
    auto& s = *reinterpret_cast<DescendantSearch*>(param);
    wchar_t cls[64] = {};
    ::GetClassNameW(hwnd, cls, 64);
    // Class names compare case-insensitively and text exactly; EnumChildWindows walks all
    // descendants, and the first match stops the walk.
    if (::CompareStringOrdinal(cls, -1, s.cls, -1, TRUE) == CSTR_EQUAL && TextOf(hwnd) == *s.text) {
        s.found = hwnd;
        return FALSE;
    }
    return TRUE;
}
} // namespace

HWND FindDescendant(HWND parent, const wchar_t* cls, const std::wstring& text) {
    DescendantSearch search{cls, &text, nullptr};
    ::EnumChildWindows(parent, MatchDescendant, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForPanel(HWND window, const std::wstring& caption, DWORD timeoutMs) {
    // The timeout counts only the sleeps, so the search time adds to the real wait; a found but
    // hidden panel does not count.
    for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
        const HWND panel = FindDescendant(window, L"TorvikCaptionPanel", caption);
        if (panel != nullptr && ::IsWindowVisible(panel)) {
            return panel;
        }
        ::Sleep(100);
    }
    return nullptr;
}

// The click is a WM_COMMAND with BN_CLICKED posted to the parent; the button's own input handling
// is not involved.
void ClickButton(HWND button) {
    ::PostMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
}

HWND FocusedControl(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) &&
        info.hwndFocus != nullptr) {
        return info.hwndFocus;
    }
    // Falls back to the window itself when the thread has no focused control or its info cannot be
    // read.
    return window;
}

void PressEscape(HWND window) {
    const HWND focus = FocusedControl(window);
    ::PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ::PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 0xC0010001);
}

bool WaitHidden(HWND hwnd, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs && ::IsWindowVisible(hwnd); waited += 100) {
        ::Sleep(100);
    }
    // A destroyed window is not visible either, so it too counts as hidden.
    return !::IsWindowVisible(hwnd);
}

namespace {
struct IdSearch {
    int id;
    HWND found;
};
BOOL CALLBACK MatchId(HWND hwnd, LPARAM param) {
    auto& s = *reinterpret_cast<IdSearch*>(param);
    if (::GetDlgCtrlID(hwnd) == s.id) {
        s.found = hwnd;
        return FALSE;
    }
    return TRUE;
}
} // namespace

// Returns the first descendant whose dialog id matches, or nullptr.
HWND ControlById(HWND window, int id) {
    IdSearch search{id, nullptr};
    ::EnumChildWindows(window, MatchId, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

namespace {
struct TopLevelSearch {
    DWORD pid;
    const std::wstring* caption;
    bool boxesOnly;
    HWND found;
};

BOOL CALLBACK FindTopLevel(HWND hwnd, LPARAM param) {
    auto& s = *reinterpret_cast<TopLevelSearch*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    wchar_t cls[64] = {};
    ::GetClassNameW(hwnd, cls, 64);
    // The crash dialog shows a failure the way a message box would: its
    // caption, its text under the same id, OK to close it.
    const bool box = std::wstring(cls) == L"#32770" || std::wstring(cls) == L"TorvikCrashDialog";
    // The window must belong to the process, have exactly the caption, and be visible; with
    // boxesOnly, only dialogs of the two listed classes qualify.
    if (owner == s.pid && (box || !s.boxesOnly) && TextOf(hwnd) == *s.caption &&
        ::IsWindowVisible(hwnd)) {
        s.found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForTopLevel(DWORD pid, const std::wstring& caption, bool boxesOnly, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
        TopLevelSearch search{pid, &caption, boxesOnly, nullptr};
        ::EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            return search.found;
        }
        ::Sleep(100);
    }
    return nullptr;
}

} // namespace

HWND WaitForBox(DWORD pid, const std::wstring& caption, DWORD timeoutMs) {
    return WaitForTopLevel(pid, caption, true, timeoutMs);
}

HWND WaitForTitled(DWORD pid, const std::wstring& title, DWORD timeoutMs) {
    return WaitForTopLevel(pid, title, false, timeoutMs);
}

std::wstring BoxText(HWND box) {
    wchar_t buf[2048] = {};
    ::GetDlgItemTextW(box, 0xFFFF, buf, 2048);
    return buf;
}

// Posted, so the box may still be open when this returns.
void PressOk(HWND box) {
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void PressYes(HWND box) {
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
}

} // namespace torvik::e2e
