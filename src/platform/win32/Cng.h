#pragma once
#include <windows.h>

#include <bcrypt.h>

#include "platform/RandomSource.h"
#include "platform/SignatureVerifier.h"
#include "platform/win32/UniqueHandle.h"

namespace torvik::win32 {

struct CngAlgorithmTraits {
    using Handle = BCRYPT_ALG_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::BCryptCloseAlgorithmProvider(h, 0); }
};
struct CngKeyTraits {
    using Handle = BCRYPT_KEY_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::BCryptDestroyKey(h); }
};
using UniqueCngAlgorithm = UniqueHandle<CngAlgorithmTraits>;
using UniqueCngKey = UniqueHandle<CngKeyTraits>;

// ECDSA P-256 through CNG with one public key, imported once.
class CngSignatureVerifier : public SignatureVerifier {
public:
    // key: the point's X and Y, 32 big-endian bytes each.
    explicit CngSignatureVerifier(const std::array<uint8_t, 64>& key);
    // Whether the key was imported (a point on the curve).
    bool HasKey() const { return static_cast<bool>(key_); }
    bool VerifySha256(const std::array<uint8_t, 32>& digest,
                      const std::array<uint8_t, 64>& signature) const override;

private:
    UniqueCngAlgorithm algorithm_;
    UniqueCngKey key_;
};

// BCryptGenRandom with the system's preferred generator.
class CngRandomSource : public RandomSource {
public:
    void Fill(uint8_t* out, size_t count) override;
};

} // namespace torvik::win32
