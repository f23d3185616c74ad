#pragma once
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace torvik::wintest {

// The list view classes, registered once for the whole test program.
inline bool ListViewClassesReady() {
    static const bool ready = [] {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        return ::InitCommonControlsEx(&controls) != FALSE;
    }();
    return ready;
}

// A Linux path handed over by CTest, as Wine sees it on drive Z:.
namespace detail {
struct IdSearch {
    int id;
    HWND found;
};
inline BOOL CALLBACK MatchId(HWND child, LPARAM search) {
    auto* s = reinterpret_cast<IdSearch*>(search);
    if (::GetDlgCtrlID(child) == s->id) {
        s->found = child;
        return FALSE;
    }
    return TRUE;
}
} // namespace detail

// A control anywhere below parent (a panel's controls sit on its body and
// its pages); nullptr when none has the id.
inline HWND FindById(HWND parent, int id) {
    detail::IdSearch search{id, nullptr};
    ::EnumChildWindows(parent, detail::MatchId, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline std::wstring FromHostPath(const char* path) {
    std::wstring out = L"Z:";
    for (const char* p = path; *p != '\0'; ++p) {
        out += *p == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*p));
    }
    return out;
}

// Path of a fixture or helper executable built beside the test executable.
inline std::wstring BesideTestExe(const std::wstring& name) {
    wchar_t buf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring path = buf;
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

// Runs a command line and returns its exit code (or -1 when it could not start
// or did not end within timeoutMs).
inline long RunAndWait(const std::wstring& commandLine, DWORD timeoutMs = 20000) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = commandLine;
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          &pi)) {
        return -1;
    }
    ::CloseHandle(pi.hThread);
    DWORD code = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        ::GetExitCodeProcess(pi.hProcess, &code);
    } else {
        ::TerminateProcess(pi.hProcess, 1);
    }
    ::CloseHandle(pi.hProcess);
    return static_cast<long>(code);
}

// Handles the messages waiting for this thread's windows, and returns.
inline void PumpMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Pumps the thread's messages until done() holds or timeoutMs passed; false
// on time-out.
template <typename Done> bool PumpUntil(Done done, DWORD timeoutMs = 3000) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > timeoutMs) {
            return false;
        }
        PumpMessages();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// What the screen shows of a window: 24-bit pixels, bottom line first, as
// a BMP file holds them. Empty when the window has no area or the copy fails.
struct WindowPixels {
    BITMAPINFOHEADER info{};
    DWORD stride = 0;
    std::vector<BYTE> bytes;
    RECT screenRect{};

    bool Empty() const { return bytes.empty(); }
    // The colour at a point of the window (window coordinates, not client).
    COLORREF At(int x, int y) const {
        const size_t line = static_cast<size_t>(info.biHeight - 1 - y);
        const BYTE* p = &bytes[line * stride + static_cast<size_t>(x) * 3];
        return RGB(p[2], p[1], p[0]);
    }
    // How many pixels of a rectangle given in screen coordinates have colour.
    int Count(RECT screen, COLORREF colour) const {
        int n = 0;
        for (int y = std::max(screen.top, screenRect.top);
             y < std::min(screen.bottom, screenRect.bottom); ++y) {
            for (int x = std::max(screen.left, screenRect.left);
                 x < std::min(screen.right, screenRect.right); ++x) {
                n += At(x - screenRect.left, y - screenRect.top) == colour ? 1 : 0;
            }
        }
        return n;
    }
};

inline WindowPixels CaptureWindow(HWND hwnd) {
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetForegroundWindow(hwnd);
    ::RedrawWindow(hwnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    for (int i = 0; i < 20; ++i) {
        PumpMessages();
        ::Sleep(10);
    }
    WindowPixels shot;
    RECT& r = shot.screenRect;
    ::GetWindowRect(hwnd, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0) {
        return shot;
    }
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    ::SelectObject(memory, old);

    BITMAPINFOHEADER& info = shot.info;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    shot.stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    shot.bytes.resize(static_cast<size_t>(shot.stride) * static_cast<size_t>(height));
    const int lines = ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), shot.bytes.data(),
                                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    if (lines != height) {
        shot.bytes.clear();
    }
    return shot;
}

// Saves pixels as a 24-bit BMP file named NAME.bmp in the folder CTest names
// in TORVIK_SCREENSHOTS, so that a person can look at it after the run.
// Returns false when no folder is set, there are no pixels or writing fails.
inline bool SaveShot(const WindowPixels& shot, const std::wstring& name) {
    const char* folder = std::getenv("TORVIK_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0' || shot.Empty()) {
        return false;
    }
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof shot.info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(shot.bytes.size());
    const std::wstring path = FromHostPath(folder) + L"\\" + name + L".bmp";
    ::CreateDirectoryW(FromHostPath(folder).c_str(), nullptr);
    HANDLE out = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    bool ok = ::WriteFile(out, &file, sizeof file, &written, nullptr) && written == sizeof file;
    ok = ok && ::WriteFile(out, &shot.info, sizeof shot.info, &written, nullptr) &&
         written == sizeof shot.info;
    ok = ok &&
         ::WriteFile(out, shot.bytes.data(), static_cast<DWORD>(shot.bytes.size()), &written,
                     nullptr) &&
         written == shot.bytes.size();
    ::CloseHandle(out);
    return ok;
}

// Saves what the screen shows of a window (see SaveShot).
inline bool SaveWindowShot(HWND hwnd, const std::wstring& name) {
    const char* folder = std::getenv("TORVIK_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') {
        return false;
    }
    return SaveShot(CaptureWindow(hwnd), name);
}

// Every heap of the process passes the system's own check.
inline bool HeapsAreWhole() {
    std::vector<HANDLE> heaps(64);
    const DWORD count = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count == 0 || count > heaps.size()) {
        return false;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (::HeapValidate(heaps[i], 0, nullptr) == FALSE) {
            return false;
        }
    }
    return true;
}

} // namespace torvik::wintest
