/*
 * End-to-end tests that run HttpService on a real loopback server and talk to it through an
 * httplib client. The ServiceOnLoopback fixture fills a storage with a small catalogue whose names
 * hold quotes, markup and a bar, starts a RunningService on it, and builds multipart forms the way
 * the program does. Subclasses call Start again with other options or with a FakeStorage whose
 * writes fail. Tests compare whole reply texts: the sectioned check reply, error lines ending in
 * CRLF, escaped pages with their security headers, health answers, body and list limits, and a
 * delayed reply.
 */
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "FakeStorage.h"
#include "RunningService.h"
#include "TestStorage.h"
#include "protocol/Compression.h"
#include "server/HttpService.h"
#include "server/SqlStorage.h"

namespace torvik::server {
namespace {

using testing::FakeStorage;

// Most requests send this header. Its text before the first '#' is the installation that
// FailingDisk binds a moderator account to.
const std::string kHeader = "user_ABCDEFGHIJKLMNOPQRST_2026-12-10 10:20:30.123#Windows NT "
                            "10.00.19045#10#0#19045";

// A real server on a loopback port of its own, for the length of a test.
class ServiceOnLoopback : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }
    // Subclasses replace SetUp and call Start themselves, so each fixture starts one service.
    // Because storage is declared before running, the members are destroyed in reverse order and
    // the service goes before the storage it uses.
    void Start(ServiceOptions options, std::unique_ptr<Storage> data = TestStorage()) {
        storage = std::move(data);
        // Besides one ordinary program, the rows hold a name with quotes and SQL text, a name of
        // markup with a javascript: URL, and a name with a bar. Tests use them to check that such
        // text is matched, echoed or escaped.
        storage->ImportCatalogue(
            {{"Demo App", "scanfix_app.exe", "1.3.0.0", "https://example.org/app", "",
              "Faster start", false},
             {"Robert'); DROP TABLE programs;--", "bobby.exe", "2.0", "", "", "", true},
             {"<script>alert(1)</script>", "x.exe", "1.0", "javascript:alert(1)", "", "", false},
             {"Foo|Bar", "foobar.exe", "1.0", "", "", "", true}});
        running = std::make_unique<RunningService>(*storage, options);
        port = running->Port();
    }
    httplib::Client Client() {
        // Each call gets a fresh client. The 10-second read timeout turns a hung server into a
        // failed request instead of a stalled test.
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10);
        return client;
    }
    // A check as the program sends it: three text fields, then the
    // compressed program lines as a file part without a file name.
    std::string Check(const std::string& header, const std::string& lines,
                      const std::string& path = "/versionchecker.aspx") {
        // The last part has an empty file name and an octet-stream type; its content is the list
        // compressed with zlib.
        return Post(path, {{"build", "67", "", ""},
                           {"header", header, "", ""},
                           {"mode", "check_for_updates", "", ""},
                           {"programs_list_zlib_UTF8_nouu", ZlibCompressByteString(lines), "",
                            "application/octet-stream"}});
    }
    std::string Post(const std::string& path, const httplib::MultipartFormDataItems& items) {
        auto result = Client().Post(path.c_str(), items);
        EXPECT_TRUE(result) << "no reply";
        // With no reply, the empty string makes the caller's comparison fail too, next to the "no
        // reply" message.
        return result ? result->body : "";
    }

    std::unique_ptr<Storage> storage;
    std::unique_ptr<RunningService> running;
    int port = 0;
};

// Builds one bar-separated program line ending in CRLF. The four numeric fields follow the version
// text: "1.2.3 build:4" gives 1|2|3|4, "2.0.0 build:0" gives 2|0|0|0, and anything else, such as
// "1.3.0 build:0", gives 1|3|0|0.
std::string Line(const std::string& name, const std::string& exe, const std::string& v) {
    return name + "|\\Apps\\|" + exe + "|" + v + "|x|" +
           (v == "1.2.3 build:4"   ? "1|2|3|4"
            : v == "2.0.0 build:0" ? "2|0|0|0"
                                   : "1|3|0|0") +
           "|2013-05-01 14:03:09|100|\r\n";
}

TEST_F(ServiceOnLoopback, TwoUsersCheckAndSeeEachOthersVersions) {
    const std::string a = Check("user_A#Windows NT 10.00.19045#10#0#19045",
                                Line("Demo App", "scanfix_app.exe", "2.0.0 build:0"));
    // The first user's reply has an empty community section, since nobody else has reported yet,
    // and one total point.
    EXPECT_EQ(a, "[recheck_str]\r\nNot in the database yet\r\n"
                 "[results]\r\nDemo App|scanfix_app.exe|1.3.0 build:0|00001.00003.00000.00000|"
                 "https://example.org/app|Faster start|3|1\r\n"
                 "[community_results]\r\n"
                 "[total_points]\r\n1\r\n");
    // The second user spells the name and file in other case and uses a mixed-case path with a
    // prefix. The reply echoes the spellings as sent, and the community section shows the 2.0.0
    // version the first user reported.
    const std::string b =
        Check(kHeader,
              Line("demo app", "SCANFIX_APP.EXE", "1.2.3 build:4") +
                  Line("Robert'); DROP TABLE programs;--", "bobby.exe", "2.0.0 build:0"),
              "/TorvikSoftware/VersionChecker.ASPX");
    EXPECT_EQ(b, "[recheck_str]\r\nNot in the database yet\r\n"
                 "[results]\r\n"
                 "demo app|SCANFIX_APP.EXE|1.3.0 build:0|00001.00003.00000.00000|"
                 "https://example.org/app|Faster start|1|1\r\n"
                 "Robert'); DROP TABLE programs;--|bobby.exe|2.0.0 build:0|"
                 "00002.00000.00000.00000|||2|0\r\n"
                 "[community_results]\r\n"
                 "demo app|SCANFIX_APP.EXE|00002.00000.00000.00000|1\r\n"
                 "[total_points]\r\n0\r\n");
}

// The client does not escape "|": a name holding one arrives as extra
// fields, is joined back and echoed whole.
TEST_F(ServiceOnLoopback, ANameHoldingABarIsMatchedAndEchoed) {
    // The catalogue holds 1.0 for this program, so the reply carries 1.0.0 build:0 even though
    // 1.3.0 was sent.
    const std::string reply = Check(kHeader, Line("Foo|Bar", "foobar.exe", "1.3.0 build:0"));
    EXPECT_NE(
        reply.find("[results]\r\nFoo|Bar|foobar.exe|1.0.0 build:0|00001.00000.00000.00000|||3|0"
                   "\r\n"),
        std::string::npos)
        << reply;
    EXPECT_NE(reply.find("[total_points]\r\n1\r\n"), std::string::npos);
}

TEST_F(ServiceOnLoopback, FaultyRequestsGetAnErrorLine) {
    // Each case drops or spoils one thing: the build field, the mode, merge_hippo's hippo_id, a
    // mode text that starts with "error:" and is not echoed, the program list, the user id in the
    // header, or the zlib data.
    const struct {
        httplib::MultipartFormDataItems items;
        std::string reply;
    } cases[] = {
        {{{"header", kHeader, "", ""}, {"mode", "check_for_updates", "", ""}},
         "error: missing field build\r\n"},
        {{{"build", "67", "", ""}, {"header", kHeader, "", ""}, {"mode", "fly", "", ""}},
         "error: unknown mode fly\r\n"},
        {{{"build", "67", "", ""}, {"header", kHeader, "", ""}, {"mode", "merge_hippo", "", ""}},
         "error: missing field hippo_id\r\n"},
        {{{"build", "67", "", ""}, {"header", kHeader, "", ""}, {"mode", "error:x", "", ""}},
         "error: unknown mode (not shown)\r\n"},
        {{{"build", "67", "", ""},
          {"header", kHeader, "", ""},
          {"mode", "check_for_updates", "", ""}},
         "error: missing field programs_list_zlib_UTF8_nouu\r\n"},
        {{{"build", "67", "", ""},
          {"header", "#Windows", "", ""},
          {"mode", "check_for_updates", "", ""},
          {"programs_list_zlib_UTF8_nouu", "", "", ""}},
         "error: the header field holds no user id\r\n"},
        {{{"build", "67", "", ""},
          {"header", kHeader, "", ""},
          {"mode", "check_for_updates", "", ""},
          {"programs_list_zlib_UTF8_nouu", "not zlib at all", "", ""}},
         "error: the program list is not a zlib stream\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Post("/versionchecker.aspx", c.items), c.reply);
    }
    // A GET on the check path gets an error line rather than a page.
    auto get = Client().Get("/versionchecker.aspx");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->body, "error: the service takes POST requests\r\n");
    auto missing = Client().Get("/nothing.aspx");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // The unknown path returns 404 with a body that starts with an error line.
    EXPECT_EQ(missing->body.rfind("error: ", 0), 0u);
}

TEST_F(ServiceOnLoopback, ABombAndTooManyProgramsAreRefusedAndNothingIsRecorded) {
    // 64 MiB of one letter compresses to very little but expands past the 16 * 1024 * 1024 =
    // 16777216-byte limit.
    const std::string bomb = std::string(64u * 1024 * 1024, 'A');
    EXPECT_EQ(Check(kHeader, bomb), "error: the program list is larger than 16777216 bytes\r\n");
    std::string many;
    // 5001 lines puts the check one program over the 5000 limit.
    for (int i = 0; i < 5001; ++i) {
        many += Line("P" + std::to_string(i), "p.exe", "1.2.3 build:4");
    }
    EXPECT_EQ(Check(kHeader, many), "error: more than 5000 programs in one check\r\n");
    // Neither refused check may leave a report in storage.
    EXPECT_TRUE(storage->LoadReports().empty());
}

class FailingDisk : public ServiceOnLoopback {
protected:
    void SetUp() override {
        auto fake = std::make_unique<FakeStorage>();
        // Every write to this storage fails, so each request that records something must answer
        // with an error line.
        fake->failWrites = true;
        Start({}, std::move(fake));
    }
};

TEST_F(FailingDisk, AFailedWriteIsAnErrorLine) {
    EXPECT_EQ(Check(kHeader, Line("Demo App", "scanfix_app.exe", "2.0.0 build:0")),
              "error: the check could not be recorded; please try again later\r\n");
    httplib::MultipartFormDataItems post = {{"build", "67", "", ""},
                                            {"header", kHeader, "", ""},
                                            {"username", "A", "", ""},
                                            {"mode", "community_post_note", "", ""}};
    // A community post carries all six of these text fields, each filled with its own name.
    for (const char* field :
         {"program_name", "exe_filename", "comment", "tags", "product_url", "download_url"}) {
        post.push_back({field, field, "", ""});
    }
    EXPECT_EQ(Post("/versionchecker.aspx", post),
              "error: the post could not be recorded; please try again later\r\n");

    // The account is a moderator bound to kHeader's installation, so the test expects the merge
    // request to reach the failing write.
    storage->AddAccount({.name = "Mod",
                         .moderator = true,
                         .installation = "user_ABCDEFGHIJKLMNOPQRST_2026-12-10 10:20:30.123"});
    storage->ImportSiteEntries({{"s1", "Demo App", "https://site.example/app", "2.0", "", "", ""}});
    EXPECT_EQ(Post("/versionchecker.aspx", {{"build", "67", "", ""},
                                            {"header", kHeader, "", ""},
                                            {"hippo_id", "s1", "", ""},
                                            {"torvik_id", "1", "", ""},
                                            {"mode", "merge_hippo", "", ""}}),
              "error: the merge could not be recorded; please try again later\r\n");
    // The failed merge leaves no site entry linked to the program.
    EXPECT_EQ(storage->SiteEntryOf("Demo App", "scanfix_app.exe"), std::nullopt);
}

TEST_F(ServiceOnLoopback, ASecondServiceCannotTakeABusyPort) {
    // The second service runs on its own in-memory storage and tries only to bind the port the
    // fixture's service already holds.
    auto otherStorage = SqlStorage::InMemory();
    CheckService checks(*otherStorage);
    CommunityService community(*otherStorage, checks);
    HttpService other(checks, community, *otherStorage, {});
    AdmittingServer server(other.Admission());
    other.Configure(server);
    EXPECT_FALSE(server.Bind("127.0.0.1", port))
        << "two services on one port would share its connections";
}

TEST_F(ServiceOnLoopback, PagesShowTheCatalogueEscaped) {
    // Mode 1 lists the catalogue. Markup in a name must appear escaped, the javascript: URL must
    // not become a link, and the https URL must stay a link.
    auto page = Client().Get("/appframe_updater.aspx?b=67&mode=1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("Demo App"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    EXPECT_EQ(page->body.find("href=\"javascript"), std::string::npos);
    EXPECT_NE(page->body.find("href=\"https://example.org/app\""), std::string::npos);
    // After a check reports 2.0.0, the updates page, reached through an upper-case prefixed path,
    // must show that version.
    Check(kHeader, Line("Demo App", "scanfix_app.exe", "2.0.0 build:0"));
    auto updates = Client().Get("/TORVIKSOFTWARE/AppFrame_Updater.aspx?b=67&mode=2");
    ASSERT_TRUE(updates);
    EXPECT_NE(updates->body.find("2.0.0 build:0"), std::string::npos);
    auto forum = Client().Get("/ForumThreads.aspx?AppId=14");
    ASSERT_TRUE(forum);
    EXPECT_EQ(forum->status, 200);
    // Were escaping ever missed, a page could still run no script and load nothing.
    for (const auto* reply : {&page.value(), &updates.value(), &forum.value()}) {
        EXPECT_EQ(reply->get_header_value("X-Content-Type-Options"), "nosniff");
        const std::string policy = reply->get_header_value("Content-Security-Policy");
        EXPECT_EQ(policy.rfind("default-src 'none';", 0), 0u) << policy;
        EXPECT_EQ(policy.find("script-src"), std::string::npos) << policy;
    }
}

TEST_F(ServiceOnLoopback, HealthAnswersOk) {
    // Health answers plain "ok" regardless of case or the prefix.
    for (const char* path : {"/health", "/HEALTH", "/TorvikSoftware/Health"}) {
        auto reply = Client().Get(path);
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 200) << path;
        EXPECT_EQ(reply->get_header_value("Content-Type"), "text/plain; charset=utf-8") << path;
        EXPECT_EQ(reply->body, "ok") << path;
    }
    // Only the exact health path counts, so a similar path gets the usual 404 error line.
    auto other = Client().Get("/healthz");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
    EXPECT_EQ(other->body, "error: no such page (404)\r\n");
}

class SmallBodies : public ServiceOnLoopback {
protected:
    void SetUp() override {
        ServiceOptions options;
        // 4096 bytes is less than the 5000-byte header field sent below, so the body is refused
        // with 413 before it is handled.
        options.maxBodyBytes = 4096;
        Start(options);
    }
};

TEST_F(SmallBodies, AnOversizedBodyIsRefused) {
    auto result =
        Client().Post("/versionchecker.aspx",
                      httplib::MultipartFormDataItems{{"build", "67", "", ""},
                                                      {"header", std::string(5000, 'u'), "", ""},
                                                      {"mode", "check_for_updates", "", ""}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
    EXPECT_EQ(result->body, "error: the request is too large\r\n");
}

// The test option of a slow service: a check's reply is held back, whole and
// unchanged, while other requests are answered meanwhile.
class SlowReplies : public ServiceOnLoopback {
protected:
    // The check reply is held back for 1.5 seconds.
    static constexpr std::chrono::milliseconds kDelay{1500};
    void SetUp() override {
        ServiceOptions options;
        options.replyDelay = kDelay;
        Start(options);
    }
};

TEST_F(SlowReplies, ACheckIsAnsweredLateAndHealthMeanwhile) {
    std::atomic<bool> checked = false;
    const auto started = std::chrono::steady_clock::now();
    // The check runs on its own thread, so the health request below is sent while the check is
    // still held.
    auto check = std::async(std::launch::async, [&] {
        std::string reply = Check(kHeader, Line("Demo App", "scanfix_app.exe", "1.2.3 build:4"));
        checked = true;
        return reply;
    });
    auto health = Client().Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->body, "ok");
    // checked is still false, so health was answered while the check reply was held.
    EXPECT_FALSE(checked) << "the health request waited for the check";
    const std::string reply = check.get();
    // The elapsed time shows the check reply was held for at least kDelay and still arrived whole,
    // starting with its first section.
    EXPECT_GE(std::chrono::steady_clock::now() - started, kDelay);
    EXPECT_EQ(reply.rfind("[recheck_str]\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("Demo App|scanfix_app.exe|1.3.0 build:0|"), std::string::npos) << reply;
}

} // namespace
} // namespace torvik::server
