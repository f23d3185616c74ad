// The last-reply file is read back at every start and may be damaged (cut
// short, overwritten, edited). Any content must read without fault; what
// reads as a reply must be hex digits of what SaveLastReply writes; and any
// reply written must read back line for line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/Text.h"
#include "common/Utf8.h"
#include "protocol/Cipher.h"
#include "service/LastReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace torvik;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto read = ReadLastReplyText(input);
    const bool digits = std::all_of(input.begin(), input.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
    if (!read.empty() && (!digits || input.size() % 2 != 0)) {
        std::abort();
    }
    // The input as a reply's text: written as SaveLastReply writes it, it
    // reads back as the same lines.
    const auto lines = TextToLines(Utf8ToString(input));
    std::wstring text;
    for (const auto& line : lines) {
        text += line + L"\r\n";
    }
    if (ReadLastReplyText(EncryptX(StringToUtf8(text), kLastReplyKey)) != lines) {
        std::abort();
    }
    return 0;
}
