#pragma once
#include <optional>
#include <string>

#include "platform/SignatureVerifier.h"
#include "protocol/EcdsaP256.h"
#include "protocol/Sha256.h"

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

// A verifier that takes der (a DER signature) for the publisher's signature
// of bytes, and nothing else.
inline FakeSignatureVerifier PublisherOf(const std::string& bytes, const std::string& der) {
    FakeSignatureVerifier verifier;
    Sha256 hash;
    hash.Update(bytes);
    verifier.goodDigest = hash.Finish();
    verifier.goodSignature = P256SignatureFromDer(der);
    return verifier;
}

} // namespace torvik::testing
