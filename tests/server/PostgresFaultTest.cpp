// torvik-service on PostgreSQL while the database server goes away and comes
// back: checks under way fail with an error line or are recorded whole, and
// the service answers again by itself. Runs on the PostgreSQL run only
// (scripts/with-postgres tells where its server's folder is).
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "RunningService.h"
#include "TestStorage.h"
#include "protocol/Compression.h"

namespace torvik::server {
namespace {

constexpr int kProgramsPerCheck = 20;

// The program lines of one check: kProgramsPerCheck programs, half of them
// newer than the catalogue's (submissions).
std::string Lines() {
    std::string lines;
    for (int i = 0; i < kProgramsPerCheck; ++i) {
        const std::string n = std::to_string(i);
        lines += "Load Program " + n + "|\\Apps\\|load" + n + ".exe|" +
                 (i % 2 ? "2.0.0 build:0|x|2|0|0|0" : "1.0.0 build:0|x|1|0|0|0") +
                 "|2013-05-01 14:03:09|100|\r\n";
    }
    return lines;
}

// Runs pg_ctl of the run's server ("stop" or "start").
void PgCtl(const std::string& action) {
    const std::string owner = std::getenv("TORVIK_POSTGRES_OWNER") ?: "";
    // From the server's folder: the test's may be closed to its owner.
    const std::string command = std::string("cd ") + std::getenv("TORVIK_TEST_POSTGRES_DIR") +
                                " && " + owner + " " + std::getenv("TORVIK_POSTGRES_BIN") +
                                "/pg_ctl -D " + std::getenv("TORVIK_TEST_POSTGRES_DIR") + " -l " +
                                std::getenv("TORVIK_TEST_POSTGRES_DIR") +
                                "/../server.log -m fast -w -t 60 " + action + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(PostgresFaults, ARestartDuringChecksFailsThemCleanlyAndTheServiceRecoversByItself) {
    if (!TestPostgresServer() || !std::getenv("TORVIK_TEST_POSTGRES_DIR")) {
        GTEST_SKIP() << "for the run on a throw-away PostgreSQL server";
    }
    std::vector<CatalogueEntry> catalogue;
    for (int i = 0; i < kProgramsPerCheck; ++i) {
        const std::string n = std::to_string(i);
        catalogue.push_back({"Load Program " + n, "load" + n + ".exe", "1.0", "", "", "", false});
    }
    const auto storage = SqlStorage::OpenDatabase(FreshPostgresSchema());
    storage->ImportCatalogue(catalogue);
    const RunningService service(*storage, WithoutClientLimits());
    const std::string body = ZlibCompressByteString(Lines());

    std::mutex mutex;
    std::set<std::string> acknowledged;
    std::vector<std::string> malformed;
    std::atomic<int> errors{0}, answeredSinceRestart{0};
    std::atomic<bool> restarted{false}, stop{false};
    const auto sender = [&](int thread) {
        httplib::Client client("127.0.0.1", service.Port());
        client.set_read_timeout(30);
        for (int n = 0; !stop; ++n) {
            const std::string installation =
                "user_T" + std::to_string(thread) + "N" + std::to_string(n);
            auto reply = client.Post(
                "/versionchecker.aspx",
                httplib::MultipartFormDataItems{
                    {"build", "67", "", ""},
                    {"header", installation + "#Windows NT 10.00.19045#10#0#19045", "", ""},
                    {"mode", "check_for_updates", "", ""},
                    {"programs_list_zlib_UTF8_nouu", body, "", "application/octet-stream"}});
            const std::string text = reply ? reply->body : "(no reply)";
            const std::lock_guard lock(mutex);
            if (text.rfind("error: ", 0) == 0) {
                ++errors;
            } else if (text.rfind("[recheck_str]\r\n", 0) == 0 &&
                       text.find("\r\n[total_points]\r\n") != std::string::npos) {
                acknowledged.insert(installation);
                answeredSinceRestart += restarted ? 1 : 0;
            } else {
                malformed.push_back(text);
            }
        }
    };
    std::vector<std::thread> senders;
    for (int thread = 0; thread < 4; ++thread) {
        senders.emplace_back(sender, thread);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    PgCtl("stop");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PgCtl("start");
    restarted = true;
    // The service is back once checks are answered again, without help.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (answeredSinceRestart < 20 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop = true;
    for (auto& thread : senders) {
        thread.join();
    }
    EXPECT_TRUE(malformed.empty()) << malformed.front();
    EXPECT_GT(errors, 0) << "the server's absence went unnoticed";
    EXPECT_GE(answeredSinceRestart, 20);

    // Every check is recorded whole or not at all; every answered one whole.
    std::map<std::string, int> reports;
    storage->ForEachReport([&](const Report& r) { ++reports[r.installation]; });
    std::map<std::string, int> submissions;
    storage->ForEachSubmission([&](const Submission& s) { ++submissions[s.installation]; });
    for (const auto& [installation, count] : reports) {
        EXPECT_EQ(count, kProgramsPerCheck) << installation;
        EXPECT_EQ(submissions[installation], kProgramsPerCheck / 2) << installation;
    }
    for (const std::string& installation : acknowledged) {
        EXPECT_EQ(reports[installation], kProgramsPerCheck) << installation;
    }
}

} // namespace
} // namespace torvik::server
