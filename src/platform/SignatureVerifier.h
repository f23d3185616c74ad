#pragma once
#include <array>
#include <cstdint>

namespace torvik {

// Checks ECDSA P-256 signatures against the public key it was made with
// (on Windows the system's own cryptography).
class SignatureVerifier {
public:
    virtual ~SignatureVerifier() = default;
    // Whether signature (r || s, 32 big-endian bytes each) signs the SHA-256
    // digest with the key. False for a wrong or malformed signature and
    // when the key could not be used at all.
    virtual bool VerifySha256(const std::array<uint8_t, 32>& digest,
                              const std::array<uint8_t, 64>& signature) const = 0;
};

} // namespace torvik
