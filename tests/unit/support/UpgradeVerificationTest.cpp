/*
 * Tests the two trust checks on an offered upgrade: CheckUpgradeOffer judges the reply before
 * anything is fetched, and VerifyUpgradeDownload gives the same refusals for the offer and then
 * judges the received bytes against the announced size, SHA-256 digest and publisher signature.
 * Offer builds a reply that agrees with given bytes and kPublisher accepts exactly one signature
 * over kBuild's digest, so each test changes one thing and expects one UpgradeRefusal. Refusals
 * other than None must carry a non-empty message for the user.
 */
#include <gtest/gtest.h>

#include "common/Text.h"
#include "fakes/FakeSignatureVerifier.h"
#include "protocol/EcdsaP256.h"
#include "protocol/Sha256.h"
#include "support/UpgradeVerification.h"
#include "upgrade_test_samples.h"

namespace torvik {
namespace {

// A plain http check on the loopback host, so downloads from that host pass and plain http
// downloads are allowed.
const std::wstring kCheckUrl = L"http://127.0.0.1:1245/CheckUpdates.aspx?app=torvik_updater";
const std::string kBuild = "MZ a new build of the program";

// Each byte becomes two lower-case hex digits, high nibble first, so a byte table can be placed in
// a reply as text.
std::wstring HexText(const unsigned char* bytes, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0xf];
    }
    return WidenAscii(hex);
}

// A real DER signature (made by openssl at configure time); the verifier
// below takes it for the publisher's signature of kBuild.
const std::wstring kSignature = HexText(kSampleSignature, sizeof kSampleSignature);

// Size and digest are computed from the given bytes so they agree with them, while the signature
// stays kSignature whatever the bytes are; other bytes can then only fail on the signature.
UpgradeReply Offer(const std::string& bytes = kBuild) {
    UpgradeReply reply;
    reply.latestVersion = L"2.1.0 build:346";
    reply.url = L"http://127.0.0.1:1245/builds/updater_setup.exe";
    reply.size = static_cast<int32_t>(bytes.size());
    reply.sha256 = WidenAscii(Sha256Hex(bytes));
    reply.signature = kSignature;
    return reply;
}

// Accepts the signature above for kBuild's digest and nothing else.
testing::FakeSignatureVerifier Publisher() {
    testing::FakeSignatureVerifier verifier;
    Sha256 hash;
    hash.Update(kBuild);
    verifier.goodDigest = hash.Finish();
    verifier.goodSignature = P256SignatureFromDer(
        std::string(reinterpret_cast<const char*>(kSampleSignature), sizeof kSampleSignature));
    return verifier;
}
const testing::FakeSignatureVerifier kPublisher = Publisher();

TEST(UpgradeVerification, AcceptsTheAnnouncedBytesFromTheServiceHost) {
    EXPECT_EQ(CheckUpgradeOffer(Offer(), kCheckUrl), UpgradeRefusal::None);
    EXPECT_EQ(VerifyUpgradeDownload(Offer(), kCheckUrl, kBuild, kPublisher), UpgradeRefusal::None);
    // The digest and the scheme are compared without regard to case, the check address here has no
    // scheme at all, and a different port on the same host still passes.
    UpgradeReply upper = Offer();
    upper.sha256 = UpperCaseAscii(upper.sha256);
    upper.url = L"HTTP://127.0.0.1/other/path.exe"; // another port, same host
    EXPECT_EQ(VerifyUpgradeDownload(upper, L"127.0.0.1:1245/CheckUpdates.aspx", kBuild, kPublisher),
              UpgradeRefusal::None);
}

TEST(UpgradeVerification, RefusesOffersItCannotTrust) {
    const struct {
        const char* what;
        std::wstring url;
        std::wstring sha256;
        UpgradeRefusal refusal;
    } cases[] = {
        {"another host", L"http://example.net/builds/updater_setup.exe", Offer().sha256,
         UpgradeRefusal::ForeignHost},
        {"the host as user name", L"http://127.0.0.1@example.net/updater_setup.exe", Offer().sha256,
         UpgradeRefusal::ForeignHost},
        {"no host at all", L"updater_setup.exe", Offer().sha256, UpgradeRefusal::ForeignHost},
        {"a way out of the temporary folder",
         L"http://127.0.0.1:1245/builds/..\\..\\Startup\\x.exe", Offer().sha256,
         UpgradeRefusal::UnsafeFileName},
        {"a drive", L"http://127.0.0.1:1245/C:x.exe", Offer().sha256,
         UpgradeRefusal::UnsafeFileName},
        {"a query", L"http://127.0.0.1:1245/builds/a.exe?v=2", Offer().sha256,
         UpgradeRefusal::UnsafeFileName},
        {"no file name", L"http://127.0.0.1:1245/builds/", Offer().sha256,
         UpgradeRefusal::UnsafeFileName},
        {"only dots", L"http://127.0.0.1:1245/builds/..", Offer().sha256,
         UpgradeRefusal::UnsafeFileName},
        {"plain http where the check is https", L"http://127.0.0.1:1245/builds/updater_setup.exe",
         Offer().sha256, UpgradeRefusal::InsecureScheme},
        {"no digest", Offer().url, L"", UpgradeRefusal::NoDigest},
        {"a short digest", Offer().url, Offer().sha256.substr(1), UpgradeRefusal::NoDigest},
        {"a digest with a non-hex digit", Offer().url, L"g" + Offer().sha256.substr(1),
         UpgradeRefusal::NoDigest},
    };
    // Each case replaces only the URL and digest of a valid offer. The user-name case shows the
    // host is taken after the '@', and the file-name cases refuse path separators, drive colons,
    // queries, empty names and names of only dots; a digest must be 64 hex digits.
    for (const auto& c : cases) {
        UpgradeReply reply = Offer();
        reply.url = c.url;
        reply.sha256 = c.sha256;
        // An insecure scheme is only refused when the check itself used https, so that case gets
        // its own check address and skips the message check through the continue.
        if (c.refusal == UpgradeRefusal::InsecureScheme) {
            const std::wstring secureCheck = L"https://127.0.0.1:1245/CheckUpdates.aspx";
            EXPECT_EQ(CheckUpgradeOffer(reply, secureCheck), c.refusal) << c.what;
            EXPECT_EQ(VerifyUpgradeDownload(reply, secureCheck, kBuild, kPublisher), c.refusal);
            continue;
        }
        EXPECT_EQ(CheckUpgradeOffer(reply, kCheckUrl), c.refusal) << c.what;
        EXPECT_EQ(VerifyUpgradeDownload(reply, kCheckUrl, kBuild, kPublisher), c.refusal) << c.what;
        EXPECT_FALSE(UpgradeRefusalMessage(c.refusal).empty());
    }
}

TEST(UpgradeVerification, RefusesTamperedDownloads) {
    std::string tampered = kBuild;
    // Flipping the low bit of one byte keeps the size, so only the digest differs.
    tampered[3] ^= 1;
    EXPECT_EQ(VerifyUpgradeDownload(Offer(), kCheckUrl, tampered, kPublisher),
              UpgradeRefusal::DigestMismatch);
    // Size is judged before the digest: one extra or one missing byte reports SizeMismatch
    // although the digest differs too.
    EXPECT_EQ(VerifyUpgradeDownload(Offer(), kCheckUrl, kBuild + "!", kPublisher),
              UpgradeRefusal::SizeMismatch);
    EXPECT_EQ(VerifyUpgradeDownload(Offer(), kCheckUrl, kBuild.substr(1), kPublisher),
              UpgradeRefusal::SizeMismatch);
    UpgradeReply unreadableSize = Offer();
    // -1 is what an unreadable size section gives; it is refused even though the bytes arrived.
    unreadableSize.size = -1;
    EXPECT_EQ(VerifyUpgradeDownload(unreadableSize, kCheckUrl, kBuild, kPublisher),
              UpgradeRefusal::NoSize);
    EXPECT_FALSE(UpgradeRefusalMessage(UpgradeRefusal::DigestMismatch).empty());
    EXPECT_FALSE(UpgradeRefusalMessage(UpgradeRefusal::SizeMismatch).empty());
    EXPECT_TRUE(UpgradeRefusalMessage(UpgradeRefusal::None).empty());
}

TEST(UpgradeVerification, TheDownloadKeepsTheSchemeOfTheCheck) {
    const struct {
        const wchar_t* check;
        const wchar_t* download;
        bool allowed;
    } cases[] = {
        {L"https://127.0.0.1/CheckUpdates.aspx", L"https://127.0.0.1/builds/a.exe", true},
        {L"https://127.0.0.1/CheckUpdates.aspx", L"http://127.0.0.1/builds/a.exe", false},
        {L"https://127.0.0.1/CheckUpdates.aspx", L"HTTP://127.0.0.1/builds/a.exe", false},
        {L"HTTPS://127.0.0.1/CheckUpdates.aspx", L"http://127.0.0.1/builds/a.exe", false},
        {L"https://127.0.0.1/CheckUpdates.aspx", L"ftp://127.0.0.1/builds/a.exe", false},
        {L"http://127.0.0.1/CheckUpdates.aspx", L"http://127.0.0.1/builds/a.exe", true},
        {L"http://127.0.0.1/CheckUpdates.aspx", L"https://127.0.0.1/builds/a.exe", true},
        {L"http://127.0.0.1/CheckUpdates.aspx", L"ftp://127.0.0.1/builds/a.exe", false},
        {L"127.0.0.1/CheckUpdates.aspx", L"http://127.0.0.1/builds/a.exe", true},
        {L"https://127.0.0.1/CheckUpdates.aspx", L"127.0.0.1/builds/a.exe", false},
    };
    // KeepsCheckScheme takes the download address first. An https check demands an https download,
    // compared without regard to case; a plain http or schemeless check allows http or https; ftp
    // is never allowed, and a download without a scheme fails under an https check.
    // CheckUpgradeOffer agrees with KeepsCheckScheme on every row.
    for (const auto& c : cases) {
        EXPECT_EQ(KeepsCheckScheme(c.download, c.check), c.allowed) << c.check << " " << c.download;
        UpgradeReply reply = Offer();
        reply.url = c.download;
        const UpgradeRefusal refusal = CheckUpgradeOffer(reply, c.check);
        EXPECT_EQ(refusal == UpgradeRefusal::None, c.allowed) << c.check << " " << c.download;
    }
}

TEST(UpgradeVerification, OnlyThePublishersSignatureOfTheBytesPasses) {
    const struct {
        const char* what;
        std::wstring signature;
        UpgradeRefusal before, after;
    } cases[] = {
        {"no signature", L"", UpgradeRefusal::NoSignature, UpgradeRefusal::NoSignature},
        {"not hexadecimal", L"zz" + kSignature.substr(2), UpgradeRefusal::BadSignature,
         UpgradeRefusal::BadSignature},
        {"truncated DER", kSignature.substr(0, kSignature.size() - 2), UpgradeRefusal::BadSignature,
         UpgradeRefusal::BadSignature},
        {"another key's signature",
         HexText(kSampleStrangerSignature, sizeof kSampleStrangerSignature), UpgradeRefusal::None,
         UpgradeRefusal::BadSignature},
        {"the publisher's, in upper case", UpperCaseAscii(kSignature), UpgradeRefusal::None,
         UpgradeRefusal::None},
    };
    // Before the download only the signature's form can be judged, so another key's well-formed
    // signature passes CheckUpgradeOffer and is refused only once the verifier sees it; upper-case
    // hex digits are accepted.
    for (const auto& c : cases) {
        UpgradeReply reply = Offer();
        reply.signature = c.signature;
        EXPECT_EQ(CheckUpgradeOffer(reply, kCheckUrl), c.before) << c.what;
        EXPECT_EQ(VerifyUpgradeDownload(reply, kCheckUrl, kBuild, kPublisher), c.after) << c.what;
        // Holds when the refusal is None or has a message.
        EXPECT_FALSE(UpgradeRefusalMessage(c.after).empty() && c.after != UpgradeRefusal::None);
    }
    // The digest handed over is that of the bytes received: another file
    // with its own correct size and digest still fails on the signature.
    const std::string other = "MZ another program entirely";
    EXPECT_EQ(VerifyUpgradeDownload(Offer(other), kCheckUrl, other, kPublisher),
              UpgradeRefusal::BadSignature);
    // A key that verifies nothing refuses everything.
    EXPECT_EQ(VerifyUpgradeDownload(Offer(), kCheckUrl, kBuild, testing::FakeSignatureVerifier{}),
              UpgradeRefusal::BadSignature);
}

TEST(UpgradeVerification, RefusesOffersWithoutASize) {
    // A size of 0 counts as missing, the same as -1.
    for (const int32_t size : {-1, 0}) {
        UpgradeReply reply = Offer();
        reply.size = size;
        EXPECT_EQ(CheckUpgradeOffer(reply, kCheckUrl), UpgradeRefusal::NoSize) << size;
    }
    EXPECT_FALSE(UpgradeRefusalMessage(UpgradeRefusal::NoSize).empty());
}

} // namespace
} // namespace torvik
