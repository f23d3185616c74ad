#pragma once
#include <windows.h>

#include <string>

namespace torvik::win32 {

// Libraries loaded by name come from the system folder only, never from the
// executable's folder or the current directory: an installer started from
// Downloads or the temporary folder must not load a planted msi.dll.

// The process's default search path for libraries loaded at run time becomes
// the system folder alone (SetDefaultDllDirectories). Windows 7 without the
// update that brings that call only loses the current directory from the
// path. Call first thing in wWinMain; returns whether the search path is
// the system folder alone.
bool RestrictLibrarySearchToSystemFolder();

// LoadLibraryExW(name, LOAD_LIBRARY_SEARCH_SYSTEM32); where that flag is
// unknown, the same library by its full path in the system folder. nullptr
// when it cannot be loaded (GetLastError tells why).
HMODULE LoadSystemLibrary(const std::wstring& name);

} // namespace torvik::win32
