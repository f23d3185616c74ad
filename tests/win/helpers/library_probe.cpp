// Loads msi.dll the way the argument names and tells by its exit code where
// the loaded msi.dll lies: 0 in the system folder, 1 elsewhere (a planted
// copy), 2 not loaded at all.
//   startup  updater.exe's first step, then the shortcut reader
//   reader   the shortcut reader alone
//   plain    LoadLibraryW("msi.dll"), the usual search order
#include <windows.h>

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

int Where(HMODULE msi) {
    if (msi == nullptr) {
        return 2;
    }
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    return Lower(FolderOf(msi)) == Lower(system) ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"plain") {
        return Where(::LoadLibraryW(L"msi.dll"));
    }
    if (mode == L"startup") {
        torvik::win32::RestrictLibrarySearchToSystemFolder();
    }
    const torvik::win32::Win32ShellLinks links; // holds msi.dll while it lives
    return Where(::GetModuleHandleW(L"msi.dll"));
}
