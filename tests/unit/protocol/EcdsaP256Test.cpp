/*
 * Checks the strict readers around P-256 ECDSA. P256SignatureFromDer turns a DER SEQUENCE of two
 * INTEGERs into a 64-byte r‖s array, each half right-aligned. P256PublicKeyFromBytes accepts
 * either a key-info structure or a bare uncompressed point, and yields the 64 coordinate bytes.
 * BytesFromHex decodes test literals and is checked for strictness too. Invalid input gives an
 * empty (false) result rather than an exception.
 */
#include <gtest/gtest.h>

#include "protocol/EcdsaP256.h"
#include "upgrade_public_key.h"

namespace torvik {
namespace {

// Decodes a hex literal to raw bytes through value(), so every literal given here must be
// well-formed hex.
std::string Bytes(std::wstring_view hex) {
    return BytesFromHex(hex).value();
}

// Repeat("11", 32) gives 64 hex digits, which is 32 bytes of 0x11.
std::string Repeat(std::string_view hex, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += hex;
    }
    return out;
}

std::wstring Wide(const std::string& text) {
    // Widens each char on its own, which is enough for the ASCII hex used here.
    return {text.begin(), text.end()};
}

// As `openssl dgst -sha256 -sign` wrote it: r with its high bit set (33
// bytes with the sign byte), s with it clear (32 bytes).
constexpr wchar_t kOpensslSignature[] =
    L"3045022100d70d15affcd6f17f0aff15ea4d7b9db1934bc26cbaedaa4106584f1855a5c975"
    L"02206dcfb6134e832e6e2b540afb3e019c6fe6bad9af2e4600a5957839620713c8f8";

TEST(EcdsaP256, OpensslSignatureBecomesRAndS) {
    // r loses its 0x00 sign byte to fit 32 bytes, and s is copied as it is, so the result is the
    // two 32-byte values joined.
    const auto signature = P256SignatureFromDer(Bytes(kOpensslSignature));
    ASSERT_TRUE(signature);
    EXPECT_EQ(std::string(signature->begin(), signature->end()),
              Bytes(L"d70d15affcd6f17f0aff15ea4d7b9db1934bc26cbaedaa4106584f1855a5c975"
                    L"6dcfb6134e832e6e2b540afb3e019c6fe6bad9af2e4600a5957839620713c8f8"));
}

// Sequence of length 7: r is 020101 and s is 02020080. r lands in byte 31 and s in byte 63 after
// its sign byte is removed.
TEST(EcdsaP256, ShortIntegersArePaddedOnTheLeft) {
    // r = 0x01 (one byte), s = 0x0080 (the sign byte kept for 0x80).
    const auto padded = P256SignatureFromDer(Bytes(L"30070201010202"
                                                   L"0080"));
    ASSERT_TRUE(padded);
    P256Signature expected{};
    expected[31] = 0x01;
    expected[63] = 0x80;
    EXPECT_EQ(*padded, expected);
}

TEST(EcdsaP256, HostileSignaturesAreRefused) {
    const std::string r32 = "0220" + Repeat("11", 32);
    const std::string s32 = "0220" + Repeat("22", 32);
    // Each INTEGER is 2 header bytes plus 32 value bytes, 34 in all, and the two make 68 = 0x44.
    // That is why the valid base begins "3044".
    const std::string body = r32 + s32; // 68 bytes
    const struct {
        const char* what;
        std::string hex;
    } cases[] = {
        {"empty", ""},
        {"only the sequence tag", "30"},
        {"not a sequence", "31" + std::string("44") + body},
        {"sequence longer than the bytes", "3045" + body},
        {"sequence shorter than the bytes", "3043" + body},
        {"truncated in s", "3044" + body.substr(0, body.size() - 2)},
        {"long-form length", "308144" + body},
        {"bytes after the sequence", "3044" + body + "00"},
        {"one integer only", "3022" + r32},
        {"three integers", "3066" + body + s32},
        {"not an integer", "3044" + ("0420" + Repeat("11", 32)) + s32},
        {"integer longer than the rest", "3044" + ("0230" + Repeat("11", 32)) + s32},
        {"empty integer", "3024" + std::string("0200") + s32},
        {"negative r", "3044" + ("0220" + Repeat("81", 32)) + s32},
        {"needless leading zero", "3045" + ("022100" + Repeat("11", 32)) + s32},
        {"zero before a small byte", "3023" + std::string("02020001") + s32},
        {"33 significant bytes", "3045" + ("0221" + Repeat("11", 33)) + s32},
        {"34 bytes with the sign byte", "3046" + ("022200" + Repeat("81", 33)) + s32},
        {"r is zero", "3025" + std::string("020100") + s32},
        {"s is zero", "3025" + r32 + "020100"},
        {"s as two zero bytes", "3026" + r32 + "02020000"},
    };
    // Each case breaks one DER or range rule: a wrong length, a trailing byte, a negative or
    // non-minimal integer, more than 32 significant bytes, or r or s of zero.
    for (const auto& c : cases) {
        EXPECT_FALSE(P256SignatureFromDer(Bytes(Wide(c.hex)))) << c.what;
    }
    // Accepting the untouched base shows that each refusal above comes from the one change in its
    // case.
    EXPECT_TRUE(P256SignatureFromDer(Bytes(Wide("3044" + body)))) << "the cases' base is valid";
}

TEST(EcdsaP256, EveryTruncationOfAValidSignatureIsRefused) {
    const std::string der = Bytes(kOpensslSignature);
    // Every proper prefix, down to the empty one, must be refused, so no truncated length field
    // can lead to reading past the data.
    for (size_t length = 0; length < der.size(); ++length) {
        EXPECT_FALSE(P256SignatureFromDer(der.substr(0, length))) << length;
    }
}

TEST(EcdsaP256, PublicKeyFromEachFileForm) {
    const std::string point = Repeat("ab", 32) + Repeat("cd", 32);
    const std::string info =
        "3059301306072a8648ce3d020106082a8648ce3d030107034200" + std::string("04") + point;
    P256PublicKey expected{};
    std::fill(expected.begin(), expected.begin() + 32, uint8_t{0xab});
    std::fill(expected.begin() + 32, expected.end(), uint8_t{0xcd});
    // Both forms must give the same 64 bytes, X all 0xab and Y all 0xcd, with the 0x04 dropped.
    for (const std::string& hex : {info, "04" + point}) {
        const auto key = P256PublicKeyFromBytes(Bytes(Wide(hex)));
        ASSERT_TRUE(key) << hex;
        EXPECT_EQ(*key, expected);
    }
}

TEST(EcdsaP256, OtherKeysAreRefused) {
    const std::string point = Repeat("ab", 64);
    const struct {
        const char* what;
        std::string hex;
    } cases[] = {
        {"empty", ""},
        {"compressed point", "02" + Repeat("ab", 32)},
        {"coordinates without the point's 0x04", point},
        {"point without its 0x04", "05" + point},
        {"point one byte short", "04" + point.substr(2)},
        // The curve's object identifier with its last byte changed.
        {"another curve",
         "3059301306072a8648ce3d020106082a8648ce3d030122034200" + std::string("04") + point},
        {"key info with a compressed point",
         "3059301306072a8648ce3d020106082a8648ce3d030107034200" + std::string("02") + point},
        {"key info with bytes after it",
         "3059301306072a8648ce3d020106082a8648ce3d030107034200" + std::string("04") + point + "00"},
    };
    // Anything other than a 65-byte uncompressed point, bare or inside the exact prefix with no
    // trailing bytes, is refused.
    for (const auto& c : cases) {
        EXPECT_FALSE(P256PublicKeyFromBytes(Bytes(Wide(c.hex)))) << c.what;
    }
}

TEST(EcdsaP256, TheBuildsKeyIsUsable) {
    // The key file embedded in the build must parse, so a damaged or wrong-format key fails here
    // instead of at upgrade time.
    EXPECT_TRUE(P256PublicKeyFromBytes(std::string_view(
        reinterpret_cast<const char*>(kUpgradePublicKeyFile), sizeof kUpgradePublicKeyFile)));
}

TEST(EcdsaP256, HexIsReadStrictly) {
    // Two digits per byte in either case. An empty string is valid and gives empty bytes.
    EXPECT_EQ(BytesFromHex(L"00fFa5"), std::string("\x00\xff\xa5", 3));
    EXPECT_EQ(BytesFromHex(L""), std::string());
    // Odd length, a non-hex digit, whitespace, a "0x" prefix and a sign are each refused outright.
    for (const wchar_t* bad : {L"0", L"abc", L"0g", L"0 ", L" 00", L"0x00", L"-1"}) {
        EXPECT_FALSE(BytesFromHex(bad)) << bad;
    }
}

} // namespace
} // namespace torvik
