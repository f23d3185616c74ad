// The background upgrade check against the real service on loopback.
#include <gtest/gtest.h>

#include "HttplibWinHttp.h"
#include "RunningService.h"
#include "common/Text.h"
#include "fakes/FakeFileSystem.h"
#include "fakes/SteppingSleeper.h"
#include "server/SqlStorage.h"
#include "server/UpgradeOffer.h"
#include "service/Endpoints.h"
#include "support/UpgradeReply.h"
#include "support/WinHttpX.h"
#include "ui/ThreadCheckUpdates.h"

namespace torvik::server {
namespace {

using namespace std::chrono_literals;

// Each test gets a fresh in-memory storage and a service listening on loopback. The three
// callbacks handed to RunCheckUpdates record the messages shown, every URL fetched and every reply
// handed over, and the assertions read those vectors.
class ThreadCheckUpdatesTest : public ::testing::Test {
protected:
    std::unique_ptr<SqlStorage> storage = SqlStorage::InMemory();
    // This must be declared after storage because it is built from *storage and members initialize
    // in declaration order. They are destroyed in reverse, so the service stops before its storage
    // goes away.
    std::unique_ptr<RunningService> running = std::make_unique<RunningService>(*storage);
    HttplibWinHttp winHttp;
    Latin1CodePage ansi;
    torvik::testing::FakeFileSystem noFiles;
    TWinHttpX client{winHttp, ansi, noFiles};
    torvik::testing::SteppingSleeper sleeper;
    std::atomic<bool> shutdown{false};
    std::vector<std::wstring> urls, handedOver, messages;

    std::wstring UpgradeUrl(int port) const {
        return L"http://127.0.0.1:" + std::to_wstring(port) + L"/" + kUpgradeCheckPath;
    }
    // An empty upgradeUrl means the running service's check path. The assertions read the vectors
    // right after Run returns, so RunCheckUpdates does all its pauses and requests before
    // returning.
    void Run(const std::wstring& version, std::wstring upgradeUrl = L"") {
        RunCheckUpdates({upgradeUrl.empty() ? UpgradeUrl(running->Port()) : upgradeUrl, version,
                         sleeper, shutdown,
                         [this](const std::wstring& text) { messages.push_back(text); },
                         [this](const std::wstring& url) {
                             // The URL is recorded before the request, so an attempt is counted
                             // even when the connection fails, as it does with port 1.
                             urls.push_back(url);
                             client.ExecuteUrl(url);
                             return client.ResponseText();
                         },
                         [this](const std::wstring& reply) { handedOver.push_back(reply); }});
    }
    void Publish(const std::string& version) {
        storage->PublishBuild(NewPublishedBuild(version, "updater_setup.exe", "MZ", ""), "MZ");
    }
};

// The pause is exactly one 5000 ms step before the only request. Because build 346 is higher than
// 345, the raw reply reaches handedOver, and no message is shown.
TEST_F(ThreadCheckUpdatesTest, AHigherBuildIsHandedToTheMainThreadAfterFiveSeconds) {
    Publish("2.1.0 build:346");
    Run(L"2.1.0 build:345");
    EXPECT_EQ(sleeper.slept, (std::vector<std::chrono::milliseconds>{5000ms}));
    // The blank goes to the client unchanged; the client escapes it.
    EXPECT_EQ(urls,
              (std::vector<std::wstring>{UpgradeUrl(running->Port()) + L"&build=2.1.0 build:345"}));
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(ReadUpgradeReply(TextToLines(handedOver[0])).latestVersion, L"2.1.0 build:346");
    EXPECT_TRUE(messages.empty());
}

TEST_F(ThreadCheckUpdatesTest, TheSameOrALowerBuildOpensNoWindow) {
    // Each offered version is not higher than 345: an equal one, a lower one, and one without a
    // build number. Each Run makes exactly one request, three in all, because a valid reply needs
    // no retry.
    for (const char* offered : {"2.1.0 build:345", "2.1.0 build:344", "2.1.0.0"}) {
        Publish(offered);
        Run(L"2.1.0 build:345");
        EXPECT_TRUE(handedOver.empty()) << offered;
    }
    EXPECT_EQ(urls.size(), 3u);
}

TEST_F(ThreadCheckUpdatesTest, OneRetryTwoSecondsLaterThenSilence) {
    // With nothing published, the service answers with an error text. RunCheckUpdates then pauses
    // 2000 ms, retries once and gives up without handing anything over.
    Run(L"2.1.0 build:345"); // nothing published: "error: ..."
    EXPECT_EQ(urls.size(), 2u);
    EXPECT_EQ(sleeper.slept, (std::vector<std::chrono::milliseconds>{5000ms, 2000ms}));
    EXPECT_TRUE(handedOver.empty());

    urls.clear();
    // Nothing listens on port 1, so a connection failure also gets exactly one retry, two URLs in
    // all.
    Run(L"2.1.0 build:345", UpgradeUrl(1)); // no service at all
    EXPECT_EQ(urls.size(), 2u);
    EXPECT_TRUE(handedOver.empty());
}

TEST_F(ThreadCheckUpdatesTest, ShutdownDuringTheFirstPauseEndsIt) {
    Publish("2.1.0 build:346");
    // The flag is set before the first 5000 ms pause, so the check ends there without sending any
    // request.
    shutdown = true;
    Run(L"2.1.0 build:345");
    EXPECT_TRUE(urls.empty());
    EXPECT_TRUE(handedOver.empty());
}

// The builds 34077 and 34076 trigger kCompilerBuildMessage exactly once. The offer is still handed
// over, so the message does not stop the check.
TEST_F(ThreadCheckUpdatesTest, ACompilerBuildNumberIsPointedOutAndTheCheckGoesOn) {
    Publish("2.1.0 build:34077");
    Run(L"2.1.0 build:34076");
    EXPECT_EQ(messages, (std::vector<std::wstring>{kCompilerBuildMessage}));
    EXPECT_EQ(handedOver.size(), 1u);
}

// A nonzero first argument gives Destroy whatever the two flags are, in both cases shown. At zero,
// either flag gives Show and neither gives Close.
TEST(UpgradeWindowFate, ShownWhenAskedOrOfferedAndDestroyedAfterAnError) {
    EXPECT_EQ(FateOfUpgradeWindow(0, false, true), UpgradeWindowFate::Show);
    EXPECT_EQ(FateOfUpgradeWindow(0, true, false), UpgradeWindowFate::Show);
    EXPECT_EQ(FateOfUpgradeWindow(0, false, false), UpgradeWindowFate::Close);
    EXPECT_EQ(FateOfUpgradeWindow(1, true, true), UpgradeWindowFate::Destroy);
    EXPECT_EQ(FateOfUpgradeWindow(2, false, true), UpgradeWindowFate::Destroy);
}

} // namespace
} // namespace torvik::server
