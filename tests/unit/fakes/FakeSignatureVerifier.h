#pragma once
#include <optional>

#include "platform/SignatureVerifier.h"

namespace torvik::testing {

// Accepts exactly one pair of digest and signature (r || s), and records
// what it was asked last.
class FakeSignatureVerifier : public SignatureVerifier {
public:
    std::optional<std::array<uint8_t, 32>> goodDigest;
    std::optional<std::array<uint8_t, 64>> goodSignature;
    mutable int calls = 0;

    bool VerifySha256(const std::array<uint8_t, 32>& digest,
                      const std::array<uint8_t, 64>& signature) const override {
        ++calls;
        return digest == goodDigest && signature == goodSignature;
    }
};

} // namespace torvik::testing
