/*
 * Declares the per-user registry store, limited to DWORD values under HKEY_CURRENT_USER.
 */
#pragma once
#include "platform/Registry.h"

namespace torvik::win32 {

class Win32UserRegistry : public UserRegistry {
public:
    std::optional<uint32_t> ReadDword(const std::wstring& key,
                                      const std::wstring& name) const override;
    bool WriteDword(const std::wstring& key, const std::wstring& name, uint32_t value) override;
};

} // namespace torvik::win32
