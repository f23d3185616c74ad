/*
 * Wraps CNG for ECDSA P-256 verification and for random bytes. The constructor opens the provider
 * and imports the 64-byte public key once. If either step fails, key_ stays empty, HasKey is
 * false, and every VerifySha256 returns false. Fill draws from the system's preferred generator in
 * ULONG-sized pieces.
 */
#include "platform/win32/Cng.h"

#include <algorithm>
#include <limits>

#include "common/Error.h"

namespace torvik::win32 {

CngSignatureVerifier::CngSignatureVerifier(const std::array<uint8_t, 64>& key) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(
            ::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0))) {
        // If the provider cannot be opened, both handles stay empty.
        return;
    }
    algorithm_.reset(algorithm);
    // BCRYPT_ECCKEY_BLOB followed by X and Y.
    std::array<uint8_t, sizeof(BCRYPT_ECCKEY_BLOB) + 64> blob{};
    // The header gives the P-256 public magic and a 32-byte coordinate length. X and Y follow it,
    // 64 bytes in all.
    const BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
    std::copy_n(reinterpret_cast<const uint8_t*>(&header), sizeof header, blob.begin());
    std::copy(key.begin(), key.end(), blob.begin() + sizeof header);
    BCRYPT_KEY_HANDLE imported = nullptr;
    // A point that is not on the curve fails the import and leaves key_ empty.
    if (BCRYPT_SUCCESS(::BCryptImportKeyPair(algorithm_.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB,
                                             &imported, blob.data(),
                                             static_cast<ULONG>(blob.size()), 0))) {
        key_.reset(imported);
    }
}

bool CngSignatureVerifier::VerifySha256(const std::array<uint8_t, 32>& digest,
                                        const std::array<uint8_t, 64>& signature) const {
    if (!key_) {
        return false;
    }
    // The API takes non-const buffers but only reads them.
    std::array<uint8_t, 32> hash = digest;
    std::array<uint8_t, 64> rs = signature;
    return BCRYPT_SUCCESS(::BCryptVerifySignature(key_.get(), nullptr, hash.data(),
                                                  static_cast<ULONG>(hash.size()), rs.data(),
                                                  static_cast<ULONG>(rs.size()), 0));
}

void CngRandomSource::Fill(uint8_t* out, size_t count) {
    while (count > 0) {
        // BCryptGenRandom takes a ULONG length, so a larger count is split; for example, 5 GiB
        // becomes 4 GiB - 1 bytes and then the remainder.
        const ULONG piece =
            static_cast<ULONG>(std::min<size_t>(count, std::numeric_limits<ULONG>::max()));
        // A null algorithm handle is allowed together with BCRYPT_USE_SYSTEM_PREFERRED_RNG.
        if (!BCRYPT_SUCCESS(
                ::BCryptGenRandom(nullptr, out, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            throw TorvikError(L"The system's random number generator failed.");
        }
        out += piece;
        count -= piece;
    }
}

} // namespace torvik::win32
