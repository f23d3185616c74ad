#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

#include "EntryFields.h"
#include "TempDir.h"
#include "TestStorage.h"
#include "WaitFor.h"
#include "server/DemoCatalogue.h"
#include "server/ProgramLines.h"
#include "server/SqlStorage.h"
#include "server/Sqlite.h"

namespace torvik::server {
namespace {

using server::Fields;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempDir;

// Storage in a file, with a second connection to look at or lock the file.
class SqliteStorageTest : public ::testing::Test {
protected:
    // The storage opens in the data subfolder before each test body runs, so the database already
    // exists at the current schema when a test starts.
    SqliteStorageTest() : storage(SqlStorage::Open(DataDir())) {}

    // A subfolder of the temporary folder, which Open has to create.
    std::string DataDir() const { return dir.Native("data").string(); }
    SqliteConnection Peek() const {
        return SqliteConnection::Open(SqlStorage::DatabasePath(DataDir()));
    }
    // Reads every details row as exe name, version and text, sorted by exe key then version, so
    // tests can compare with a fixed list.
    std::vector<std::tuple<std::string, std::string, std::string>> DetailsRows() const {
        auto db = Peek();
        SqliteStatement select(db, "SELECT exe_filename, version_x, details FROM details "
                                   "ORDER BY exe_key, version_x");
        std::vector<std::tuple<std::string, std::string, std::string>> rows;
        while (select.Step()) {
            rows.emplace_back(select.ColumnText(0), select.ColumnText(1), select.ColumnText(2));
        }
        return rows;
    }

    TempDir dir;
    std::unique_ptr<SqlStorage> storage;
};

TEST_F(SqliteStorageTest, CreatesTheCurrentSchemaAndKeepsTheDataAcrossReopening) {
    {
        auto db = Peek();
        // user_version holds the schema version; a new database starts at the current one.
        SqliteStatement version(db, "PRAGMA user_version");
        ASSERT_TRUE(version.Step());
        EXPECT_EQ(version.ColumnInt64(0), SqlStorage::SchemaVersion());
    }
    storage->ImportCatalogue(DemoCatalogue());
    storage->SaveCheck({AppReport("inst-1", "00001.00002.00000.00000")}, {}, {});
    storage->AddAccount({.name = "Moderator", .moderator = true});
    // Closing and reopening makes the checks below read from the file.
    storage.reset();

    storage = SqlStorage::Open(DataDir());
    EXPECT_EQ(Fields(storage->LoadCatalogue()).size(), DemoCatalogue().size());
    EXPECT_THAT(Fields(storage->LoadReports()),
                ElementsAre(Fields({AppReport("inst-1", "00001.00002.00000.00000")})[0]));
    ASSERT_TRUE(storage->FindAccount("moderator").has_value());
    EXPECT_TRUE(storage->FindAccount("moderator")->moderator);
}

TEST_F(SqliteStorageTest, RefusesADatabaseOfANewerSchemaAndLeavesItAlone) {
    storage.reset();
    // 1000 must be above the current version for this test to mean anything.
    ASSERT_LT(SqlStorage::SchemaVersion(), 1000);
    // Marks the file as written by a newer schema.
    Peek().Execute("PRAGMA user_version = 1000");
    try {
        SqlStorage::Open(DataDir());
        ADD_FAILURE() << "a newer database was opened";
    } catch (const StorageError& e) {
        EXPECT_THAT(e.what(),
                    AllOf(HasSubstr("schema version 1000"), HasSubstr("newer torvik-service")));
    }
    // The refused file still reads 1000, so Open neither migrated nor lowered it.
    auto db = Peek();
    SqliteStatement version(db, "PRAGMA user_version");
    ASSERT_TRUE(version.Step());
    EXPECT_EQ(version.ColumnInt64(0), 1000);
}

TEST_F(SqliteStorageTest, UpgradesASchemaVersion1DatabaseKeepingEveryRow) {
    storage.reset();
    // Removes the file the fixture made, so the database can be built from schema version 1.
    std::filesystem::remove(SqlStorage::DatabasePath(DataDir()));
    // Reports as version 1 held them: each row with its own spelling of the
    // names, two spellings of one program among the installations.
    const std::vector<Report> reports = {
        AppReport("inst-1", "00001.00000.00000.00000"),
        {"inst-1", "Other Tool", "other.exe", "00000.00009.00000.00000", "d:\\other.exe",
         "2023-01-02 03:04:05", 7},
        {"inst-2", "DEMO app", "SCANFIX_APP.EXE", "00002.00000.00000.00000",
         "c:\\x\\SCANFIX_APP.EXE", "2024-06-01 00:00:00", 1},
        {"inst-3", "demo App", "scanfix_app.exe", "00003.00000.00000.00000", "", "", 0},
    };
    const std::vector<Submission> submissions = {
        {"inst-2", "DEMO app", "SCANFIX_APP.EXE", "00002.00000.00000.00000"}};
    {
        auto db = Peek();
        // Builds the tables only up to version 1.
        SqlStorage::MigrateTo(db, 1);
        // Version 1 kept a key and a spelling in each report row; lower() derives the key, so
        // inst-2 and inst-3 store two spellings of one program under one key.
        SqliteStatement report(db, R"sql(
INSERT INTO reports (installation, name_key, exe_key, program_name, exe_filename, version_x,
                     exe_path, exe_date, exe_size)
VALUES (?1, lower(?2), lower(?3), ?2, ?3, ?4, ?5, ?6, ?7))sql");
        for (const Report& r : reports) {
            report.BindText(1, r.installation);
            report.BindText(2, r.programName);
            report.BindText(3, r.exeFilename);
            report.BindText(4, r.versionX);
            report.BindText(5, r.exePath);
            report.BindText(6, r.exeDate);
            report.BindInt64(7, r.exeSize);
            // Reset lets the same prepared statement take the next row's values.
            report.Run();
            report.Reset();
        }
        db.Execute(R"sql(
INSERT INTO submissions VALUES
    ('inst-2', 'demo app', 'scanfix_app.exe', '00002.00000.00000.00000', 'DEMO app',
     'SCANFIX_APP.EXE');
INSERT INTO details VALUES ('scanfix_app.exe', '00001.00000.00000.00000', 'scanfix_app.exe', 'd');
INSERT INTO accounts (name_key, name, moderator) VALUES ('moderator', 'Moderator', 1);
)sql");
        SqliteStatement version(db, "PRAGMA user_version");
        ASSERT_TRUE(version.Step());
        // Confirms the database is at version 1 before the storage opens it.
        ASSERT_EQ(version.ColumnInt64(0), 1);
    }

    // Opening runs every upgrade step from version 1 to the current one.
    storage = SqlStorage::Open(DataDir());
    {
        auto db = Peek();
        SqliteStatement version(db, "PRAGMA user_version");
        ASSERT_TRUE(version.Step());
        EXPECT_EQ(version.ColumnInt64(0), SqlStorage::SchemaVersion());
    }
    // Each row comes back with its own spelling, so the upgrade did not merge spellings across
    // installations.
    EXPECT_EQ(Fields(storage->LoadReports()), Fields(reports));
    EXPECT_EQ(Fields(storage->LoadSubmissions()), Fields(submissions));
    EXPECT_EQ(DetailsRows().size(), 1u);
    EXPECT_TRUE(storage->FindAccount("moderator").has_value());

    // An upgraded row is replaced by the next report of its program, in any
    // spelling, and the installations and programs keep their numbers.
    Report later = AppReport("inst-3", "00004.00000.00000.00000");
    later.programName = "Demo APP";
    // later replaces inst-3's row despite its other spelling, and inst-4 adds a row.
    storage->SaveCheck({later, AppReport("inst-4", "00001.00000.00000.00000")}, {}, {});
    std::vector<Report> expected = reports;
    expected[3] = later;
    expected.push_back(AppReport("inst-4", "00001.00000.00000.00000"));
    EXPECT_EQ(Fields(storage->LoadReports()), Fields(expected));
    // Reopening shows the replacement was committed.
    storage.reset();
    storage = SqlStorage::Open(DataDir());
    EXPECT_EQ(Fields(storage->LoadReports()), Fields(expected));
}

TEST_F(SqliteStorageTest, OpenCreatesMissingFoldersAndFailsOnAFileInTheWay) {
    // Three folder levels that do not exist yet.
    const std::string nested = dir.Native("a/b/c").string();
    SqlStorage::Open(nested);
    EXPECT_TRUE(std::filesystem::exists(SqlStorage::DatabasePath(nested)));

    // A plain file stands where a folder is needed, so Open cannot create the data folder below it
    // and throws.
    dir.Write("plain-file");
    EXPECT_THROW(SqlStorage::Open(dir.Native("plain-file/data").string()), StorageError);
}

// Under the usual umask every file would be readable by every local user.
TEST_F(SqliteStorageTest, TheDataIsTheOwnersOnly) {
    namespace fs = std::filesystem;
    // Keeps only the permission bits of a mode.
    const auto modeOf = [](const fs::path& path) {
        return fs::status(path).permissions() & fs::perms::mask;
    };
    // With umask 022 new files would be 0644 and folders 0755; the storage must still make 0700
    // and 0600. The old umask is set back at the end.
    const mode_t previous = umask(022);
    const fs::path made = dir.Native("made/data");
    {
        auto opened = SqlStorage::Open(made.string());
        // A write makes the journal files appear, so their modes can be checked too.
        opened->ImportCatalogue({{"Demo App", "app.exe", "1.0", "", "", "", false}});
        EXPECT_EQ(modeOf(made), fs::perms::owner_all);
        // The -wal and -shm files exist beside the database after a write.
        for (const char* file : {"torvik.db", "torvik.db-wal", "torvik.db-shm"}) {
            ASSERT_TRUE(fs::exists(made / file)) << file;
            EXPECT_EQ(modeOf(made / file), fs::perms::owner_read | fs::perms::owner_write) << file;
        }
    }
    // An older service's database is made private; a folder the operator
    // made keeps its mode.
    const fs::path older = dir.Native("older");
    // owner_all with group and others read is mode 0744.
    const fs::perms shared = fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read;
    fs::create_directories(older);
    fs::permissions(older, shared);
    // Opened once to create the database inside a folder made beforehand with mode 0744.
    SqlStorage::Open(older.string()).reset();
    // Widens the database file to 0644.
    fs::permissions(older / "torvik.db", fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::add);
    // The second open narrows the file back to 0600 but leaves the folder at 0744.
    SqlStorage::Open(older.string()).reset();
    EXPECT_EQ(modeOf(older), shared);
    EXPECT_EQ(modeOf(older / "torvik.db"), fs::perms::owner_read | fs::perms::owner_write);
    umask(previous);
}

TEST_F(SqliteStorageTest, ImportReplacesProgramsByKeyIgnoringAsciiCaseAndKeepsTheOthers) {
    storage->ImportCatalogue({Program("Demo App", "scanfix_app.exe", "1.0"),
                              Program("Demo Tool", "scanfix_tool.exe", "2.0"),
                              Program("\xC3\x89"
                                      "diteur",
                                      "e.exe", "1")}); // "Éditeur"
    // DEMO APP with Scanfix_App.EXE differs from Demo App only in ASCII case, so it replaces it
    // with the new spelling and version, while Demo Tool, not named, stays.
    storage->ImportCatalogue({Program("DEMO APP", "Scanfix_App.EXE", "1.1"),
                              // Only A to Z fold: "éditeur" is another program.
                              Program("\xC3\xA9"
                                      "diteur",
                                      "E.EXE", "2")});
    // Four programs remain, since the two names that differ only in the case of a non-ASCII letter
    // stay separate.
    EXPECT_THAT(Fields(storage->LoadCatalogue()),
                ElementsAre(Fields({Program("DEMO APP", "Scanfix_App.EXE", "1.1")})[0],
                            Fields({Program("Demo Tool", "scanfix_tool.exe", "2.0")})[0],
                            Fields({Program("\xC3\x89"
                                            "diteur",
                                            "e.exe", "1")})[0],
                            Fields({Program("\xC3\xA9"
                                            "diteur",
                                            "E.EXE", "2")})[0]));
}

TEST_F(SqliteStorageTest, TextsRoundTripByteForByte) {
    // Texts with SQL-like text, separators, quoting and placeholder characters, multibyte UTF-8, a
    // CR LF, and an embedded NUL.
    const std::string texts[] = {"'; DROP TABLE programs; --",
                                 "a|b|c",
                                 "\"quoted\" %_\\ ?1 :x @y $z",
                                 "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xBC\xC3\x9F",
                                 "line\r\nbreak",
                                 std::string("nul\0in", 6)};
    std::vector<CatalogueEntry> entries;
    std::vector<Report> reports;
    std::vector<Submission> submissions;
    for (size_t i = 0; i < std::size(texts); ++i) {
        const std::string& t = texts[i];
        // The index prefix keeps each exe name, and so each key and account name, distinct.
        const std::string exe = std::to_string(i) + t + ".exe";
        entries.push_back({t, exe, "1.0", t, t, t, true});
        // i shifted by 40 bits exceeds 32 bits for every i above 0, e.g. 1 << 40 = 1099511627776.
        reports.push_back({t, t, exe, t, t, t, static_cast<int64_t>(i) << 40});
        submissions.push_back({t, t, exe, t});
        // Each account name is looked up at once to check it comes back exactly.
        storage->AddAccount({.name = exe});
        EXPECT_EQ(storage->FindAccount(exe).value().name, exe);
    }
    storage->ImportCatalogue(entries);
    storage->SaveCheck(reports, {}, submissions);
    // Only content is compared, not load order, so both sides are sorted.
    auto sorted = [](auto fields) {
        std::sort(fields.begin(), fields.end());
        return fields;
    };
    EXPECT_EQ(sorted(Fields(storage->LoadCatalogue())), sorted(Fields(entries)));
    EXPECT_EQ(sorted(Fields(storage->LoadReports())), sorted(Fields(reports)));
    EXPECT_EQ(sorted(Fields(storage->LoadSubmissions())), sorted(Fields(submissions)));
}

TEST_F(SqliteStorageTest, AFailedImportLeavesTheCatalogueAsItWas) {
    storage->ImportCatalogue(DemoCatalogue());
    const auto before = Fields(storage->LoadCatalogue());
    // The second program breaks a constraint after the first was written.
    EXPECT_THROW(storage->ImportCatalogue(
                     {Program("Demo App", "scanfix_app.exe", "9.9"), Program("", "x.exe", "1.0")}),
                 StorageError);
    // Demo App is back at its earlier version, so its row written first was rolled back with the
    // failed one.
    EXPECT_EQ(Fields(storage->LoadCatalogue()), before);
}

TEST_F(SqliteStorageTest, SaveCheckReplacesReportsAddsDetailsOnceAndSubmissionsOnce) {
    // First check: two installations report, details for version 1, and one submission.
    storage->SaveCheck({AppReport("inst-1", "00001.00000.00000.00000"),
                        AppReport("inst-2", "00001.00000.00000.00000")},
                       {{"scanfix_app.exe", "00001.00000.00000.00000", "first"}},
                       {{"inst-1", "Demo App", "scanfix_app.exe", "00002.00000.00000.00000"}});

    // Same installation and program key as inst-1's first report, so this row replaces it.
    Report changed = AppReport("inst-1", "00002.00000.00000.00000");
    changed.programName = "DEMO app"; // the same program in another spelling
    changed.exeFilename = "SCANFIX_APP.EXE";
    changed.exeSize = 8192;
    // Details for version 1 under another case are dropped since that key and version exist;
    // version 2 is new. The first submission repeats the stored one under another spelling and is
    // dropped.
    storage->SaveCheck({changed},
                       {{"Scanfix_App.exe", "00001.00000.00000.00000", "second"},
                        {"scanfix_app.exe", "00002.00000.00000.00000", "third"}},
                       {{"inst-1", "demo app", "scanfix_app.exe", "00002.00000.00000.00000"},
                        {"inst-1", "Demo App", "scanfix_app.exe", "00003.00000.00000.00000"}});

    // The report takes the spelling of its latest write, while the submission keeps its first
    // spelling.
    EXPECT_EQ(Fields(storage->LoadReports()),
              Fields({changed, AppReport("inst-2", "00001.00000.00000.00000")}));
    EXPECT_THAT(DetailsRows(),
                ElementsAre(std::tuple("scanfix_app.exe", "00001.00000.00000.00000", "first"),
                            std::tuple("scanfix_app.exe", "00002.00000.00000.00000", "third")));
    EXPECT_EQ(Fields(storage->LoadSubmissions()),
              Fields(std::vector<Submission>{
                  {"inst-1", "Demo App", "scanfix_app.exe", "00002.00000.00000.00000"},
                  {"inst-1", "Demo App", "scanfix_app.exe", "00003.00000.00000.00000"}}));
}

TEST_F(SqliteStorageTest, ALargeCheckKeepsTheLastReportOfEachProgramAndTheFirstDetails) {
    // Rows are written many to a statement: a program reported again later
    // in the same check, in the same statement or a later one, ends with the
    // last report, as row-by-row writing would leave it.
    std::vector<Report> reports;
    std::vector<DetailsRow> details;
    std::vector<Submission> submissions;
    // 100 programs of one installation, each with its own details and submission.
    for (int i = 0; i < 100; ++i) {
        Report r = AppReport("inst-1", "00001.00000.00000.00000");
        r.programName = "Program " + std::to_string(i);
        r.exeSize = i;
        reports.push_back(r);
        details.push_back({"app" + std::to_string(i) + ".exe", "00001.00000.00000.00000",
                           "details " + std::to_string(i)});
        submissions.push_back({"inst-1", r.programName, r.exeFilename, "00002.00000.00000.00000"});
    }
    const std::vector<Report> firstReports = reports;
    const std::vector<Submission> firstSubmissions = submissions;
    // Inserts a second report of a program at a given position, spelt in capitals and with another
    // size, plus details for the same executable and version and a copy of its submission.
    const auto again = [&](int program, size_t at, int64_t size) {
        Report r = firstReports[static_cast<size_t>(program)];
        r.programName = "PROGRAM " + std::to_string(program); // another spelling, same key
        r.exeSize = size;
        reports.insert(reports.begin() + static_cast<long>(at), r);
        details.insert(
            details.begin() + static_cast<long>(at),
            {"APP" + std::to_string(program) + ".EXE", "00001.00000.00000.00000", "later"});
        submissions.insert(submissions.begin() + static_cast<long>(at),
                           firstSubmissions[static_cast<size_t>(program)]);
    };
    // Program 4's first report is at index 4, so index 5 is right after it; later positions count
    // the rows already inserted.
    again(4, 5, 1004);               // right after the first, in the same statement
    again(10, 70, 1010);             // in a later statement
    again(20, reports.size(), 1020); // the last row, written alone
    // 103 rows per list go in one call, and the three repeats must collapse onto their programs.
    storage->SaveCheck(reports, details, submissions);

    const auto stored = storage->LoadReports();
    // One report per program key: 100, not 103.
    ASSERT_EQ(stored.size(), 100u);
    std::map<std::string, Report> byName;
    for (const Report& r : stored) {
        // KeyOf folds both spellings to one key, which the lookup by program N below relies on.
        byName[KeyOf(r.programName)] = r;
    }
    for (int i = 0; i < 100; ++i) {
        const Report& r = byName["program " + std::to_string(i)];
        const bool repeated = i == 4 || i == 10 || i == 20;
        // Repeated programs end with the size and spelling of the later report, e.g. 1004 for
        // program 4.
        EXPECT_EQ(r.exeSize, repeated ? 1000 + i : i) << i;
        EXPECT_EQ(r.programName, (repeated ? "PROGRAM " : "Program ") + std::to_string(i)) << i;
    }
    const auto rows = DetailsRows();
    ASSERT_EQ(rows.size(), 100u);
    for (const auto& [exe, version, text] : rows) {
        // Every details row is a first one; the later rows for APP4.EXE and the others, same key
        // and version, were dropped.
        EXPECT_EQ(text.rfind("details ", 0), 0u) << exe << ": the first details stay";
    }
    // The repeated submissions equal the first ones and add nothing.
    EXPECT_EQ(storage->LoadSubmissions().size(), 100u);
}

TEST_F(SqliteStorageTest, ChecksOfEverySizeStoreEveryRowWithItsValues) {
    // Rows go 32 to a statement, then 8, then one by one: sizes on both
    // sides of each step. Every other report spells its names otherwise
    // than the program's first spelling, which such a row keeps.
    for (const size_t size : {1, 7, 8, 9, 31, 32, 40, 41, 297}) {
        // Each size uses its own installation, so its rows can be picked out of everything stored
        // so far.
        const std::string installation = "inst-" + std::to_string(size);
        std::vector<Report> reports;
        std::vector<DetailsRow> details;
        std::vector<Submission> submissions;
        for (size_t i = 0; i < size; ++i) {
            Report r = AppReport(installation, "00001.00000.00000.00000");
            r.programName = "Program " + std::to_string(i);
            r.exeFilename = "app" + std::to_string(i) + ".exe";
            r.exePath = "c:\\" + installation + "\\" + std::to_string(i);
            // The size encodes check and row, e.g. 297041 for row 41 of the check of 297, so each
            // is unique and sorting by it restores the order of saving.
            r.exeSize = static_cast<int64_t>(size * 1000 + i);
            if (size == 297 && i % 2 == 1) {
                // Spelt otherwise than at the check of size 41 that named it first.
                r.programName = "PROGRAM " + std::to_string(i);
                r.exeFilename = "App" + std::to_string(i) + ".EXE";
            }
            reports.push_back(r);
            // Details versions include the check size, so no check's details repeat another's and
            // every row is kept.
            details.push_back(
                {r.exeFilename, "00001." + std::to_string(size), "details " + std::to_string(i)});
            submissions.push_back({installation, r.programName, r.exeFilename, "00002"});
        }
        storage->SaveCheck(reports, details, submissions);

        std::vector<Report> stored;
        for (const Report& r : storage->LoadReports()) {
            if (r.installation == installation) {
                stored.push_back(r);
            }
        }
        const auto byExeSize = [](const Report& a, const Report& b) {
            return a.exeSize < b.exeSize;
        };
        std::sort(stored.begin(), stored.end(), byExeSize);
        EXPECT_EQ(Fields(stored), Fields(reports)) << size;
        size_t storedSubmissions = 0;
        for (const Submission& s : storage->LoadSubmissions()) {
            // Counts only this installation's submissions.
            storedSubmissions += s.installation == installation;
        }
        EXPECT_EQ(storedSubmissions, size);
    }
    auto db = Peek();
    SqliteStatement details(db, "SELECT count(*) FROM details");
    ASSERT_TRUE(details.Step());
    // One details row per report: 1 + 7 + 8 + 9 + 31 + 32 + 40 + 41 + 297 = 466.
    EXPECT_EQ(details.ColumnInt64(0), 1 + 7 + 8 + 9 + 31 + 32 + 40 + 41 + 297);
}

TEST_F(SqliteStorageTest, AFailureInTheMiddleOfSaveCheckWritesNothing) {
    // Reports and details are written before the submissions, which fail.
    Peek().Execute("CREATE TRIGGER refuse BEFORE INSERT ON submissions "
                   "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    const Report report = AppReport("inst-1", "00001.00000.00000.00000");
    const DetailsRow details{"scanfix_app.exe", "00001.00000.00000.00000", "text"};
    try {
        storage->SaveCheck({report}, {details},
                           {{"inst-1", "Demo App", "scanfix_app.exe", "00002.00000.00000.00000"}});
        ADD_FAILURE() << "the trigger did not refuse";
    } catch (const StorageError& e) {
        // The trigger's message reaches the caller in the StorageError.
        EXPECT_THAT(e.what(), HasSubstr("refused by the test"));
    }
    // The report and details written earlier in the same check were rolled back.
    EXPECT_TRUE(storage->LoadReports().empty());
    EXPECT_TRUE(DetailsRows().empty());

    // The connection is usable again, and a write that avoids the fault lands.
    storage->SaveCheck({report}, {details}, {});
    EXPECT_EQ(storage->LoadReports().size(), 1u);
    EXPECT_EQ(DetailsRows().size(), 1u);
}

TEST_F(SqliteStorageTest, ProgramNumbersOfAFailedOrAnotherConnectionsWriteNameTheRightProgram) {
    // A number handed out in a write that failed may go to another program;
    // one given by another connection must be found, not taken again.
    const auto report = [](const std::string& installation, const std::string& name) {
        // Builds a report of the app under a given program name.
        Report r = AppReport(installation, "00001.00000.00000.00000");
        r.programName = name;
        return r;
    };
    // Submissions are refused, so this check fails after its report, and any number it gave Failed
    // First is rolled back.
    Peek().Execute("CREATE TRIGGER refuse BEFORE INSERT ON submissions "
                   "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    EXPECT_THROW(storage->SaveCheck({report("inst-1", "Failed First")}, {},
                                    {{"inst-1", "Failed First", "x.exe", "00002"}}),
                 StorageError);
    // Writes succeed again from here.
    Peek().Execute("DROP TRIGGER refuse");
    // A second storage on the same file, with its own connection.
    auto other = SqlStorage::Open(DataDir());
    // The other connection is the first to write Written Elsewhere.
    other->SaveCheck({report("inst-2", "Written Elsewhere")}, {}, {});
    // This storage must find Written Elsewhere's number in the file and must not hand Failed First
    // a number the other connection already gave.
    storage->SaveCheck({report("inst-1", "Written Elsewhere"), report("inst-1", "Failed First")},
                       {}, {});
    // Failed First is now numbered by this storage; the other storage must find that number.
    other->SaveCheck({report("inst-2", "Failed First")}, {}, {});

    const std::vector<Report> expected = {
        report("inst-1", "Failed First"), report("inst-1", "Written Elsewhere"),
        report("inst-2", "Failed First"), report("inst-2", "Written Elsewhere")};
    // Both connections read the same four rows, each under its own name.
    EXPECT_EQ(Fields(storage->LoadReports()), Fields(expected));
    EXPECT_EQ(Fields(other->LoadReports()), Fields(expected));
}

TEST_F(SqliteStorageTest, AWriteLockedDatabaseFailsTheWriteAfterTheBusyTimeout) {
    // A transaction held on a second connection keeps the storage from writing.
    auto other = Peek();
    SqliteTransaction lock(other);
    // A storage built on its own connection with a 20 ms busy timeout.
    SqlStorage impatient(
        SqliteConnection::Open(SqlStorage::DatabasePath(DataDir()), std::chrono::milliseconds(20)));
    // The write waits for the lock about 20 ms, then throws.
    EXPECT_THROW(impatient.SaveCheck({AppReport("inst-1", "00001.00000.00000.00000")}, {}, {}),
                 StorageError);
}

TEST_F(SqliteStorageTest, DataVersionChangesWithCommitsOfOtherConnectionsOnly) {
    // A second storage on the same file, whose commits this one should notice.
    auto other = SqlStorage::Open(DataDir());
    const int64_t start = storage->DataVersion();

    storage->ImportCatalogue(DemoCatalogue());
    // The storage's own commit leaves its data version as it was.
    EXPECT_EQ(storage->DataVersion(), start) << "its own commit";

    other->SaveCheck({AppReport("inst-1", "00001.00000.00000.00000")}, {}, {});
    const int64_t afterOther = storage->DataVersion();
    // A commit by the other connection changes it.
    EXPECT_NE(afterOther, start);

    // A write that changes nothing (the same catalogue again) may leave it.
    other->ImportCatalogue({Program("New", "new.exe", "1")});
    // A further change by the other connection changes it again.
    EXPECT_NE(storage->DataVersion(), afterOther);
}

TEST_F(SqliteStorageTest, TheFirstIconOfAProgramStaysAndOutlivesImports) {
    storage->ImportCatalogue({Program("Demo App", "scanfix_app.exe", "1.0")});
    // 16 bytes including a NUL and a 0xff byte, so the icon must be stored as bytes.
    const std::string png("\x89PNG\r\n\x1a\n\0\xff bytes", 16);
    // The first upload for a program key succeeds whatever the case of name and exe.
    EXPECT_TRUE(storage->SaveIcon("DEMO APP", "Scanfix_App.exe", png));
    // A second upload is refused, and the first icon stays.
    EXPECT_FALSE(storage->SaveIcon("Demo App", "scanfix_app.exe", "another"));
    EXPECT_EQ(storage->LoadIcon("demo app", "SCANFIX_APP.EXE"), png) << "bytes, not text";
    // A program with no upload has no icon.
    EXPECT_EQ(storage->LoadIcon("Demo Tool", "scanfix_tool.exe"), std::nullopt);
    // An import that says the program has no icon does not undo the upload.
    storage->ImportCatalogue({Program("Demo App", "scanfix_app.exe", "2.0"),
                              Program("Demo Tool", "scanfix_tool.exe", "1.0")});
    // Reopening after the import shows the flag and the bytes were committed.
    storage.reset();
    storage = SqlStorage::Open(DataDir());
    std::map<std::string, bool> hasIcon;
    for (const auto& entry : storage->LoadCatalogue()) {
        hasIcon[entry.programName] = entry.hasIcon;
    }
    // Demo App still has its icon after the import; Demo Tool, never given one, has none.
    EXPECT_EQ(hasIcon, (std::map<std::string, bool>{{"Demo App", true}, {"Demo Tool", false}}));
    EXPECT_EQ(storage->LoadIcon("Demo App", "scanfix_app.exe"), png);
}

TEST_F(SqliteStorageTest, AccountNamesAreUniqueIgnoringAsciiCase) {
    storage->AddAccount({.name = "Alice", .moderator = true});
    // A name that differs only in ASCII case is a duplicate and is refused, as is an empty name.
    EXPECT_THROW(storage->AddAccount({.name = "ALICE"}), StorageError);
    EXPECT_THROW(storage->AddAccount({.name = ""}), StorageError);
    // Only A to Z fold: "Ålice" and "ålice" are two names.
    storage->AddAccount({.name = "\xC3\x85lice"});
    storage->AddAccount({.name = "\xC3\xA5lice"});

    // The lookup ignores ASCII case and returns the stored spelling and moderator flag.
    const auto alice = storage->FindAccount("aLiCe");
    ASSERT_TRUE(alice.has_value());
    EXPECT_EQ(alice->name, "Alice");
    EXPECT_TRUE(alice->moderator);
    // The lowercase non-ASCII name is an account of its own, without the moderator flag.
    EXPECT_FALSE(storage->FindAccount("\xC3\xA5lice").value().moderator);
    EXPECT_FALSE(storage->FindAccount("Bob").has_value());
}

TEST_F(SqliteStorageTest, WritesFromSeveralThreadsAllLand) {
    // Four threads share one storage object, 25 checks each, every check from its own
    // installation.
    constexpr int kThreads = 4;
    constexpr int kChecks = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kChecks; ++i) {
                storage->SaveCheck(
                    {AppReport("inst-" + std::to_string(t) + "-" + std::to_string(i), "1")}, {},
                    {});
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 4 × 25 = 100 reports, one per installation.
    EXPECT_EQ(storage->LoadReports().size(), static_cast<size_t>(kThreads * kChecks));
}

// One installation's check: a report of each program, its own details and
// a submission of its own program.
struct CheckOf {
    // Reports every named program with an exe name derived from its key; only the last program
    // gets details and a submission.
    explicit CheckOf(const std::string& installation, const std::vector<std::string>& programs) {
        for (const auto& name : programs) {
            Report r = AppReport(installation, "00001.00000.00000.00000");
            r.programName = name;
            r.exeFilename = KeyOf(name) + ".exe";
            reports.push_back(r);
        }
        details.push_back(
            {reports.back().exeFilename, "00001.00000.00000.00000", "details of " + installation});
        submissions.push_back({installation, reports.back().programName, reports.back().exeFilename,
                               "00002.00000.00000.00000"});
    }
    // Saves the whole check in one call.
    void SaveTo(Storage& storage) const { storage.SaveCheck(reports, details, submissions); }

    std::vector<Report> reports;
    std::vector<DetailsRow> details;
    std::vector<Submission> submissions;
};

TEST_F(SqliteStorageTest, ChecksQueuedBehindAWriteAreCommittedTogetherAndAFailingOneAlone) {
    // Aborts only a report whose exe path is refused, which only inst-2's last report has.
    Peek().Execute("CREATE TRIGGER refuse BEFORE INSERT ON reports WHEN NEW.exe_path = 'refused' "
                   "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    // inst-0 waits for the lock alone while the others queue behind it; they
    // then share one transaction, in which inst-1 numbers the new program
    // "Shared" and inst-2 fails after reporting it too: the others are
    // written again without inst-2, and "Shared" is numbered anew.
    std::vector<CheckOf> checks = {
        CheckOf("inst-0", {"Tool 0"}), CheckOf("inst-1", {"Shared", "Tool 1"}),
        CheckOf("inst-2", {"Shared", "Tool 2", "Refused"}), CheckOf("inst-3", {"Shared", "Tool 3"}),
        CheckOf("inst-4", {"Shared", "Tool 4"})};
    // Marks inst-2's last program, Refused, for the trigger.
    checks[2].reports.back().exePath = "refused";
    // Outcome per installation, written or the error text, filled by the caller threads under the
    // mutex.
    std::map<std::string, std::string> outcomes;
    std::mutex outcomesMutex;
    {
        auto other = Peek();
        // The lock is held in an optional so it can be released before the threads are joined at
        // the end of the block.
        std::optional<SqliteTransaction> lock(std::in_place, other);
        std::vector<std::jthread> callers;
        for (size_t i = 0; i < checks.size(); ++i) {
            callers.emplace_back([&, i] {
                std::string outcome = "written";
                try {
                    checks[i].SaveTo(*storage);
                } catch (const StorageError& e) {
                    outcome = e.what();
                }
                const std::lock_guard guard(outcomesMutex);
                outcomes[checks[i].reports[0].installation] = outcome;
            });
            // The first waits for the lock in a transaction of its own.
            ASSERT_TRUE(WaitFor([&] { return storage->PendingChecks() == i + 1; }));
        }
        // Releasing the lock lets the queued checks commit; the jthreads are joined after this,
        // when the block ends, so they are not left waiting on a lock that is still held.
        lock.reset();
    }

    ASSERT_EQ(outcomes.size(), checks.size());
    for (const auto& [installation, outcome] : outcomes) {
        // Only inst-2 fails, with the trigger's message; the others are written.
        if (installation == "inst-2") {
            EXPECT_THAT(outcome, HasSubstr("refused by the test"));
        } else {
            EXPECT_EQ(outcome, "written") << installation;
        }
    }
    std::vector<Report> reports;
    std::vector<Submission> submissions;
    std::vector<std::tuple<std::string, std::string, std::string>> details;
    // The expected contents are those of every check except inst-2's.
    for (const CheckOf& check : {checks[0], checks[1], checks[3], checks[4]}) {
        reports.insert(reports.end(), check.reports.begin(), check.reports.end());
        submissions.push_back(check.submissions[0]);
        details.emplace_back(check.details[0].exeFilename, check.details[0].versionX,
                             check.details[0].details);
    }
    // Read through a connection of its own: committed, not just cached.
    auto reopened = SqlStorage::Open(DataDir());
    EXPECT_EQ(Fields(reopened->LoadReports()), Fields(reports));
    EXPECT_EQ(Fields(reopened->LoadSubmissions()), Fields(submissions));
    EXPECT_EQ(DetailsRows(), details);
    auto db = Peek();
    // Tool 2 and Refused are absent, and Shared appears once although the failed inst-2 also
    // reported it.
    SqliteStatement programs(db, "SELECT program_name FROM report_programs ORDER BY name_key");
    std::vector<std::string> names;
    while (programs.Step()) {
        names.push_back(programs.ColumnText(0));
    }
    EXPECT_THAT(names, ElementsAre("Shared", "Tool 0", "Tool 1", "Tool 3", "Tool 4"));
}

TEST_F(SqliteStorageTest, ConcurrentChecksOfManyThreadsLoseNoRow) {
    // Every check also reports "Common", new to the first of them, and
    // details of one executable and version that many send at once.
    constexpr int kThreads = 8;
    constexpr int kChecksEach = 20;
    std::vector<CheckOf> checks;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kChecksEach; ++i) {
            const std::string n = std::to_string(t) + "-" + std::to_string(i);
            // Each check reports Common and its own program; the extra details row for common.exe
            // is the same in every check.
            checks.emplace_back("inst-" + n, std::vector<std::string>{"Common", "Own " + n});
            checks.back().details.push_back(
                {"common.exe", "00001.00000.00000.00000", "common details"});
        }
    }
    {
        // The jthreads join at the end of this block, before anything is read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kChecksEach; ++i) {
                    // Thread t saves checks t × 20 to t × 20 + 19, in order.
                    checks[t * kChecksEach + i].SaveTo(*storage);
                }
            });
        }
    }
    std::vector<Report> reports;
    std::vector<Submission> submissions;
    for (const CheckOf& check : checks) {
        reports.insert(reports.end(), check.reports.begin(), check.reports.end());
        submissions.push_back(check.submissions[0]);
    }
    // The expected rows are sorted by installation and program name to match the loaded ones.
    const auto byKey = [](const auto& a, const auto& b) {
        return std::tie(a.installation, a.programName) < std::tie(b.installation, b.programName);
    };
    std::sort(reports.begin(), reports.end(), byKey);
    std::sort(submissions.begin(), submissions.end(), byKey);
    auto reopened = SqlStorage::Open(DataDir());
    EXPECT_EQ(Fields(reopened->LoadReports()), Fields(reports));
    EXPECT_EQ(Fields(reopened->LoadSubmissions()), Fields(submissions));
    // One details row per check for its own program, plus one common.exe row however many checks
    // sent it: 160 + 1.
    EXPECT_EQ(DetailsRows().size(), checks.size() + 1);
    auto db = Peek();
    SqliteStatement programs(db, "SELECT count(*) FROM report_programs");
    ASSERT_TRUE(programs.Step());
    // 160 own programs plus Common, numbered once: 161.
    EXPECT_EQ(programs.ColumnInt64(0), static_cast<int64_t>(checks.size() + 1));
}

TEST(SqliteStorageInMemoryTest, StartsEmptyAndIsPrivateToTheObject) {
    // Each TestStorage is a fresh in-memory database.
    auto first = TestStorage();
    first->ImportCatalogue(DemoCatalogue());
    EXPECT_EQ(first->LoadCatalogue().size(), DemoCatalogue().size());
    auto second = TestStorage();
    // The second storage sees nothing of the first.
    EXPECT_TRUE(second->LoadCatalogue().empty());
    EXPECT_TRUE(second->LoadReports().empty());
    EXPECT_TRUE(second->LoadSubmissions().empty());
}

} // namespace
} // namespace torvik::server
