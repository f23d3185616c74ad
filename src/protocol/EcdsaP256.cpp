#include "protocol/EcdsaP256.h"

#include <algorithm>

namespace torvik {
namespace {

constexpr size_t kCoordinateBytes = 32;

// Reads one DER INTEGER at der[pos] into out (left-padded to 32 bytes) and
// moves pos past it.
bool ReadCoordinate(std::string_view der, size_t& pos, uint8_t* out) {
    if (der.size() - pos < 2 || static_cast<uint8_t>(der[pos]) != 0x02) {
        return false;
    }
    const size_t length = static_cast<uint8_t>(der[pos + 1]);
    pos += 2;
    if (length == 0 || length > kCoordinateBytes + 1 || der.size() - pos < length) {
        return false;
    }
    std::string_view value = der.substr(pos, length);
    pos += length;
    const auto first = static_cast<uint8_t>(value[0]);
    if (first & 0x80) {
        return false; // negative
    }
    if (first == 0) {
        // A leading zero is allowed only to keep a high bit from reading as
        // the sign.
        if (value.size() == 1 || !(static_cast<uint8_t>(value[1]) & 0x80)) {
            return false;
        }
        value.remove_prefix(1);
    }
    if (value.size() > kCoordinateBytes) {
        return false;
    }
    std::fill(out, out + kCoordinateBytes, uint8_t{0});
    std::copy(value.begin(), value.end(), out + (kCoordinateBytes - value.size()));
    return true;
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<P256Signature> P256SignatureFromDer(std::string_view der) {
    // 0x30, a short-form length, then the two integers.
    if (der.size() < 2 || static_cast<uint8_t>(der[0]) != 0x30) {
        return std::nullopt;
    }
    const size_t length = static_cast<uint8_t>(der[1]);
    if (length >= 0x80 || length != der.size() - 2) {
        return std::nullopt;
    }
    P256Signature signature{};
    size_t pos = 2;
    if (!ReadCoordinate(der, pos, signature.data()) ||
        !ReadCoordinate(der, pos, signature.data() + kCoordinateBytes) || pos != der.size()) {
        return std::nullopt;
    }
    const auto isZero = [](auto begin, auto end) {
        return std::all_of(begin, end, [](uint8_t b) { return b == 0; });
    };
    if (isZero(signature.begin(), signature.begin() + kCoordinateBytes) ||
        isZero(signature.begin() + kCoordinateBytes, signature.end())) {
        return std::nullopt;
    }
    return signature;
}

std::optional<P256PublicKey> P256PublicKeyFromBytes(std::string_view bytes) {
    // SEQUENCE { SEQUENCE { id-ecPublicKey, prime256v1 }, BIT STRING } up
    // to the point's first byte.
    static constexpr std::string_view kInfoPrefix(
        "\x30\x59\x30\x13\x06\x07\x2a\x86\x48\xce\x3d\x02\x01\x06\x08\x2a\x86\x48\xce\x3d\x03"
        "\x01\x07\x03\x42\x00",
        26);
    if (bytes.size() == kInfoPrefix.size() + 65 && bytes.starts_with(kInfoPrefix)) {
        bytes.remove_prefix(kInfoPrefix.size());
    }
    if (bytes.size() != 65 || bytes[0] != '\x04') {
        return std::nullopt;
    }
    bytes.remove_prefix(1);
    P256PublicKey key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

std::optional<std::string> BytesFromHex(std::wstring_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

} // namespace torvik
