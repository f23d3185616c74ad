// Loads msi.dll or wininet.dll the way the argument names and tells by its
// exit code where the loaded DLL lies: 0 in the system folder, 1 elsewhere
// (a planted copy), 2 not loaded at all, 3 loaded from the system folder but
// the call through it failed.
//   startup          updater.exe's first step, then the shortcut reader
//   reader           the shortcut reader alone
//   plain [dll]      LoadLibraryW("msi.dll" or dll), the usual search order
//   wininet          InternetOpenW, with wininet.dll imported as updater.exe
//                    imports it
//   startup-wininet  updater.exe's first step, then InternetOpenW
#include <windows.h>
#include <wininet.h>

#include <cwctype>
#include <string>

#include "platform/win32/SystemLibraries.h"
#include "platform/win32/Win32ShellLinks.h"

namespace {

std::wstring FolderOf(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring folder = path;
    folder.resize(folder.find_last_of(L'\\'));
    return folder;
}

std::wstring Lower(std::wstring text) {
    for (auto& c : text) {
        c = static_cast<wchar_t>(::towlower(c));
    }
    return text;
}

int Where(HMODULE module) {
    if (module == nullptr) {
        return 2;
    }
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    return Lower(FolderOf(module)) == Lower(system) ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"plain") {
        return Where(::LoadLibraryW(argc > 2 ? argv[2] : L"msi.dll"));
    }
    if (mode == L"wininet" || mode == L"startup-wininet") {
        if (mode == L"startup-wininet") {
            torvik::win32::RestrictLibrarySearchToSystemFolder();
        }
        HINTERNET internet =
            ::InternetOpenW(L"library_probe", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        const bool opened = internet != nullptr;
        if (opened) {
            ::InternetCloseHandle(internet);
        }
        const int where = Where(::GetModuleHandleW(L"wininet.dll"));
        return where == 0 && !opened ? 3 : where;
    }
    if (mode == L"startup") {
        torvik::win32::RestrictLibrarySearchToSystemFolder();
    }
    const torvik::win32::Win32ShellLinks links; // holds msi.dll while it lives
    return Where(::GetModuleHandleW(L"msi.dll"));
}
