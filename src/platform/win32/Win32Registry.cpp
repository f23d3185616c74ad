/*
 * Reads and writes DWORD values under HKEY_CURRENT_USER. Each call opens the key and closes it
 * again through UniqueRegKey.
 */
#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include "platform/win32/UniqueHandle.h"

namespace torvik::win32 {

std::optional<uint32_t> Win32UserRegistry::ReadDword(const std::wstring& key,
                                                     const std::wstring& name) const {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &raw) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    UniqueRegKey opened(raw);
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // Nothing comes back when the value is missing, is not REG_DWORD or has another size, so a
    // stored string never reads as a number.
    if (::RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value) {
        return std::nullopt;
    }
    return value;
}

bool Win32UserRegistry::WriteDword(const std::wstring& key, const std::wstring& name,
                                   uint32_t value) {
    HKEY raw = nullptr;
    // Creates the key, with any missing parents, when it is absent; the value is written as a
    // 4-byte REG_DWORD.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, &raw, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    UniqueRegKey opened(raw);
    const DWORD data = value;
    return ::RegSetValueExW(opened.get(), name.c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
}

} // namespace torvik::win32
