#include "platform/win32/SystemLibraries.h"

#include <delayimp.h>

namespace torvik::win32 {

bool RestrictLibrarySearchToSystemFolder() {
    // Looked up, not imported: the import would stop the program from
    // starting at all on a Windows 7 without the update.
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefault != nullptr && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE) {
        return true;
    }
    ::SetDllDirectoryW(L"");
    return false;
}

HMODULE LoadSystemLibrary(const std::wstring& name) {
    if (HMODULE module = ::LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return module;
    }
    if (::GetLastError() != ERROR_INVALID_PARAMETER) {
        return nullptr;
    }
    wchar_t system[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    const std::wstring path = std::wstring(system, length) + L"\\" + name;
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace torvik::win32

namespace {

// The delay-loaded DLLs (cmake/DelayLoad.cmake) come from the system folder
// too, whether or not the search path could be restricted. Returning nullptr
// leaves the load to the helper's own LoadLibraryA.
FARPROC WINAPI LoadDelayedImport(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary || info == nullptr || info->szDll == nullptr) {
        return nullptr;
    }
    std::wstring name;
    for (const char* c = info->szDll; *c != '\0'; ++c) {
        name += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    }
    return reinterpret_cast<FARPROC>(torvik::win32::LoadSystemLibrary(name));
}

} // namespace

// The delay-load helper (__delayLoadHelper2) asks this hook first. Linked in
// by name (src/CMakeLists.txt), ahead of the runtime's empty default.
PfnDliHook __pfnDliNotifyHook2 = LoadDelayedImport; // declared extern "C" in <delayimp.h>
