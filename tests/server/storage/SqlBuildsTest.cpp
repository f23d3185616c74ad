// SqlStorage: the builds offered for the self-upgrade, and the schema
// step that added their table to a database holding data.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "TestStorage.h"
#include "server/SqlStorage.h"
#include "server/Sqlite.h"

namespace torvik::server {
namespace {

using testing::TempDir;

// Every build made here has size 3 and a sha256 of 64 'a' characters, which the first test reads
// back. The notes hold a CR LF, a quote and SQL text that must come back unchanged. An empty
// signature is the unsigned case.
PublishedBuild Build(const std::string& version, const std::string& fileName,
                     const std::string& signature = "") {
    return {.version = version,
            .fileName = fileName,
            .size = 3,
            .sha256 = std::string(64, 'a'),
            .notes = "One\r\n'); DROP TABLE builds; --",
            .signature = signature};
}

// Any bytes: the storage keeps them as they are, zero bytes included.
const std::string kSignature("0E\x02\x21\x00\xff\0\x01", 8);

// The clock is fixed, so publishedAt is predictable and both builds get the same time. The
// expected latest is the one published second even though its version text is lower, so neither
// the time nor the version picks it; the order of publishing does.
TEST(SqlBuilds, TheBuildPublishedLastIsOfferedWithItsBytes) {
    auto storage = TestStorage(
        [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1800000000)); });
    // Before anything is published, both lookups give an empty optional instead of throwing.
    EXPECT_FALSE(storage->LatestBuild());
    EXPECT_FALSE(storage->LoadBuildFile("a.exe"));

    // The content is built with an explicit length so its zero byte is part of it. Reading it back
    // whole shows the content is kept as bytes, not cut at the zero.
    storage->PublishBuild(Build("2.1.0 build:346", "b.exe"), std::string("M\0Z", 3));
    storage->PublishBuild(Build("2.1.0 build:345", "a.exe"), "old");
    auto latest = storage->LatestBuild();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->version, "2.1.0 build:345");
    EXPECT_EQ(latest->fileName, "a.exe");
    EXPECT_EQ(latest->size, 3);
    EXPECT_EQ(latest->sha256, std::string(64, 'a'));
    EXPECT_EQ(latest->notes, Build("", "").notes);
    EXPECT_EQ(latest->publishedAt, "2027-01-15 08:00:00");
    EXPECT_EQ(storage->LoadBuildFile("b.exe"), std::string("M\0Z", 3));

    // Publishing a file name again replaces it and makes it the latest.
    storage->PublishBuild(Build("2.1.0 build:347", "b.exe"), "new");
    latest = storage->LatestBuild();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->version, "2.1.0 build:347");
    EXPECT_EQ(storage->LoadBuildFile("b.exe"), "new");
    EXPECT_EQ(storage->LoadBuildFile("a.exe"), "old");
    // File names are matched with their case, so the upper-case name finds nothing.
    EXPECT_FALSE(storage->LoadBuildFile("B.EXE"));
}

// SqliteDataAtVersion prepares a data directory whose database stops at schema 7 with a few rows.
// Opening it must bring the schema to the current version, keep the account, its link and the
// feedback readable, and start the builds table empty.
TEST(SqliteBuildsOnDisk, UpgradingAVersion7DatabaseKeepsItsDataAndAddsTheTable) {
    TempDir dir;
    const std::string data = SqliteDataAtVersion(dir.Native(), 7, R"sql(
INSERT INTO accounts (name_key, name, moderator) VALUES ('ann', 'Ann', 1);
INSERT INTO account_links (installation, name_key) VALUES ('inst-1', 'ann');
INSERT INTO feedback (received_at, name, username, email, comments, version, program_id)
VALUES ('2026-12-13 12:00:00', 'Bo', 'bo', '', 'hello', '1.0', 'updater.exe');
)sql");
    auto storage = SqlStorage::Open(data);
    EXPECT_EQ(SqliteConnection::Open(SqlStorage::DatabasePath(data)).SchemaVersion(),
              SqlStorage::SchemaVersion());
    const auto account = storage->FindAccountOf("inst-1");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->name, "Ann");
    std::vector<Feedback> feedback;
    storage->ForEachFeedback([&](const Feedback& f) { feedback.push_back(f); });
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0].comments, "hello");
    EXPECT_FALSE(storage->LatestBuild());

    storage->PublishBuild(Build("2.1.0 build:346", "a.exe"), "MZ!");
    // Dropping the storage before opening again makes the second Open read the build back from the
    // file rather than from the first object.
    storage.reset();
    storage = SqlStorage::Open(data);
    ASSERT_TRUE(storage->LatestBuild());
    EXPECT_EQ(storage->LoadBuildFile("a.exe"), "MZ!");
}

TEST(SqlBuilds, TheSignatureIsKeptByteForByteAndAnUnsignedBuildHasNone) {
    auto storage = TestStorage();
    storage->PublishBuild(Build("2.1.0 build:346", "a.exe", kSignature), "MZ");
    ASSERT_TRUE(storage->LatestBuild());
    EXPECT_EQ(storage->LatestBuild()->signature, kSignature);
    storage->PublishBuild(Build("2.1.0 build:347", "b.exe"), "MZ");
    ASSERT_TRUE(storage->LatestBuild());
    EXPECT_EQ(storage->LatestBuild()->signature, "");
}

// At schema 9 the builds row is written without naming a signature, and after the upgrade it reads
// as unsigned (empty). A signed build published later keeps its bytes across a reopen.
TEST(SqliteBuildsOnDisk, BuildsPublishedBeforeSignaturesStayUnsigned) {
    TempDir dir;
    const std::string data = SqliteDataAtVersion(dir.Native(), 9, R"sql(
INSERT INTO builds (file_name, version, size, sha256, notes, published_at, content)
VALUES ('old.exe', '2.1.0 build:300', 2, 'ab', '', '2026-12-13 12:00:00', X'4D5A');
)sql");
    auto storage = SqlStorage::Open(data);
    const auto old = storage->LatestBuild();
    ASSERT_TRUE(old);
    EXPECT_EQ(old->fileName, "old.exe");
    EXPECT_EQ(old->signature, "");
    storage->PublishBuild(Build("2.1.0 build:346", "a.exe", kSignature), "MZ!");
    storage.reset();
    storage = SqlStorage::Open(data);
    ASSERT_TRUE(storage->LatestBuild());
    EXPECT_EQ(storage->LatestBuild()->signature, kSignature);
}

} // namespace
} // namespace torvik::server
