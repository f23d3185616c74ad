#include "protocol/ServiceHeader.h"

#include <array>
#include <cstdio>
#include <mutex>

#include "common/DateText.h"
#include "common/Text.h"

namespace torvik {
namespace {
std::mutex headerMutex;
std::wstring& HeaderText() {
    static std::wstring text;
    return text;
}

std::wstring PlatformName(const OsVersionInfo& info) {
    switch (info.platformId) {
    case OsVersionInfo::WindowsNT:
        return L"NT";
    case OsVersionInfo::Windows9x:
        return (info.major > 4 || (info.major == 4 && info.minor > 9)) ? L"98" : L"95";
    case OsVersionInfo::Win32s:
        return L"32s";
    default:
        return L"";
    }
}
} // namespace

std::wstring RandomString(size_t n, RandomSource& source) {
    // A byte maps to a letter by its remainder modulo 26; the bytes from 234
    // (9 * 26) up are drawn again, or "A" to "V" would come up more often.
    constexpr unsigned kLetters = 26;
    constexpr unsigned kUsable = 256 - 256 % kLetters;
    std::wstring out;
    out.reserve(n);
    std::array<uint8_t, 32> bytes{};
    while (out.size() < n) {
        source.Fill(bytes.data(), bytes.size());
        for (const uint8_t b : bytes) {
            if (b < kUsable && out.size() < n) {
                out += static_cast<wchar_t>(L'A' + b % kLetters);
            }
        }
    }
    return out;
}

bool UserIdNeedsRenewal(const std::wstring& userId) {
    return userId.find(L"user_") == std::wstring::npos;
}

std::wstring NewUserId(double now, RandomSource& source) {
    return L"user_" + RandomString(20, source) + L"_" + DateTimeToStrX(now);
}

std::wstring WindowsVersionText(const OsVersionInfo& info) {
    const uint32_t build =
        info.platformId == OsVersionInfo::Windows9x ? (info.build & 0xFFFF) : info.build;
    wchar_t numbers[64];
    std::swprintf(numbers, std::size(numbers), L"%u.%.2u.%.3u", info.major, info.minor, build);
    return Trim(L"Windows " + PlatformName(info) + L" " + numbers + L" " + info.servicePack);
}

std::wstring BuildServiceHeader(const std::wstring& userId, const OsVersion& os) {
    const OsVersionInfo info = os.Query();
    return userId + L"#" + WindowsVersionText(info) + L"#" + std::to_wstring(info.major) + L"#" +
           std::to_wstring(info.minor) + L"#" + std::to_wstring(info.build);
}

void SetServiceHeader(const std::wstring& header) {
    std::lock_guard lock(headerMutex);
    HeaderText() = header;
}

std::wstring ServiceHeader() {
    std::lock_guard lock(headerMutex);
    return HeaderText();
}

} // namespace torvik
