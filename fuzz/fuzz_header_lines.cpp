// The reply's header lines come from the server (or anyone on the way):
// the request component finds headers in them by name and reads a
// "Custom-Content-Length" as the reply's size. Whatever the lines and the
// name: a found line is one of that name; a size is read only from a whole
// decimal number that fits 32 bits, and then exactly; and a header set is
// the one found afterwards, deleted is gone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Text.h"
#include "common/Utf8.h"
#include "service/HeaderLines.h"

namespace {

using namespace torvik;

// The number a whole decimal text of up to 32 bits stands for.
std::optional<uint32_t> Expected(const std::wstring& value) {
    const size_t first = value.find_first_not_of(L'0');
    if (value.empty() || value.find_first_not_of(L"0123456789") != std::wstring::npos) {
        return std::nullopt;
    }
    const std::wstring digits = first == std::wstring::npos ? L"0" : value.substr(first);
    if (digits.size() > 10 || (digits.size() == 10 && digits > L"4294967295")) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(std::stoull(digits));
}

size_t Named(const std::vector<std::wstring>& lines, const std::wstring& lowerName) {
    size_t named = 0;
    for (const auto& line : lines) {
        named += LowerCaseAscii(line).rfind(lowerName + L": ", 0) == 0 ? 1 : 0;
    }
    return named;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The name, a value, then the header lines, one per line.
    std::vector<std::wstring> lines =
        TextToLines(Utf8ToString(std::string(reinterpret_cast<const char*>(data), size)));
    if (lines.size() < 2) {
        return 0;
    }
    const std::wstring name = lines[0];
    const std::wstring value = lines[1];
    lines.erase(lines.begin(), lines.begin() + 2);

    if (ParseHeaderNumber(value) != Expected(value)) {
        std::abort();
    }
    const std::wstring received = ReceivedHeaderValue(lines, name);
    if (received != Trim(received)) {
        std::abort();
    }
    (void)ParseHeaderNumber(received);

    // What the request side does with its own header list.
    std::wstring plain = Trim(name);
    if (!plain.empty() && plain.back() == L':') {
        plain.pop_back();
    }
    const std::wstring lower = LowerCaseAscii(plain);
    const int idx = HeaderLineIdx(lines, name);
    if (idx < -1 || idx >= static_cast<int>(lines.size()) ||
        (idx >= 0 &&
         LowerCaseAscii(lines[static_cast<size_t>(idx)]).rfind(lower + L": ", 0) != 0)) {
        std::abort();
    }
    if (plain.empty() || plain.find(L':') != std::wstring::npos || Trim(plain) != plain) {
        (void)HeaderLineValue(lines, name);
        return 0;
    }
    const size_t before = Named(lines, lower);
    SetHeaderLine(lines, name, value);
    if (lines.back() != plain + L": " + value ||
        Named(lines, lower) != std::max<size_t>(before, 1)) {
        std::abort(); // one line of that name replaced, or one added
    }
    if (before <= 1 && HeaderLineValue(lines, name) != value) {
        std::abort();
    }
    DeleteHeaderLine(lines, name);
    if (Named(lines, lower) != std::max<size_t>(before, 1) - 1) {
        std::abort();
    }
    return 0;
}
