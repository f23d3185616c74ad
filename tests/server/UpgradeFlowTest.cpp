// The "Live Update" window's flow against the real service on loopback:
// the check and its attempts, the result's texts and colours, the verified
// download with its marker and the hand-over to the downloaded build.
#include <gtest/gtest.h>

#include "HttplibWinHttp.h"
#include "RunningService.h"
#include "fakes/FakeFileSystem.h"
#include "fakes/FakeSignatureVerifier.h"
#include "fakes/FakeUpgradeView.h"
#include "fakes/SteppingSleeper.h"
#include "protocol/EcdsaP256.h"
#include "protocol/Sha256.h"
#include "server/SqlStorage.h"
#include "server/UpgradeOffer.h"
#include "service/Endpoints.h"
#include "support/WinHttpX.h"
#include "ui/UpgradeFlow.h"
#include "upgrade_test_samples.h"

namespace torvik::server {
namespace {

using namespace std::chrono_literals;
using torvik::testing::FakeUpgradeView;

// The window's requests through the program's WinHTTP client, in place of
// the WinInet one that only exists on Windows.
class WinHttpUpgradeHttp : public UpgradeHttp {
public:
    // Setting this to false makes the flow take its offline path without a request.
    bool online = true;
    int gets = 0;

    bool IsOnline() override { return online; }
    // The calls are counted so a test can see the retry attempts, or see that a reply held
    // beforehand needed no request.
    std::vector<std::wstring> Get(const std::wstring& url) override {
        ++gets;
        http_.ExecuteUrl(url);
        return http_.ResultSl();
    }
    int downloads = 0;
    uint32_t maxBytes = 0;
    // The limit is recorded so a test can compare it with the announced size.
    std::optional<std::string>
    Download(const std::wstring& url, uint32_t limit,
             const std::function<void(uint32_t, uint32_t)>& progress) override {
        ++downloads;
        maxBytes = limit;
        http_.ExecuteUrl(url);
        const auto size = static_cast<uint32_t>(http_.ResultMs().size());
        // Progress is reported once, at half. For the 3000-byte build that is 1500 of 3000, the
        // "50%" the download test expects.
        progress(size / 2, size);
        // As the program's own component stops reading (IEHttpTest).
        return http_.ResultMs().substr(0, size_t{limit} + 1);
    }
    // A download in progress, as the close request sees it.
    bool busy = false, stopped = false;
    // These three members let a test play a download in progress for CloseQuery: the test sets
    // busy, and Stop sets stopped.
    bool Canceled() const override { return stopped; }
    bool Busy() const override { return busy; }
    void Stop() override { stopped = true; }

private:
    HttplibWinHttp winHttp_;
    Latin1CodePage ansi_;
    torvik::testing::FakeFileSystem noFiles_;
    TWinHttpX http_{winHttp_, ansi_, noFiles_};
};

// At 3000 bytes, the remote version text shows "3 KB".
const std::string kBuild(3000, 'B');
// Real DER signatures (openssl, at configure time); the verifier of the
// fixture takes the first for the publisher's signature of kBuild.
const std::string kSignatureDer(reinterpret_cast<const char*>(kSampleSignature),
                                sizeof kSampleSignature);
// This is a real signature made by a different key, which the fixture's verifier must refuse.
const std::string kStrangerDer(reinterpret_cast<const char*>(kSampleStrangerSignature),
                               sizeof kSampleStrangerSignature);

torvik::testing::FakeSignatureVerifier PublisherOf(const std::string& bytes) {
    return torvik::testing::PublisherOf(bytes, kSignatureDer);
}
// The temp-name callback prefixes this folder, so a download named updater_setup.exe is saved at
// kTemp + "updater_setup.exe" in the fake file system.
constexpr wchar_t kTemp[] = L"C:\\Temp\\TorvikSoftware\\";
constexpr wchar_t kMarker[] = L"C:\\Tools\\updater.exe.delete_temp";

// Each request to start a file is recorded with its parameters and working folder instead of
// running anything.
struct Started {
    std::wstring file, parameters, folder;
};

// The window's logic runs against a fake view and a fake file system, while its check and download
// go to the real service on loopback.
class UpgradeFlowTest : public ::testing::Test {
protected:
    std::unique_ptr<SqlStorage> storage = SqlStorage::InMemory();
    std::unique_ptr<RunningService> running = std::make_unique<RunningService>(*storage);
    WinHttpUpgradeHttp http;
    torvik::testing::SteppingSleeper sleeper;
    torvik::testing::FakeFileSystem fs;
    FakeUpgradeView view;
    // This is not const because a test resets goodSignature to make a later verification fail.
    torvik::testing::FakeSignatureVerifier publisher = PublisherOf(kBuild);
    std::vector<Started> started;
    int exits = 0;

    std::wstring CheckUrl() const {
        return L"http://127.0.0.1:" + std::to_wstring(running->Port()) + L"/" + kUpgradeCheckPath;
    }
    void Publish(const std::string& version, const std::string& bytes = kBuild,
                 const std::string& signature = kSignatureDer) {
        storage->PublishBuild(
            NewPublishedBuild(version, "updater_setup.exe", bytes, "Faster.\nSafer.", signature),
            bytes);
    }
    // An empty reply makes the window request the check address. A non-empty one is used as the
    // reply already held, and an empty checkUrl means the running service's check path.
    std::unique_ptr<UpgradeFlow> Flow(const std::wstring& ownVersion, std::wstring reply = L"",
                                      std::wstring checkUrl = L"") {
        UpgradeServices services{http,
                                 sleeper,
                                 fs,
                                 [](const std::wstring& name) { return kTemp + name; },
                                 [this](const std::wstring& file, const std::wstring& parameters,
                                        const std::wstring& folder) {
                                     started.push_back({file, parameters, folder});
                                 },
                                 [this] { ++exits; },
                                 publisher};
        // The setup passes the check URL, the title name, a flag, the held reply, the own version,
        // the install folder and the marker path, in the order UpgradeSetup takes them.
        UpgradeSetup setup{checkUrl.empty() ? CheckUrl() : checkUrl,
                           L"Torvik Updater",
                           true,
                           std::move(reply),
                           ownVersion,
                           L"C:\\Program Files (x86)\\Torvik Software\\",
                           kMarker,
                           {}};
        return std::make_unique<UpgradeFlow>(view, std::move(services), std::move(setup));
    }
};

// Build 346 is published. Each own version must give its status text, colour and offer, and "debug
// build:0" counts as older, so it gets an offer.
TEST_F(UpgradeFlowTest, BuildComparisonGivesTheStatusAndItsColour) {
    Publish("2.1.0 build:346");
    const struct {
        const wchar_t* own;
        const wchar_t* status;
        uint32_t colour;
        bool offered;
    } cases[] = {
        {L"2.1.0 build:345", L"New version available", kUpgradeRed, true},
        {L"2.1.0 build:346", L"You already have the latest version", kUpgradeGreen, false},
        {L"2.1.0 build:347", L"You are using a special pre-release version", kUpgradeBlue, false},
        {L"debug build:0", L"New version available", kUpgradeRed, true},
    };
    for (const auto& c : cases) {
        // The view is reset and a new flow is made for each case, so texts, errors and flags from
        // the previous case cannot carry over.
        view = FakeUpgradeView{};
        auto flow = Flow(c.own);
        flow->FormCreate();
        EXPECT_EQ(flow->ErrorCode(), 0) << c.own;
        EXPECT_EQ(view.Text(UpgradeText::Status), c.status);
        EXPECT_EQ(view.statusColour, c.colour) << c.own;
        EXPECT_EQ(flow->NewVersionFound(), c.offered);
        EXPECT_EQ(view.downloadButton, c.offered);
        EXPECT_EQ(view.Text(UpgradeText::Title), L"LiveUpdate - Torvik Updater");
        EXPECT_EQ(view.Text(UpgradeText::ThisVersion), c.own);
        // The 3000 published bytes are shown as "3 KB".
        EXPECT_EQ(view.Text(UpgradeText::RemoteVersion), L"2.1.0 build:346, 3 KB");
        EXPECT_EQ(view.Text(UpgradeText::RemoteUrl), L"http://127.0.0.1:" +
                                                         std::to_wstring(running->Port()) +
                                                         L"/builds/updater_setup.exe");
        EXPECT_EQ(view.notes, L"Faster.\r\nSafer.");
        EXPECT_TRUE(view.manualDownloadShown && view.visible && !view.checkBarShown);
        EXPECT_FALSE(view.timerRunning);
        // The check bar ends at its maximum and its timer is stopped once the check has finished.
        EXPECT_EQ(view.checkBar, kCheckBarMaximum);
        EXPECT_TRUE(view.errors.empty());
    }
}

// The window's check address: the query appended with "&", blanks sent as
// %20.
TEST_F(UpgradeFlowTest, TheCheckAddressCarriesTheVersionWithEscapedBlanks) {
    Publish("2.1.0 build:346");
    auto flow = Flow(L"2.1.0 build:345");
    flow->FormCreate();
    // CheckUrl already holds "?app=", so the build is appended with "&". Here the window escapes
    // the blank itself as %20, unlike the background check, which leaves that to the client.
    EXPECT_EQ(flow->LatestVersionUrl(), CheckUrl() + L"&build=2.1.0%20build:345");
    // A single request with no pause: the window's first attempt succeeds and, unlike the
    // background check, it does not wait first.
    EXPECT_EQ(http.gets, 1);
    EXPECT_TRUE(sleeper.slept.empty());
}

TEST_F(UpgradeFlowTest, DownloadSavesTheVerifiedBuildWithItsMarkerAndInstallHandsOver) {
    Publish("2.1.0 build:346");
    auto flow = Flow(L"2.1.0 build:345");
    flow->FormCreate();
    flow->bDownloadClick();
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(view.page, UpgradePage::Install);
    EXPECT_TRUE(view.installButton);
    EXPECT_EQ(view.downloadBar, kDownloadBarMaximum);
    EXPECT_EQ(view.Text(UpgradeText::DownloadProgress),
              L"Update downloaded, click install to continue.");
    EXPECT_EQ(view.Text(UpgradeText::DownloadPercent), L"50%");
    const std::wstring saved = std::wstring(kTemp) + L"updater_setup.exe";
    EXPECT_EQ(flow->NewFilename(), saved);
    EXPECT_EQ(fs.Content(saved), kBuild);
    // The marker holds a UTF-8 byte order mark, the saved path and CRLF. The path is narrowed one
    // character at a time, which keeps this ASCII path unchanged.
    EXPECT_EQ(fs.Content(kMarker),
              "\xEF\xBB\xBF" + std::string(saved.begin(), saved.end()) + "\r\n");

    // Install starts the saved file from the temp folder, then asks the program to exit exactly
    // once.
    flow->bInstallClick();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].file, saved);
    // The folder's backslash doubled before the closing quote, so that the
    // new build reads the folder, not a folder ending in a quote.
    EXPECT_EQ(started[0].parameters,
              L"/InstallationPath=\"C:\\Program Files (x86)\\Torvik Software\\\\\"");
    EXPECT_EQ(started[0].folder, kTemp);
    EXPECT_EQ(exits, 1);
}

// The change keeps the 3000-byte size, so the download fails on its digest. Neither the build nor
// the marker is left in the file system.
TEST_F(UpgradeFlowTest, ATamperedBuildIsNeitherKeptNorRun) {
    Publish("2.1.0 build:346");
    auto flow = Flow(L"2.1.0 build:345");
    flow->FormCreate();
    std::string tampered = kBuild;
    tampered[100] = 'X';
    Publish("2.1.0 build:346", tampered); // the service's file changed after the reply
    flow->bDownloadClick();
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_NE(view.errors[0].find(L"checksum"), std::wstring::npos);
    EXPECT_EQ(view.page, UpgradePage::Status);
    EXPECT_FALSE(view.installButton);
    EXPECT_FALSE(fs.FileExists(std::wstring(kTemp) + L"updater_setup.exe"));
    EXPECT_FALSE(fs.FileExists(kMarker));
}

// The saved file is replaced between download and install. Install checks it again, reports one
// error, and starts nothing and exits nothing.
TEST_F(UpgradeFlowTest, AFileChangedAfterTheDownloadIsNotRun) {
    Publish("2.1.0 build:346");
    auto flow = Flow(L"2.1.0 build:345");
    flow->FormCreate();
    flow->bDownloadClick();
    ASSERT_EQ(view.page, UpgradePage::Install);
    fs.AddFile(flow->NewFilename(), "MZ something else");
    flow->bInstallClick();
    EXPECT_EQ(view.errors.size(), 1u);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(exits, 0);
}

// The file grows to 8000 bytes after the reply announced 3000. The download limit is the announced
// 3000, so 3001 bytes come back, a size error follows and nothing is saved.
TEST_F(UpgradeFlowTest, TheDownloadReadsNoMoreThanTheAnnouncedSize) {
    Publish("2.1.0 build:346");
    auto flow = Flow(L"2.1.0 build:345");
    flow->FormCreate();
    Publish("2.1.0 build:346", kBuild + std::string(5000, 'X')); // grew after the reply
    flow->bDownloadClick();
    EXPECT_EQ(http.maxBytes, kBuild.size());
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_NE(view.errors[0].find(L"size"), std::wstring::npos) << view.errors[0];
    EXPECT_FALSE(fs.FileExists(std::wstring(kTemp) + L"updater_setup.exe"));
}

// An offer without a signature is refused before any download. The verifier is never called and
// the temp folder stays empty.
TEST_F(UpgradeFlowTest, AnUnsignedBuildIsNotEvenDownloaded) {
    Publish("2.1.0 build:346", kBuild, "");
    auto flow = Flow(L"2.1.0 build:345");
    flow->FormCreate();
    ASSERT_TRUE(flow->NewVersionFound());
    flow->bDownloadClick();
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_NE(view.errors[0].find(L"not signed"), std::wstring::npos) << view.errors[0];
    EXPECT_EQ(http.downloads, 0);
    EXPECT_EQ(view.page, UpgradePage::Status);
    EXPECT_TRUE(fs.FindFiles(kTemp, L"*").empty());
    EXPECT_EQ(publisher.calls, 0);
}

// The fake verifier accepts only kSignatureDer over kBuild. It refuses a signature from another
// key, and also the right signature over other 3000 bytes, which keep the announced size.
TEST_F(UpgradeFlowTest, ABuildSignedByAnotherKeyOrForAnotherFileIsNeitherKeptNorRun) {
    const struct {
        const char* what;
        std::string signature;
        std::string bytes;
    } cases[] = {
        {"another key", kStrangerDer, kBuild},
        {"the publisher's signature of another file", kSignatureDer, std::string(3000, 'C')},
    };
    for (const auto& c : cases) {
        view = FakeUpgradeView{};
        Publish("2.1.0 build:346", c.bytes, c.signature);
        auto flow = Flow(L"2.1.0 build:345");
        flow->FormCreate();
        flow->bDownloadClick();
        ASSERT_EQ(view.errors.size(), 1u) << c.what;
        EXPECT_NE(view.errors[0].find(L"signature"), std::wstring::npos) << view.errors[0];
        EXPECT_EQ(view.page, UpgradePage::Status) << c.what;
        EXPECT_FALSE(view.installButton) << c.what;
        EXPECT_TRUE(fs.FindFiles(kTemp, L"*").empty()) << c.what;
        EXPECT_FALSE(fs.FileExists(kMarker)) << c.what;
    }
    EXPECT_TRUE(started.empty());
}

// The first verification happens during download. After the fake stops accepting, install verifies
// a second time, refuses, and neither starts the build nor exits.
TEST_F(UpgradeFlowTest, TheSignatureIsCheckedAgainRightBeforeTheBuildRuns) {
    Publish("2.1.0 build:346");
    auto flow = Flow(L"2.1.0 build:345");
    flow->FormCreate();
    flow->bDownloadClick();
    ASSERT_EQ(view.page, UpgradePage::Install);
    EXPECT_EQ(publisher.calls, 1);
    publisher.goodSignature.reset(); // the key no longer takes it
    flow->bInstallClick();
    EXPECT_EQ(publisher.calls, 2);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_NE(view.errors[0].find(L"signature"), std::wstring::npos);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(exits, 0);
}

// These replies are held beforehand, so no check request is made. One lacks the [sha256] section
// and the other points to another host; each is refused before any download.
TEST_F(UpgradeFlowTest, OffersWithoutDigestOrFromAnotherHostAreNotDownloaded) {
    const std::wstring url =
        L"http://127.0.0.1:" + std::to_wstring(running->Port()) + L"/builds/updater_setup.exe";
    const struct {
        const char* what;
        std::wstring reply;
    } cases[] = {
        {"no digest", L"[latest version]\r\n2.1.0 build:346\r\n[size]\r\n3000\r\n[url]\r\n" + url},
        {"another host", L"[latest version]\r\n2.1.0 build:346\r\n[size]\r\n3000\r\n[url]\r\n"
                         L"http://updates.example.net/updater_setup.exe\r\n[sha256]\r\n" +
                             std::wstring(64, L'a')},
    };
    for (const auto& c : cases) {
        view = FakeUpgradeView{};
        auto flow = Flow(L"2.1.0 build:345", c.reply);
        flow->FormCreate();
        ASSERT_TRUE(flow->NewVersionFound()) << c.what;
        flow->bDownloadClick();
        EXPECT_EQ(view.errors.size(), 1u) << c.what;
        EXPECT_EQ(view.page, UpgradePage::Status) << c.what;
        EXPECT_EQ(http.gets, 0) << c.what;
        EXPECT_EQ(http.downloads, 0) << c.what;
        EXPECT_TRUE(fs.FindFiles(kTemp, L"*").empty()) << c.what;
    }
}

TEST_F(UpgradeFlowTest, TheManualDownloadLinkOpensOnlyAWebAddressOfTheService) {
    const std::wstring service = L"127.0.0.1:" + std::to_wstring(running->Port());
    const struct {
        std::wstring url;    // the reply's "[url]"
        std::wstring opened; // empty: refused
    } cases[] = {
        {L"http://" + service + L"/builds/updater_setup.exe",
         L"http://" + service + L"/builds/updater_setup.exe"},
        {L"HTTPS://127.0.0.1/builds/updater_setup.exe",
         L"HTTPS://127.0.0.1/builds/updater_setup.exe"},
        {service + L"/builds/updater_setup.exe",
         L"http://" + service + L"/builds/updater_setup.exe"},
        {L"http://updates.example.net/updater_setup.exe", L""},
        {L"http://127.0.0.1.example.net/updater_setup.exe", L""},
        {L"http://user@127.0.0.1/updater_setup.exe", L""},
        {L"file:///C:/Windows/System32/calc.exe", L""},
        {L"C:\\Windows\\System32\\calc.exe", L""},
        {L"\\\\127.0.0.1\\share\\updater_setup.exe", L""},
        {L"javascript:alert(1)", L""},
        {L"http://127.0.0.1/a\" /x", L""},
    };
    for (const auto& c : cases) {
        view = FakeUpgradeView{};
        started.clear();
        const std::wstring reply =
            L"[latest version]\r\n2.1.0 build:346\r\n[size]\r\n3000\r\n[url]\r\n" + c.url;
        auto flow = Flow(L"2.1.0 build:345", reply);
        flow->FormCreate();
        // The remote URL label shows the reply's address unchanged, even when the link later
        // refuses it.
        ASSERT_EQ(view.Text(UpgradeText::RemoteUrl), c.url);
        flow->LabelManualDownloadClick();
        if (c.opened.empty()) {
            EXPECT_TRUE(started.empty()) << c.url;
            EXPECT_EQ(view.errors, std::vector<std::wstring>{kUpgradeNoManualDownload}) << c.url;
        } else {
            ASSERT_EQ(started.size(), 1u) << c.url;
            EXPECT_EQ(started[0].file, c.opened);
            EXPECT_EQ(started[0].parameters, L"");
            EXPECT_TRUE(view.errors.empty()) << c.url;
        }
    }
}

// A held reply sends no request. Its size "5,242,880" with separators is read as 5242880 bytes, 5
// × 1048576, and shown as "5.00 MB". Of the two url lines, the first is used.
TEST_F(UpgradeFlowTest, AReplyHeldBeforeIsUsedWithoutARequest) {
    auto flow = Flow(L"2.1.0 build:345",
                     L"[latest version]\r\n2.1.0 build:345\r\n[size]\r\n5,242,880\r\n[url]\r\n"
                     L"http://127.0.0.1/a.exe\r\nhttp://127.0.0.1/b.exe\r\n");
    flow->FormCreate();
    EXPECT_EQ(http.gets, 0);
    EXPECT_EQ(view.Text(UpgradeText::Status), L"You already have the latest version");
    EXPECT_EQ(view.Text(UpgradeText::RemoteVersion), L"2.1.0 build:345, 5.00 MB");
    EXPECT_EQ(view.Text(UpgradeText::RemoteUrl), L"http://127.0.0.1/a.exe");
}

// The words appear only inside the release notes and not as a [latest version] section, so there
// is no version. This gives error code 2 with empty details and closes the window.
TEST_F(UpgradeFlowTest, LatestVersionOnlyInTheNotesIsErrorCode2) {
    auto flow = Flow(L"2.1.0 build:345", L"[release notes]\r\nthe latest version is near\r\n");
    flow->FormCreate();
    EXPECT_EQ(flow->ErrorCode(), 2);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], L"Error while contacting server.\r\nDetais: \r\n\r\n"
                              L"Please check your internet connection.");
    EXPECT_TRUE(view.closed);
}

// After the service is stopped, port 1 refuses the connection. There are four attempts, each
// followed by a 1000 ms pause, and the message carries the last error's details, so it is longer
// than the message with empty details.
TEST_F(UpgradeFlowTest, FourFailedAttemptsPauseASecondEachAndReportTheLastError) {
    running.reset(); // nothing listens on the port any more
    auto flow =
        Flow(L"2.1.0 build:345", L"", L"http://127.0.0.1:1/CheckUpdates.aspx?app=torvik_updater");
    flow->FormCreate();
    EXPECT_EQ(http.gets, 4);
    EXPECT_EQ(sleeper.slept, (std::vector<std::chrono::milliseconds>(4, 1000ms)));
    EXPECT_EQ(flow->ErrorCode(), 2);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0].rfind(L"Error while contacting server.\r\nDetais: ", 0), 0u);
    EXPECT_GT(view.errors[0].size(), std::wstring(L"Error while contacting server.\r\nDetais: "
                                                  L"\r\n\r\nPlease check your internet connection.")
                                         .size());
    EXPECT_TRUE(view.closed);
}

// Offline mode gives error code 1 and the offline message, and closes the window without sending
// any request.
TEST_F(UpgradeFlowTest, OfflineModeClosesWithItsMessageAndSendsNothing) {
    http.online = false;
    auto flow = Flow(L"2.1.0 build:345");
    flow->FormCreate();
    EXPECT_EQ(flow->ErrorCode(), 1);
    EXPECT_EQ(view.errors, (std::vector<std::wstring>{kUpgradeOfflineMessage}));
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(http.gets, 0);
}

// Closing is allowed while idle. While busy, a "no" keeps the download running and the window
// open. A "yes" stops the download and hides the window, yet CloseQuery still returns false, and
// the question is asked once per busy attempt.
TEST_F(UpgradeFlowTest, ClosingDuringADownloadAsksAndStopsOnYes) {
    auto flow = Flow(L"2.1.0 build:345");
    EXPECT_TRUE(flow->CloseQuery());
    http.busy = true;
    view.answerYes = false;
    EXPECT_FALSE(flow->CloseQuery());
    EXPECT_FALSE(http.stopped);
    EXPECT_FALSE(view.hidden);
    view.answerYes = true;
    EXPECT_FALSE(flow->CloseQuery());
    EXPECT_TRUE(http.stopped);
    EXPECT_TRUE(view.hidden);
    EXPECT_EQ(view.questions, (std::vector<std::wstring>(2, kUpgradeCancelQuestion)));
}

} // namespace
} // namespace torvik::server
