// SqlStorage: the crash reports and feedback it keeps, and the schema
// step that added their tables to a database holding data.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "TestStorage.h"
#include "server/SqlStorage.h"
#include "server/Sqlite.h"

namespace torvik::server {
namespace {

using testing::TempDir;

// Builds a crash report whose fields are fixed except the exception, which tests use to tell
// reports apart; the report text holds SQL-like text, so a round trip shows it is kept as data,
// verbatim.
CrashReport SampleReport(const std::string& exception) {
    return {.receivedAt = "2026-12-13 12:00:00",
            .application = "updater.exe",
            .build = "1.0.0.67",
            .exception = exception,
            .report = "Main thread Id: 1\r\n'); DROP TABLE crash_reports; --",
            .windowsVersion = "Windows 7",
            .details = "Program up time:::5s (running)\r\n",
            // PostgreSQL's texts cannot hold a NUL (refused: see below).
            .additionalData = TestPostgresServer() ? "a\x01b" : std::string("a\0b", 3)};
}

// Collects every crash report ForEachCrashReport hands to the callback, in the order it hands
// them, so tests can compare with the order of saving.
std::vector<CrashReport> Reports(const Storage& storage) {
    std::vector<CrashReport> all;
    storage.ForEachCrashReport([&](const CrashReport& r) { all.push_back(r); });
    return all;
}

TEST(SqliteReceived, CrashReportsAndFeedbackRoundTripInOrderOfArrival) {
    auto storage = TestStorage();
    // The second argument is how many reports to keep; 10 is above the two saved here, so nothing
    // is dropped.
    storage->SaveCrashReport(SampleReport("first"), 10);
    storage->SaveCrashReport(SampleReport("second \xc3\xbc"), 10);
    const std::vector<CrashReport> all = Reports(*storage);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].exception, "first");
    EXPECT_EQ(all[1].exception, "second \xc3\xbc");
    // Ids grow with arrival: the report saved first has the smaller id.
    EXPECT_LT(all[0].id, all[1].id);
    // Only when TestPostgresServer() is set: a NUL in details must be refused with StorageError,
    // and the two reports already stored must be untouched by the failed write.
    if (TestPostgresServer()) {
        CrashReport nul = SampleReport("third");
        nul.details = std::string("a\0b", 3);
        EXPECT_THROW(storage->SaveCrashReport(nul, 2), StorageError);
        EXPECT_EQ(Reports(*storage).size(), 2u) << "a failed write drops nothing";
        EXPECT_EQ(Reports(*storage)[0].exception, "first");
    }
    // A fresh sample gives the expected values, so every field, the SQL-like text and the exact
    // bytes of additionalData included, must come back unchanged.
    const CrashReport expected = SampleReport("first");
    EXPECT_EQ(all[0].receivedAt, expected.receivedAt);
    EXPECT_EQ(all[0].application, expected.application);
    EXPECT_EQ(all[0].build, expected.build);
    EXPECT_EQ(all[0].report, expected.report);
    EXPECT_EQ(all[0].windowsVersion, expected.windowsVersion);
    EXPECT_EQ(all[0].details, expected.details);
    EXPECT_EQ(all[0].additionalData, expected.additionalData);

    // Feedback is stored apart from crash reports, with its own bound of 10.
    storage->SaveFeedback({.receivedAt = "2026-12-13 12:00:01",
                           .name = "Ann",
                           .username = "ann",
                           .email = "a@example.org",
                           .comments = "hello",
                           .version = "1.0",
                           .programId = "updater.exe"},
                          10);
    std::vector<Feedback> feedback;
    storage->ForEachFeedback([&](const Feedback& f) { feedback.push_back(f); });
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0].name, "Ann");
    EXPECT_EQ(feedback[0].username, "ann");
    EXPECT_EQ(feedback[0].email, "a@example.org");
    EXPECT_EQ(feedback[0].comments, "hello");
    EXPECT_EQ(feedback[0].version, "1.0");
    EXPECT_EQ(feedback[0].programId, "updater.exe");
}

Feedback SampleFeedback(const std::string& comments) {
    return {.receivedAt = "2026-12-13 12:00:01",
            .name = "Ann",
            .username = "ann",
            .email = "",
            .comments = comments,
            .version = "1.0",
            .programId = "updater.exe"};
}

std::vector<std::string> FeedbackComments(const Storage& storage) {
    std::vector<std::string> all;
    storage.ForEachFeedback([&](const Feedback& f) { all.push_back(f.comments); });
    return all;
}

TEST(SqliteReceived, PastWhatIsKeptEachNewItemDropsTheOldest) {
    auto storage = TestStorage();
    for (const char* exception : {"1", "2", "3", "4", "5"}) {
        // With a bound of 3, the fourth and fifth saves each drop the oldest, leaving 3, 4 and 5.
        storage->SaveCrashReport(SampleReport(exception), 3);
    }
    std::vector<std::string> kept;
    for (const CrashReport& r : Reports(*storage)) {
        kept.push_back(r.exception);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"3", "4", "5"}));
    // A smaller bound (the operator lowered it) drops the surplus at once.
    storage->SaveCrashReport(SampleReport("6"), 1);
    // Saving 6 with a bound of 1 removes all three older reports at once, not only the oldest.
    ASSERT_EQ(Reports(*storage).size(), 1u);
    EXPECT_EQ(Reports(*storage)[0].exception, "6");

    // Feedback a, b and c with a bound of 2: saving c drops a.
    for (const char* comments : {"a", "b", "c"}) {
        storage->SaveFeedback(SampleFeedback(comments), 2);
    }
    EXPECT_EQ(FeedbackComments(*storage), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(Reports(*storage).size(), 1u) << "each kind is kept on its own";
}

TEST(SqliteReceived, ListingsReadPageByPageInOrderOfArrival) {
    // Seven items of each kind read with pages of 1, 3, 7 and 50 give seven pages, pages of 3, 3
    // and 1, one exact page, and one short page.
    for (const int64_t page : {1, 3, 7, 50}) {
        // A fresh storage for each page size keeps rows of earlier rounds out of the listing.
        auto storage = TestStorage();
        storage->SetPaging({.received = page});
        std::vector<std::string> saved;
        for (int i = 0; i < 7; ++i) {
            saved.push_back(std::to_string(i));
            // A bound of 100 is above the seven saved, so only the paging decides what is read.
            storage->SaveFeedback(SampleFeedback(saved.back()), 100);
            storage->SaveCrashReport(SampleReport(saved.back()), 100);
        }
        EXPECT_EQ(FeedbackComments(*storage), saved) << "pages of " << page;
        std::vector<std::string> reports;
        for (const CrashReport& r : Reports(*storage)) {
            reports.push_back(r.exception);
        }
        EXPECT_EQ(reports, saved) << "pages of " << page;
    }
}

TEST(SqliteReceived, UpgradingAVersion6DatabaseKeepsItsDataAndAddsTheTables) {
    TempDir dir;
    // Builds a data folder whose database stops at schema version 6 and holds one moderator
    // account linked to installation inst-1.
    const std::string data = SqliteDataAtVersion(dir.Native(), 6, R"sql(
INSERT INTO accounts (name_key, name, moderator) VALUES ('ann', 'Ann', 1);
INSERT INTO account_links (installation, name_key) VALUES ('inst-1', 'ann');
)sql");
    // Opening runs the upgrade up to the current schema.
    auto storage = SqlStorage::Open(data);
    {
        auto db = SqliteConnection::Open(SqlStorage::DatabasePath(data));
        SqliteStatement version(db, "PRAGMA user_version");
        ASSERT_TRUE(version.Step());
        EXPECT_EQ(version.ColumnInt64(0), SqlStorage::SchemaVersion());
    }
    // The account and its link written before the upgrade are still found.
    const auto account = storage->FindAccountOf("inst-1");
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->name, "Ann");
    EXPECT_TRUE(account->moderator);
    // The crash report table exists after the upgrade and starts empty.
    EXPECT_TRUE(Reports(*storage).empty());
    storage->SaveCrashReport(SampleReport("after the upgrade"), 10);
    // Closing and reopening shows the report saved after the upgrade was committed to the file.
    storage.reset();
    storage = SqlStorage::Open(data);
    ASSERT_EQ(Reports(*storage).size(), 1u);
    EXPECT_EQ(Reports(*storage)[0].exception, "after the upgrade");
}

} // namespace
} // namespace torvik::server
