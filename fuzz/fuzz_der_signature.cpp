// The publisher's signature arrives from the network as hexadecimal DER, and
// a key file goes into the build: whatever the bytes, reading them must not
// fault, a signature read must be the one strict DER encoding of its r and
// s (so no two inputs pass as the same signature), and a key read must be
// the input's last 64 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "protocol/EcdsaP256.h"

namespace {

// The minimal DER INTEGER of a 32-byte big-endian number.
std::string DerInteger(const uint8_t* value) {
    size_t skip = 0;
    while (skip < 31 && value[skip] == 0) {
        ++skip;
    }
    std::string content(reinterpret_cast<const char*>(value) + skip, 32 - skip);
    if (static_cast<uint8_t>(content[0]) & 0x80) {
        content.insert(content.begin(), '\0');
    }
    return std::string{'\x02', static_cast<char>(content.size())} + content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (const auto signature = torvik::P256SignatureFromDer(input)) {
        const std::string body = DerInteger(signature->data()) + DerInteger(signature->data() + 32);
        if (std::string{'\x30', static_cast<char>(body.size())} + body != input) {
            std::abort();
        }
    }
    if (const auto key = torvik::P256PublicKeyFromBytes(input)) {
        if (size < 64 ||
            input.compare(size - 64, 64, reinterpret_cast<const char*>(key->data()), 64) != 0) {
            std::abort();
        }
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::wstring hex;
    for (const uint8_t byte : input) {
        hex += static_cast<wchar_t>(kDigits[byte >> 4]);
        hex += static_cast<wchar_t>(kDigits[byte & 0xf]);
    }
    if (torvik::BytesFromHex(hex) != input) {
        std::abort();
    }
    std::wstring wide(input.begin(), input.end());
    if (const auto bytes = torvik::BytesFromHex(wide); bytes && bytes->size() * 2 != wide.size()) {
        std::abort();
    }
    return 0;
}
