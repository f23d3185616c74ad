#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvik {

// The publisher's public key as the system's cryptography imports it: the
// point's X and Y coordinates, 32 big-endian bytes each.
using P256PublicKey = std::array<uint8_t, 64>;
// An ECDSA P-256 signature as the system's cryptography verifies it: r and
// s, 32 big-endian bytes each.
using P256Signature = std::array<uint8_t, 64>;

// The signature `openssl dgst -sign` writes (DER: a SEQUENCE of the two
// INTEGERs r and s) as r || s. Strict DER only: short-form lengths that
// match the bytes exactly, minimal non-negative integers of at most 32
// significant bytes (33 with the zero byte that keeps the sign), neither
// of them zero, nothing after the sequence. Nothing otherwise.
std::optional<P256Signature> P256SignatureFromDer(std::string_view der);

// A P-256 public key from the bytes of a key file: the DER
// SubjectPublicKeyInfo `openssl ec -pubout -outform DER` writes, or the
// uncompressed point (0x04, X, Y). Nothing for anything else (another
// curve, a compressed point, other lengths).
std::optional<P256PublicKey> P256PublicKeyFromBytes(std::string_view bytes);

// Bytes from hexadecimal text (either letter case, no separators); nothing
// for an odd count of digits or any other character.
std::optional<std::string> BytesFromHex(std::wstring_view hex);

} // namespace torvik
