#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace torvik {

// SHA-256 (FIPS 180-4) of a byte string, fed in pieces of any size.
class Sha256 {
public:
    Sha256();
    void Update(std::string_view bytes);
    // The digest; the object is spent afterwards.
    std::array<uint8_t, 32> Finish();

private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t totalBytes_ = 0;
};

// The digest of bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);
// A digest as 64 lower-case hexadecimal digits.
std::string DigestHex(const std::array<uint8_t, 32>& digest);

} // namespace torvik
