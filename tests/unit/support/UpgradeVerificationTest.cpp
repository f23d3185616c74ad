#include <gtest/gtest.h>

#include "common/Text.h"
#include "protocol/Sha256.h"
#include "support/UpgradeVerification.h"

namespace torvik {
namespace {

const std::wstring kCheckUrl = L"http://127.0.0.1:1245/CheckUpdates.aspx?app=torvik_updater";
const std::string kBuild = "MZ a new build of the program";

UpgradeReply Offer(const std::string& bytes = kBuild) {
    UpgradeReply reply;
    reply.latestVersion = L"2.1.0 build:346";
    reply.url = L"http://127.0.0.1:1245/builds/updater_setup.exe";
    reply.size = static_cast<int32_t>(bytes.size());
    reply.sha256 = WidenAscii(Sha256Hex(bytes));
    return reply;
}

TEST(UpgradeVerification, AcceptsTheAnnouncedBytesFromTheServiceHost) {
    EXPECT_EQ(CheckUpgradeOffer(Offer(), kCheckUrl), UpgradeRefusal::None);
    EXPECT_EQ(VerifyUpgradeDownload(Offer(), kCheckUrl, kBuild), UpgradeRefusal::None);
    UpgradeReply upper = Offer();
    upper.sha256 = UpperCaseAscii(upper.sha256);
    upper.url = L"HTTP://127.0.0.1/other/path.exe"; // another port, same host
    EXPECT_EQ(VerifyUpgradeDownload(upper, L"127.0.0.1:1245/CheckUpdates.aspx", kBuild),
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
        {"no digest", Offer().url, L"", UpgradeRefusal::NoDigest},
        {"a short digest", Offer().url, Offer().sha256.substr(1), UpgradeRefusal::NoDigest},
        {"a digest with a non-hex digit", Offer().url, L"g" + Offer().sha256.substr(1),
         UpgradeRefusal::NoDigest},
    };
    for (const auto& c : cases) {
        UpgradeReply reply = Offer();
        reply.url = c.url;
        reply.sha256 = c.sha256;
        EXPECT_EQ(CheckUpgradeOffer(reply, kCheckUrl), c.refusal) << c.what;
        EXPECT_EQ(VerifyUpgradeDownload(reply, kCheckUrl, kBuild), c.refusal) << c.what;
        EXPECT_FALSE(UpgradeRefusalMessage(c.refusal).empty());
    }
}

TEST(UpgradeVerification, RefusesTamperedDownloads) {
    std::string tampered = kBuild;
    tampered[3] ^= 1;
    EXPECT_EQ(VerifyUpgradeDownload(Offer(), kCheckUrl, tampered), UpgradeRefusal::DigestMismatch);
    EXPECT_EQ(VerifyUpgradeDownload(Offer(), kCheckUrl, kBuild + "!"),
              UpgradeRefusal::SizeMismatch);
    EXPECT_EQ(VerifyUpgradeDownload(Offer(), kCheckUrl, kBuild.substr(1)),
              UpgradeRefusal::SizeMismatch);
    UpgradeReply unreadableSize = Offer();
    unreadableSize.size = -1;
    EXPECT_EQ(VerifyUpgradeDownload(unreadableSize, kCheckUrl, kBuild),
              UpgradeRefusal::SizeMismatch);
    EXPECT_FALSE(UpgradeRefusalMessage(UpgradeRefusal::DigestMismatch).empty());
    EXPECT_FALSE(UpgradeRefusalMessage(UpgradeRefusal::SizeMismatch).empty());
    EXPECT_TRUE(UpgradeRefusalMessage(UpgradeRefusal::None).empty());
}

} // namespace
} // namespace torvik
