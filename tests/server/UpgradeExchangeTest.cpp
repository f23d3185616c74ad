// The program's upgrade check and download against the real service on
// loopback: the reply the program reads and the bytes it verifies.
#include <gtest/gtest.h>

#include "HttplibWinHttp.h"
#include "RunningService.h"
#include "common/Text.h"
#include "fakes/FakeSignatureVerifier.h"
#include "platform/posix/PosixFileSystem.h"
#include "protocol/EcdsaP256.h"
#include "protocol/Sha256.h"
#include "server/SqlStorage.h"
#include "server/UpgradeOffer.h"
#include "service/Endpoints.h"
#include "support/UpgradeReply.h"
#include "support/UpgradeVerification.h"
#include "support/WinHttpX.h"
#include "upgrade_test_samples.h"

namespace torvik::server {
namespace {

// The explicit length 20 keeps the embedded NUL and also the literal's terminating NUL, since the
// literal has 19 characters. So the build is 20 bytes, the size the reply must announce.
const std::string kNewBuild = std::string("MZ\x90\0 the next build", 20);
// A real DER signature (openssl, at configure time) that the verifier below
// takes for the publisher's signature of kNewBuild.
const std::string kSignatureDer(reinterpret_cast<const char*>(kSampleSignature),
                                sizeof kSampleSignature);

// This gives a fake verifier that accepts only kSignatureDer over these bytes and counts its
// calls.
torvik::testing::FakeSignatureVerifier PublisherOf(const std::string& bytes) {
    return torvik::testing::PublisherOf(bytes, kSignatureDer);
}

// Each test has its own in-memory storage, a service on loopback, and the program's WinHTTP client
// over httplib with a POSIX file system.
class UpgradeExchange : public ::testing::Test {
protected:
    std::unique_ptr<SqlStorage> storage = SqlStorage::InMemory();
    std::unique_ptr<RunningService> running = std::make_unique<RunningService>(*storage);
    HttplibWinHttp winHttp;
    Latin1CodePage ansi;
    PosixFileSystem files;
    TWinHttpX http{winHttp, ansi, files};

    // SetUp runs after every member is initialized, so storage, running and publisher already
    // exist when each test starts with build 346 published.
    void SetUp() override { Publish("2.1.0 build:346", "updater_setup.exe", kNewBuild); }
    const torvik::testing::FakeSignatureVerifier publisher = PublisherOf(kNewBuild);

    void Publish(const std::string& version, const std::string& name, const std::string& bytes,
                 const std::string& signature = kSignatureDer) {
        // The release notes are stored with a bare "\n", and the reply returns them with "\r\n".
        storage->PublishBuild(
            NewPublishedBuild(version, name, bytes, "Faster checks.\nFewer clicks.", signature),
            bytes);
    }
    std::wstring CheckUrl() const {
        return L"http://127.0.0.1:" + std::to_wstring(running->Port()) + L"/" + kUpgradeCheckPath;
    }
    // This checks as build 345, which is lower than the published 346. EXPECT_TRUE does not stop
    // the test, so a non-reply is still parsed and the field checks that follow fail.
    UpgradeReply Check() {
        http.ExecuteUrl(WithBuildQuery(CheckUrl(), L"2.1.0 build:345"));
        EXPECT_TRUE(IsUpgradeReply(http.ResponseText()));
        return ReadUpgradeReply(http.ResultSl());
    }
    // ResultMs returns the raw body bytes, which the verification compares with the announced size
    // and digest.
    std::string Download(const std::wstring& url) {
        http.ExecuteUrl(url);
        return http.ResultMs();
    }
};

// The program's whole path runs here: check, vet the offer before downloading, download, then
// verify the bytes against the reply. The call count of 1 shows that verification consulted the
// signature verifier once.
TEST_F(UpgradeExchange, TheOfferedBuildArrivesAndPassesVerification) {
    const UpgradeReply reply = Check();
    EXPECT_EQ(reply.latestVersion, L"2.1.0 build:346");
    EXPECT_GT(BuildNumberOf(reply.latestVersion), BuildNumberOf(L"2.1.0 build:345"));
    EXPECT_EQ(reply.size, 20);
    EXPECT_EQ(reply.url, L"http://127.0.0.1:" + std::to_wstring(running->Port()) +
                             L"/builds/updater_setup.exe");
    EXPECT_EQ(reply.releaseNotes, L"Faster checks.\r\nFewer clicks.");
    EXPECT_EQ(GetFileNameFromUrl(reply.url), L"updater_setup.exe");
    EXPECT_EQ(CheckUpgradeOffer(reply, CheckUrl()), UpgradeRefusal::None);

    const std::string bytes = Download(reply.url);
    EXPECT_EQ(bytes, kNewBuild);
    EXPECT_EQ(VerifyUpgradeDownload(reply, CheckUrl(), bytes, publisher), UpgradeRefusal::None);
    EXPECT_EQ(publisher.calls, 1);
}

TEST_F(UpgradeExchange, TheSignatureTravelsByteForByteAndAnUnsignedBuildIsRefused) {
    // The reply carries the signature as hex, and BytesFromHex must restore the exact DER bytes.
    const UpgradeReply signed_ = Check();
    EXPECT_EQ(BytesFromHex(signed_.signature), kSignatureDer);

    // This republishes with an empty signature. Both the offer check and the download verification
    // refuse it with NoSignature, before any signature is checked.
    Publish("2.1.0 build:347", "updater_setup.exe", kNewBuild, "");
    const UpgradeReply unsigned_ = Check();
    EXPECT_EQ(unsigned_.latestVersion, L"2.1.0 build:347");
    EXPECT_EQ(unsigned_.signature, L"");
    EXPECT_EQ(CheckUpgradeOffer(unsigned_, CheckUrl()), UpgradeRefusal::NoSignature);
    EXPECT_EQ(VerifyUpgradeDownload(unsigned_, CheckUrl(), Download(unsigned_.url), publisher),
              UpgradeRefusal::NoSignature);
}

// The reply is taken before the file changes, so its size and digest describe kNewBuild. Changing
// byte 5 keeps 20 bytes and gives DigestMismatch, while adding a byte (21) gives SizeMismatch
// rather than a digest refusal.
TEST_F(UpgradeExchange, ABuildChangedAfterTheReplyIsRefused) {
    const UpgradeReply reply = Check();
    std::string tampered = kNewBuild;
    tampered[5] = 'X';
    Publish("2.1.0 build:346", "updater_setup.exe", tampered);
    EXPECT_EQ(VerifyUpgradeDownload(reply, CheckUrl(), Download(reply.url), publisher),
              UpgradeRefusal::DigestMismatch);
    Publish("2.1.0 build:346", "updater_setup.exe", tampered + "!");
    EXPECT_EQ(VerifyUpgradeDownload(reply, CheckUrl(), Download(reply.url), publisher),
              UpgradeRefusal::SizeMismatch);
}

// An unknown file gets 404, and another app gets an "error: " text instead of an offer. A
// lowercased path still reaches the check.
TEST_F(UpgradeExchange, UnknownBuildsAndApplicationsGetNoOffer) {
    http.ExecuteUrl(L"http://127.0.0.1:" + std::to_wstring(running->Port()) +
                    L"/builds/nothing.exe");
    EXPECT_EQ(http.errorCode(), 404);
    EXPECT_FALSE(IsUpgradeReply(http.ResponseText()));
    http.ExecuteUrl(L"http://127.0.0.1:" + std::to_wstring(running->Port()) +
                    L"/CheckUpdates.aspx?app=other&build=1.0.0%20build:1");
    // Calling rfind at position 0 is a prefix test: 0 means the text starts with "error: ".
    EXPECT_EQ(http.ResponseText().rfind(L"error: ", 0), 0u);
    // The path's letter case does not matter, as for every page.
    http.ExecuteUrl(L"http://127.0.0.1:" + std::to_wstring(running->Port()) +
                    L"/torviksoftware/checkupdates.aspx?app=torvik_updater");
    EXPECT_TRUE(IsUpgradeReply(http.ResponseText()));
}

} // namespace
} // namespace torvik::server
