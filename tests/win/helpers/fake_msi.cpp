// A stand-in msi.dll with the two functions the shortcut reader looks up,
// planted beside a program to see which msi.dll the program loads.
#include <windows.h>

extern "C" __declspec(dllexport) UINT WINAPI
    MsiGetShortcutTargetW(LPCWSTR, LPWSTR, LPWSTR, LPWSTR) {
    return ERROR_FUNCTION_FAILED;
}

extern "C" __declspec(dllexport) int WINAPI
    MsiGetComponentPathW(LPCWSTR, LPCWSTR, LPWSTR, LPDWORD) {
    return -1; // INSTALLSTATE_UNKNOWN
}
