// The system's cryptography through CNG: the publisher's signatures that
// openssl made at configure time (cmake/UpgradeKey.cmake) verify, and
// nothing changed or signed by another key does; the random source.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/Text.h"
#include "platform/win32/Cng.h"
#include "protocol/EcdsaP256.h"
#include "protocol/ServiceHeader.h"
#include "protocol/Sha256.h"
#include "support/UpgradeVerification.h"
#include "upgrade_public_key.h"
#include "upgrade_test_samples.h"

namespace torvik::win32 {
namespace {

// Views a fixed-size byte array as a string_view of all N bytes, with no terminator assumed, so
// zero bytes inside the sample are kept; for a 3-byte array the view has length 3.
template <size_t N> std::string_view Bytes(const unsigned char (&array)[N]) {
    return {reinterpret_cast<const char*>(array), N};
}

// Hashes the whole input in one Update and returns the 32-byte SHA-256 digest, which VerifySha256
// takes in place of the message itself.
std::array<uint8_t, 32> DigestOf(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.Finish();
}

// A std::string copy of the signed sample, so tests can flip bytes in copies of it and append to
// it.
const std::string kMessage = kSignedSample;

// Each test gets freshly parsed keys and signatures; value() throws on an empty optional, so a
// sample that fails to parse fails the test when the fixture is built.
class CngSignatures : public ::testing::Test {
protected:
    const P256PublicKey key = P256PublicKeyFromBytes(Bytes(kSamplePublicKeyFile)).value();
    const P256Signature signature = P256SignatureFromDer(Bytes(kSampleSignature)).value();
    const P256Signature stranger = P256SignatureFromDer(Bytes(kSampleStrangerSignature)).value();
    // Declared after key, so key is initialized first; the verifier is built from that already
    // parsed key.
    const CngSignatureVerifier verifier{key};
};

TEST_F(CngSignatures, ThePublishersSignatureVerifies) {
    ASSERT_TRUE(verifier.HasKey());
    EXPECT_TRUE(verifier.VerifySha256(DigestOf(kMessage), signature));
}

TEST_F(CngSignatures, OneChangedByteAnywhereIsRefused) {
    // Flips the lowest bit of each message byte in turn, so a message of n bytes yields n
    // different digests, and every one of them must be refused.
    for (size_t i = 0; i < kMessage.size(); ++i) {
        std::string changed = kMessage;
        changed[i] ^= 0x01;
        EXPECT_FALSE(verifier.VerifySha256(DigestOf(changed), signature)) << "message byte " << i;
    }
    // Flips the top bit of each signature byte, checked against the digest of the unchanged
    // message.
    for (size_t i = 0; i < signature.size(); ++i) {
        P256Signature changed = signature;
        changed[i] ^= 0x80;
        EXPECT_FALSE(verifier.VerifySha256(DigestOf(kMessage), changed)) << "signature byte " << i;
    }
    // A change of length rather than content: one byte appended.
    EXPECT_FALSE(verifier.VerifySha256(DigestOf(kMessage + "\n"), signature));
}

TEST_F(CngSignatures, AnotherKeysSignatureIsRefused) {
    EXPECT_FALSE(verifier.VerifySha256(DigestOf(kMessage), stranger));
}

// Windows refuses such a key at the import; Wine's CNG takes it and then
// verifies nothing with it. Either way no signature passes.
TEST_F(CngSignatures, APointOffTheCurveVerifiesNothing) {
    // Flips the low bit of the key's byte at index 63; the resulting point is off the curve, so
    // verification must fail whether the import refuses the key or accepts it.
    P256PublicKey off = key;
    off[63] ^= 0x01;
    const CngSignatureVerifier broken(off);
    EXPECT_FALSE(broken.VerifySha256(DigestOf(kMessage), signature));
    const CngSignatureVerifier zero(P256PublicKey{});
    EXPECT_FALSE(zero.VerifySha256(DigestOf(kMessage), signature));
}

TEST_F(CngSignatures, TheProgramsOwnKeyImports) {
    // The program's own key goes through the same parsing as the sample key; ASSERT_TRUE stops the
    // test before an empty optional is dereferenced.
    const auto own = P256PublicKeyFromBytes(Bytes(kUpgradePublicKeyFile));
    ASSERT_TRUE(own);
    EXPECT_TRUE(CngSignatureVerifier(*own).HasKey());
}

// The whole verification of a download, with the system's cryptography.
TEST_F(CngSignatures, ADownloadPassesOnlyWithThePublishersSignature) {
    // Turns each byte into two lowercase hex digits, high nibble first, so byte 0x3F becomes "3f";
    // the cast to uint8_t keeps a negative char from sign-extending before the shift.
    const auto hex = [](std::string_view der) {
        std::string text;
        for (const char c : der) {
            static constexpr char kDigits[] = "0123456789abcdef";
            text += kDigits[static_cast<uint8_t>(c) >> 4];
            text += kDigits[static_cast<uint8_t>(c) & 0xf];
        }
        return WidenAscii(text);
    };
    UpgradeReply reply;
    reply.latestVersion = L"2.1.0 build:346";
    reply.url = L"http://127.0.0.1:1245/builds/updater_setup.exe";
    // Size, hash and signature all describe kMessage, so the two calls below differ only in the
    // signature.
    reply.size = static_cast<int32_t>(kMessage.size());
    reply.sha256 = WidenAscii(Sha256Hex(kMessage));
    reply.signature = hex(Bytes(kSampleSignature));
    const std::wstring check = L"http://127.0.0.1:1245/CheckUpdates.aspx";
    EXPECT_EQ(VerifyUpgradeDownload(reply, check, kMessage, verifier), UpgradeRefusal::None);
    // Size and hash still match the download; only the stranger's signature makes it refused as
    // BadSignature.
    reply.signature = hex(Bytes(kSampleStrangerSignature));
    EXPECT_EQ(VerifyUpgradeDownload(reply, check, kMessage, verifier),
              UpgradeRefusal::BadSignature);
}

// Two 64-byte fills must differ, and 50 ids made from the same number with this random source must
// all be distinct.
TEST(CngRandomSource, FillsWithDifferingBytesAndMakesWellFormedIds) {
    CngRandomSource random;
    std::array<uint8_t, 64> first{}, second{};
    random.Fill(first.data(), first.size());
    random.Fill(second.data(), second.size());
    EXPECT_NE(first, second);
    std::set<std::wstring> ids;
    for (int i = 0; i < 50; ++i) {
        const std::wstring id = NewUserId(41395.5, random);
        // Each id is 5 + 20 + 1 + 23 = 49 characters long, and the 20 characters starting at
        // offset 5 must be uppercase ASCII letters.
        ASSERT_EQ(id.size(), 5u + 20 + 1 + 23) << id;
        for (const wchar_t c : id.substr(5, 20)) {
            ASSERT_TRUE(c >= L'A' && c <= L'Z') << id;
        }
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 50u);
}

} // namespace
} // namespace torvik::win32
