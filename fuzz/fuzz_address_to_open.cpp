// The details page opens the address a link stands for, text that anyone
// may have submitted, through the shell: the last gate before a path, a UNC
// name or another scheme would run. Whatever the text, what it lets
// through is an http or https address with a host, no user information,
// no blank, control, formatting or quoting character, and passes the gate
// again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/Text.h"
#include "common/Utf8.h"
#include "ui/LinkAddress.h"

namespace {

using namespace torvik;

void Expect(const std::wstring& text) {
    const auto address = AddressToOpen(text);
    if (!address) {
        return;
    }
    const std::wstring lower = LowerCaseAscii(*address);
    const size_t hostStart = lower.rfind(L"http://", 0) == 0    ? 7
                             : lower.rfind(L"https://", 0) == 0 ? 8
                                                                : 0;
    if (hostStart == 0) {
        std::abort(); // another scheme, or none
    }
    const size_t hostEnd = address->find_first_of(L"/?#", hostStart);
    const std::wstring authority =
        address->substr(hostStart, hostEnd == std::wstring::npos ? hostEnd : hostEnd - hostStart);
    if (authority.empty() || authority.find(L'@') != std::wstring::npos ||
        authority.front() == L':') {
        std::abort();
    }
    for (const wchar_t c : *address) {
        const auto u = static_cast<uint32_t>(c);
        if (u <= 0x20 || (u >= 0x7F && u <= 0xA0) ||
            std::wstring_view(L"\"<>\\^`{|}").find(c) != std::wstring_view::npos ||
            (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || u == 0xFEFF) {
            std::abort();
        }
    }
    if (AddressToOpen(*address) != address) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // As UTF-8, and as the UTF-16 units a Windows edit holds (lone
    // surrogates included).
    Expect(Utf8ToString(bytes));
    std::wstring units;
    for (size_t i = 0; i + 1 < size; i += 2) {
        units += static_cast<wchar_t>(data[i] | data[i + 1] << 8);
    }
    Expect(units);
    return 0;
}
