// The community lists' data in SQLite: the catalogue's numbers and dates,
// the download site's list and its links, the upgrade of a database of
// schema version 5 holding data, and the file the list is imported from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "EntryFields.h"
#include "TempDir.h"
#include "TestStorage.h"
#include "server/SiteListFile.h"
#include "server/SqlStorage.h"
#include "server/Sqlite.h"

namespace torvik::server {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds a site-list entry whose URL is derived from its id and whose name and version is the name
// followed by 1.0, with fixed input and update dates.
SiteEntry Site(const std::string& id, const std::string& name) {
    return {id,
            name,
            "https://site.example/" + id,
            "1.0",
            name + " 1.0",
            "2026-11-01 08:00:00",
            "2026-11-02 08:00:00"};
}

// Keeps only the ids, in listing order, for ElementsAre checks.
std::vector<std::string> Ids(const std::vector<SiteEntry>& entries) {
    std::vector<std::string> ids;
    for (const SiteEntry& e : entries) {
        ids.push_back(e.id);
    }
    return ids;
}

TEST(SqliteSiteListTest, AnEntryKeepsItsNumberAndAddedDateAndItsUpdateMovesWithTheVersion) {
    // The clock starts at midnight of a fixed day; the lambda captures now by reference, so
    // advancing now below moves the time the storage records.
    auto now = std::chrono::sys_days{std::chrono::March / 1 / 2026} + 0h;
    auto storage = TestStorage([&] { return now; });
    // B is imported before A, so B gets number 1 and A number 2.
    storage->ImportCatalogue({Program("B", "b.exe", "1.0"), Program("A", "a.exe", "1.0")});
    now += 24h;
    // A day later: b with B.EXE is the same key as B with b.exe and keeps version 1.0, so only its
    // spelling changes, while A moves to version 2.0.
    storage->ImportCatalogue({Program("b", "B.EXE", "1.0"), Program("A", "a.exe", "2.0")});
    const std::vector<ListedProgram> listed = storage->ListCatalogue("");
    ASSERT_EQ(listed.size(), 2u);
    // A is listed before b, each keeping the number of its first import.
    EXPECT_EQ(listed[0].programName, "A");
    EXPECT_EQ(listed[0].id, 2);
    EXPECT_EQ(listed[0].addedAt, "2026-03-01 00:00:00");
    // A's update date follows its version change to the second day, while its added date stays on
    // the first.
    EXPECT_EQ(listed[0].updatedAt, "2026-03-02 00:00:00");
    EXPECT_EQ(listed[1].programName, "b") << "the spelling of the last write";
    EXPECT_EQ(listed[1].id, 1);
    // b's version did not change, so its update date stays on the first day even though b was
    // written again.
    EXPECT_EQ(listed[1].updatedAt, "2026-03-01 00:00:00");
    // The filter b.e matches part of the lowercase key b.exe, which the stored spelling B.EXE
    // would not.
    EXPECT_EQ(storage->ListCatalogue("b.e").size(), 1u) << "a filter is a key";
}

TEST(SqliteSiteListTest, LinksAreOneToOneAndAReimportKeepsThem) {
    auto storage = TestStorage();
    storage->ImportCatalogue(
        {Program("App", "app.exe", "1.0"), Program("Tool", "tool.exe", "1.0")});
    // Three site entries; s3 matches no program in the catalogue.
    storage->ImportSiteEntries({Site("s1", "App"), Site("s2", "Tool"), Site("s3", "Other")});
    // A missing site entry and a missing program number give two different results.
    EXPECT_EQ(storage->LinkSiteEntry("s9", 1), SiteLinking::NoSiteEntry);
    EXPECT_EQ(storage->LinkSiteEntry("s1", 9), SiteLinking::NoProgram);
    EXPECT_EQ(storage->LinkSiteEntry("s1", 1), SiteLinking::Linked);
    // Linking s1 to program 2 moves the link, so App is left with no entry.
    EXPECT_EQ(storage->LinkSiteEntry("s1", 2), SiteLinking::Linked) << "s1 moves to Tool";
    // The lookup ignores ASCII case: tool with TOOL.EXE finds the program now linked to s1.
    EXPECT_EQ(storage->SiteEntryOf("APP", "app.exe"), std::nullopt);
    EXPECT_EQ(storage->SiteEntryOf("tool", "TOOL.EXE").value().id, "s1");
    // With the second argument false the linked s1 is left out; the third caps how many entries
    // come back, two in the next call.
    EXPECT_THAT(Ids(storage->ListSiteEntries("", false, 10)), ElementsAre("s3", "s2"));
    EXPECT_THAT(Ids(storage->ListSiteEntries("", true, 2)), ElementsAre("s1", "s3"));
    // The filter oth finds s3 by its name.
    EXPECT_THAT(Ids(storage->ListSiteEntries("oth", true, 10)), ElementsAre("s3"));

    SiteEntry renamed = Site("s1", "App Renamed");
    renamed.version = "3.0";
    // Reimporting s1 under a new name and version keeps its link to Tool, and the new version is
    // seen through that link.
    storage->ImportSiteEntries({renamed});
    EXPECT_EQ(storage->SiteEntryOf("Tool", "tool.exe").value().version, "3.0");
    const auto listed = storage->ListCatalogue("");
    // App lost its link when s1 moved; Tool has it.
    EXPECT_FALSE(listed[0].linked);
    EXPECT_TRUE(listed[1].linked);
}

// Storage on a real file, with Peek opening a second connection to the same database so a test can
// add triggers the storage does not know of.
class SqliteSiteListOnDisk : public ::testing::Test {
protected:
    SqliteConnection Peek() const {
        return SqliteConnection::Open(SqlStorage::DatabasePath(DataDir()));
    }
    std::string DataDir() const { return dir.Native("data").string(); }

    testing::TempDir dir;
};

TEST_F(SqliteSiteListOnDisk, ARefusedLinkLeavesTheLinksAsTheyWere) {
    auto storage = SqlStorage::Open(DataDir());
    storage->ImportCatalogue(
        {Program("App", "app.exe", "1.0"), Program("Tool", "tool.exe", "1.0")});
    storage->ImportSiteEntries({Site("s1", "App"), Site("s2", "Tool")});
    ASSERT_EQ(storage->LinkSiteEntry("s1", 1), SiteLinking::Linked);
    // Every insert into site_links now aborts, so any link attempt fails at its insert.
    Peek().Execute("CREATE TRIGGER refuse BEFORE INSERT ON site_links "
                   "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    // The replace deletes the old link before the insert is refused.
    EXPECT_THROW(storage->LinkSiteEntry("s2", 1), StorageError);
    // Moving s1 fails the same way; both failures are rolled back, so s1 stays on App and Tool
    // stays without an entry.
    EXPECT_THROW(storage->LinkSiteEntry("s1", 2), StorageError);
    EXPECT_EQ(storage->SiteEntryOf("App", "app.exe").value().id, "s1");
    EXPECT_EQ(storage->SiteEntryOf("Tool", "tool.exe"), std::nullopt);
    // Inserts of site entries now abort too; the import of two entries must leave neither behind.
    Peek().Execute("CREATE TRIGGER refuse_entries BEFORE INSERT ON site_entries "
                   "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    EXPECT_THROW(storage->ImportSiteEntries({Site("s0", "Zero"), Site("s9", "Nine")}),
                 StorageError);
    EXPECT_THAT(Ids(storage->ListSiteEntries("", true, 10)), ElementsAre("s1", "s2"));
}

TEST_F(SqliteSiteListOnDisk, UpgradesASchemaVersion5DatabaseKeepingEveryRow) {
    // The data folder is made by hand because the storage is opened only after the version 5 rows
    // are written.
    std::filesystem::create_directories(DataDir());
    {
        auto db = Peek();
        // Creates the schema only as far as version 5, then inserts programs and submissions with
        // their keys already lowercased.
        SqlStorage::MigrateTo(db, 5);
        db.Execute(R"sql(
INSERT INTO programs (name_key, exe_key, program_name, exe_filename, latest_version, product_url,
                      download_url, comments, has_icon) VALUES
    ('demo tool', 'tool.exe', 'Demo Tool', 'tool.exe', '2.0', 'https://t', '', 'c', 1),
    ('demo app', 'app.exe', 'Demo App', 'APP.exe', '1.3', 'https://a', 'https://a/dl', '', 0);
INSERT INTO submissions (installation, name_key, exe_key, version_x, program_name, exe_filename,
                         rejected) VALUES
    ('inst-1', 'demo app', 'app.exe', '00002.00000.00000.00000', 'Demo App', 'app.exe', 0),
    ('inst-2', 'demo app', 'app.exe', '00003.00000.00000.00000', 'Demo App', 'app.exe', 1);
)sql");
    }
    // Opening upgrades the file to the current schema.
    auto storage = SqlStorage::Open(DataDir());
    const auto catalogue = storage->LoadCatalogue();
    ASSERT_EQ(catalogue.size(), 2u);
    // The catalogue keeps the stored spelling APP.exe, not the key app.exe.
    EXPECT_EQ(catalogue[0].exeFilename, "APP.exe");
    EXPECT_EQ(catalogue[0].downloadUrl, "https://a/dl");
    EXPECT_TRUE(catalogue[1].hasIcon);
    EXPECT_EQ(catalogue[1].comments, "c");
    const auto listed = storage->ListCatalogue("");
    ASSERT_EQ(listed.size(), 2u);
    // demo app sorts before demo tool, so the app gets number 1 although it was inserted second.
    EXPECT_EQ(listed[0].id, 1) << "numbered in key order";
    EXPECT_EQ(listed[1].id, 2);
    // Version 5 rows carried no dates; after the upgrade each has a date text, the same for added
    // and updated.
    EXPECT_TRUE(IsDateText(listed[0].addedAt)) << listed[0].addedAt;
    EXPECT_EQ(listed[0].updatedAt, listed[0].addedAt);

    const auto submissions = storage->LoadSubmissions();
    ASSERT_EQ(submissions.size(), 2u);
    // Submissions get a date text in the upgrade too.
    EXPECT_TRUE(IsDateText(submissions[0].submittedAt));
    const auto versions = storage->LatestVersions("", 10);
    // The submission marked rejected is left out, so only inst-1's version 2 remains, joined to
    // its program's product URL.
    ASSERT_EQ(versions.size(), 1u) << "the rejected one stays out";
    EXPECT_EQ(versions[0].versionX, "00002.00000.00000.00000");
    EXPECT_EQ(versions[0].productUrl, "https://a");

    // The new tables work on the upgraded database.
    storage->ImportSiteEntries({Site("s1", "Demo App")});
    // Program 1 is Demo App, as numbered in key order above.
    EXPECT_EQ(storage->LinkSiteEntry("s1", 1), SiteLinking::Linked);
    EXPECT_EQ(storage->SiteEntryOf("demo app", "app.exe").value().programUrl,
              "https://site.example/s1");
    auto db = Peek();
    SqliteStatement version(db, "PRAGMA user_version");
    ASSERT_TRUE(version.Step());
    // The upgrade ends at the current schema version.
    EXPECT_EQ(version.ColumnInt64(0), SqlStorage::SchemaVersion());
}

TEST(SiteListFileTest, ReadsEntriesWithTheirDefaults) {
    const std::string text = R"json({"entries": [
  {"id": "a-1", "name": "Demo App", "url": "https://s/a", "version": "2.0",
   "input_date": "2026-01-02 03:04:05", "updated_date": "2026-02-03 04:05:06"},
  {"id": "B_2.x", "name": "Tool", "url": "https://s/t", "name_and_version": "Tool (beta)"}
]})json";
    // The second argument is the date given to entries that name none.
    const auto entries = ParseSiteListText(text, "2026-12-01 00:00:00");
    ASSERT_EQ(entries.size(), 2u);
    // With no name_and_version, the name and the version are joined with a space.
    EXPECT_EQ(entries[0].nameAndVersion, "Demo App 2.0");
    EXPECT_EQ(entries[0].inputDate, "2026-01-02 03:04:05");
    // An entry without a version gets an empty one, and its own name_and_version is kept as
    // written.
    EXPECT_EQ(entries[1].version, "");
    EXPECT_EQ(entries[1].nameAndVersion, "Tool (beta)");
    EXPECT_EQ(entries[1].inputDate, "2026-12-01 00:00:00");
    EXPECT_EQ(entries[1].updatedDate, "2026-12-01 00:00:00");
}

TEST(SiteListFileTest, AFaultyFileIsRefusedWholeWithItsLineAndReason) {
    const std::string good = R"({"id": "a", "name": "A", "url": "https://s/a"})";
    const struct {
        std::string text, message;
    } cases[] = {
        {"{\"entries\": [\n" + good + ",\n{\"id\": \"[x]\", \"name\": \"X\", \"url\": \"u\"}]}",
         "line 3: entries[1].id: \"[x]\" contains \"[\""},
        {"{\"entries\": [\n" + good + ",\n" + good + "]}",
         "line 3: entries[1]: the same id as entries[0]"},
        {"{\"entries\": [\n{\"id\": \"a\", \"url\": \"u\"}]}",
         "line 2: entries[0]: \"name\" is missing"},
        {"{\"entries\": [\n{\"id\": \"a\", \"name\": \"A\", \"url\": \"u\",\n\"input_date\": "
         "\"2026-13-01 00:00:00\"}]}",
         "line 3: entries[0].input_date: \"2026-13-01 00:00:00\" is not a date"},
        {"{\"entries\": [\n{\"id\": \"a\", \"name\": \"A\\nB\", \"url\": \"u\"}]}",
         "line 2: entries[0].name: \"A\\nB\" contains a line break"},
        {"{\"entries\": [\n{\"id\": \"a\", \"name\": \"A\", \"url\": \"u\", \"site\": 1}]}",
         "line 2: entries[0]: unknown field \"site\""},
        {"{\"entries\": [\n{\"id\": \"" + std::string(65, 'i') +
             "\", \"name\": \"A\", \"url\": \"u\"}]}",
         "line 2: entries[0].id: longer than 64 bytes"},
        {"{\"programs\": []}", "line 1: unknown field \"programs\""},
        {"{\"entries\": [\n{\"id\": \"a\"", "line 2, column"},
        {"{\"entries\": [\n{\"id\": \"a\", \"n\": -1e400}]}",
         "line 2, column 24: malformed JSON: number overflow parsing '-1e400'"},
    };
    // Every case must throw ImportFileError; a parse that returns at all is reported as a failure.
    for (const auto& c : cases) {
        try {
            ParseSiteListText(c.text, "2026-12-01 00:00:00");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ImportFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.text;
        }
    }
}

} // namespace
} // namespace torvik::server
