#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace torvik {

// Values of the current user's registry (HKEY_CURRENT_USER).
class UserRegistry {
public:
    virtual ~UserRegistry() = default;
    // The DWORD value name under key; nullopt when the key or the value is
    // missing or the value is of another type.
    virtual std::optional<uint32_t> ReadDword(const std::wstring& key,
                                              const std::wstring& name) const = 0;
    // Writes name under key as a DWORD, creating the key when needed; false
    // when the key cannot be opened or the value not written.
    virtual bool WriteDword(const std::wstring& key, const std::wstring& name, uint32_t value) = 0;
};

} // namespace torvik
