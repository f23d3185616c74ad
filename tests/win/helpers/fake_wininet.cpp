// A stand-in wininet.dll with the functions the program imports from it,
// planted beside a program to see which wininet.dll the program loads. Every
// call fails.
#include <windows.h>

using Handle = void*;

extern "C" {
__declspec(dllexport) Handle WINAPI InternetOpenW(LPCWSTR, DWORD, LPCWSTR, LPCWSTR, DWORD) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
}
__declspec(dllexport) Handle WINAPI
    InternetConnectW(Handle, LPCWSTR, WORD, LPCWSTR, LPCWSTR, DWORD, DWORD, DWORD_PTR) {
    return nullptr;
}
__declspec(dllexport) Handle WINAPI
    HttpOpenRequestW(Handle, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR*, DWORD, DWORD_PTR) {
    return nullptr;
}
__declspec(dllexport) BOOL WINAPI HttpSendRequestW(Handle, LPCWSTR, DWORD, LPVOID, DWORD) {
    return FALSE;
}
__declspec(dllexport) BOOL WINAPI HttpQueryInfoW(Handle, DWORD, LPVOID, LPDWORD, LPDWORD) {
    return FALSE;
}
__declspec(dllexport) BOOL WINAPI InternetReadFile(Handle, LPVOID, DWORD, LPDWORD) {
    return FALSE;
}
__declspec(dllexport) BOOL WINAPI InternetQueryOptionW(Handle, DWORD, LPVOID, LPDWORD) {
    return FALSE;
}
__declspec(dllexport) BOOL WINAPI InternetSetOptionW(Handle, DWORD, LPVOID, DWORD) {
    return FALSE;
}
__declspec(dllexport) BOOL WINAPI InternetCloseHandle(Handle) {
    return FALSE;
}
}
