// Notes, URL submissions, moderation and linked accounts in SQLite.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "EntryFields.h"
#include "TempDir.h"
#include "TestStorage.h"
#include "server/DemoCatalogue.h"
#include "server/SqlStorage.h"
#include "server/Sqlite.h"

namespace torvik::server {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Notes built here name the fixed program, executable and installation, alias Alice and tags t.
// The positional fields follow Note's order: program, executable, installation, alias, comment,
// tags, time.
Note AppNote(const std::string& comment, const std::string& at) {
    return {"Demo App", "scanfix_app.exe", "inst-1", "Alice", comment, "t", at};
}
UrlSubmission AppUrls(const std::string& product, const std::string& download) {
    return {.programName = "Demo App",
            .exeFilename = "scanfix_app.exe",
            .installation = "inst-1",
            .productUrl = product,
            .downloadUrl = download,
            .submittedAt = "2026-12-11 10:00:00"};
}
std::vector<std::string> Comments(const std::vector<Note>& notes) {
    std::vector<std::string> comments;
    for (const Note& n : notes) {
        comments.push_back(n.comment);
    }
    return comments;
}

class Contributions : public ::testing::Test {
protected:
    std::unique_ptr<SqlStorage> storage = TestStorage();
};

// Every field of each note holds the same text, so one comparison checks that all seven come back
// byte for byte. Notes are saved under one spelling of the program and read with others: matching
// ignores case, while the saved spelling is kept. They come back in the reverse of saving even
// though postedAt holds arbitrary texts, the limit keeps the newest, and a note for another
// program with the same executable stays out.
TEST_F(Contributions, NotesArePerProgramNewestFirstAndKeepTheirTextsByteForByte) {
    const std::string nul("nul\0in", 6);
    // On PostgreSQL a text with a zero byte must be refused with StorageError. The last sample
    // then switches to a non-ASCII text so the loop can still store it.
    if (TestPostgresServer()) {
        // PostgreSQL's texts cannot hold it: refused, never stored cut short.
        EXPECT_THROW(
            storage->SaveContribution(Note{"DEMO APP", "Scanfix_App.EXE", nul, nul, nul, nul, nul},
                                      std::nullopt),
            StorageError);
    }
    const std::string texts[] = {"'; DROP TABLE notes; --", "a|b|c", "line\r\nbreak",
                                 "\"q\" %_\\ ?1 :x", TestPostgresServer() ? "\xc3\xbc" : nul};
    for (const std::string& t : texts) {
        storage->SaveContribution(Note{"DEMO APP", "Scanfix_App.EXE", t, t, t, t, t}, std::nullopt);
    }
    storage->SaveContribution(Note{"Demo Beta", "scanfix_app.exe", "i", "", "other", "", "x"},
                              std::nullopt);
    const auto notes = storage->LoadNotes("demo app", "SCANFIX_APP.EXE", 10);
    ASSERT_EQ(notes.size(), std::size(texts));
    for (size_t i = 0; i < notes.size(); ++i) {
        // The note at position i is the one saved i places from the end.
        const std::string& t = texts[std::size(texts) - 1 - i];
        EXPECT_EQ(std::tie(notes[i].programName, notes[i].exeFilename, notes[i].installation,
                           notes[i].alias, notes[i].comment, notes[i].tags, notes[i].postedAt),
                  std::tie("DEMO APP", "Scanfix_App.EXE", t, t, t, t, t));
    }
    EXPECT_THAT(Comments(storage->LoadNotes("Demo App", "scanfix_app.exe", 2)),
                ElementsAre(texts[4], texts[3]));
    EXPECT_TRUE(storage->LoadNotes("Demo Tool", "scanfix_app.exe", 10).empty());
}

// Three installations submit versions for one executable, one of them under another spelling of
// the program. HighestSubmission gives the highest pending version above the bound, an empty bound
// meaning any. It therefore finds inst-2's version 3 and nothing above 3.
TEST_F(Contributions, OnlyPendingSubmissionsAreFoundAndDecidedOnce) {
    storage->ImportCatalogue(DemoCatalogue());
    storage->SaveCheck({}, {},
                       {{"inst-1", "Demo App", "scanfix_app.exe", "00002.00000.00000.00000"},
                        {"inst-2", "DEMO APP", "scanfix_app.exe", "00003.00000.00000.00000"},
                        {"inst-3", "Demo App", "scanfix_app.exe", "00001.00000.00000.00000"}});
    const auto highest = [&](const std::string& above) {
        const auto s = storage->HighestSubmission("demo app", "scanfix_app.exe", above);
        return s ? s->installation + " " + s->versionX : "none";
    };
    EXPECT_EQ(highest(""), "inst-2 00003.00000.00000.00000");
    EXPECT_EQ(highest("00003.00000.00000.00000"), "none");

    // Two URL submissions are made, and the newest is read as a moderator would see it before
    // deciding.
    storage->SaveContribution(std::nullopt, AppUrls("https://a/", ""));
    storage->SaveContribution(std::nullopt, AppUrls("", "https://b/"));
    const auto newest = storage->NewestUrls("DEMO APP", "scanfix_app.exe");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->downloadUrl, "https://b/");
    storage->SaveContribution(std::nullopt, AppUrls("https://c/", "")); // after the decision's look

    // Approving with the id seen fails while a newer submission is pending, and the catalogue
    // keeps its URL. Approving with the newest id writes the entry as given, here the URL from the
    // earlier look. It also marks every older pending submission superseded, so none is left, and
    // the same id cannot be approved twice.
    CatalogueEntry entry = DemoCatalogue()[0];
    entry.downloadUrl = newest->downloadUrl;
    EXPECT_FALSE(storage->ApproveUrls(entry, newest->id, {.action = "approve URLs"}))
        << "a newer submission came after the one decided on";
    EXPECT_EQ(storage->LoadCatalogue()[0].downloadUrl, DemoCatalogue()[0].downloadUrl);
    EXPECT_EQ(storage->PendingUrlCount("Demo App", "scanfix_app.exe"), 3u);
    const auto latest = storage->NewestUrls("DEMO APP", "scanfix_app.exe");
    ASSERT_TRUE(latest);
    EXPECT_TRUE(storage->ApproveUrls(entry, latest->id, {.action = "approve URLs"}));
    EXPECT_EQ(storage->LoadCatalogue()[0].downloadUrl, "https://b/");
    EXPECT_EQ(storage->NewestUrls("Demo App", "scanfix_app.exe"), std::nullopt)
        << "the older ones were superseded";
    EXPECT_FALSE(storage->ApproveUrls(entry, latest->id, {.action = "approve URLs"}))
        << "decided once";
    storage->SaveContribution(std::nullopt, AppUrls("https://d/", ""));
    EXPECT_EQ(storage->PendingUrlCount("Demo App", "scanfix_app.exe"), 1u);

    // Above 1.5: versions 2 and 3 and the waiting URLs.
    EXPECT_EQ(
        storage->PendingVersionCount("Demo App", "scanfix_app.exe", "00001.00005.00000.00000"), 2u);
    // Rejecting above the bound takes both higher version submissions and the one pending URL
    // submission, hence 3. The second call, with an empty bound, finds only version 1, as the URL
    // submission is already rejected.
    EXPECT_EQ(storage->RejectPending("Demo App", "scanfix_app.exe", "00001.00005.00000.00000",
                                     {.action = "take offline"}),
              3u);
    EXPECT_EQ(storage->RejectPending("Demo App", "scanfix_app.exe", "", {.action = "take offline"}),
              1u)
        << "version 1 only";
    EXPECT_EQ(storage->PendingVersionCount("Demo App", "scanfix_app.exe", ""), 0u);
    EXPECT_EQ(highest(""), "none");
    EXPECT_EQ(storage->NewestUrls("Demo App", "scanfix_app.exe"), std::nullopt);
    // A check submitting a rejected version again leaves it rejected.
    storage->SaveCheck({}, {},
                       {{"inst-2", "Demo App", "scanfix_app.exe", "00003.00000.00000.00000"}});
    // The repeated check does not bring version 3 back. Rejecting keeps the rows, so all three
    // submissions are still listed.
    EXPECT_EQ(highest(""), "none");
    EXPECT_EQ(storage->LoadSubmissions().size(), 3u) << "rejected submissions stay";
}

// ApproveVersion takes the entry to write, the latest version the moderator saw in the catalogue,
// and the chosen submission version. It succeeds only while the catalogue still shows that version
// and the submission is pending. It is refused while the higher 2.1 submission is also pending.
// Each refusal leaves the catalogue alone and writes no log entry.
TEST_F(Contributions, AVersionIsApprovedOnlyAsTheModeratorSawIt) {
    storage->ImportCatalogue(DemoCatalogue());
    const CatalogueEntry before = DemoCatalogue()[0];
    storage->SaveCheck({}, {},
                       {{"inst-1", "Demo App", "scanfix_app.exe", "00002.00000.00000.00000"}});
    CatalogueEntry approved = before;
    approved.latestVersion = "2.0.0.0";
    const auto approve = [&](const std::string& previous, const std::string& versionX) {
        return storage->ApproveVersion(approved, previous, versionX,
                                       {.decidedAt = "2026-12-14 04:00:00",
                                        .moderator = "Mod",
                                        .programName = "Demo App",
                                        .exeFilename = "scanfix_app.exe",
                                        .action = "approve version",
                                        .submission = "version 2.0.0.0",
                                        .values = "latest version 2.0.0.0 (was 1.3.0.0)"});
    };
    // A newer submission came after the moderator looked.
    storage->SaveCheck({}, {},
                       {{"inst-2", "Demo App", "scanfix_app.exe", "00002.00001.00000.00000"}});
    EXPECT_FALSE(approve(before.latestVersion, "00002.00000.00000.00000"));
    // Rejecting above 2.0 takes the later submission offline and is itself logged, becoming the
    // first log entry.
    storage->RejectPending("Demo App", "scanfix_app.exe", "00002.00000.00000.00000",
                           {.moderator = "Mod", .action = "take offline"});
    // The catalogue changed meanwhile, and a rejected submission.
    EXPECT_FALSE(approve("1.0.0.0", "00002.00000.00000.00000"));
    EXPECT_FALSE(approve(before.latestVersion, "00002.00001.00000.00000"));
    EXPECT_EQ(storage->LoadCatalogue()[0].latestVersion, before.latestVersion);
    EXPECT_TRUE(approve(before.latestVersion, "00002.00000.00000.00000"));
    EXPECT_EQ(storage->LoadCatalogue()[0].latestVersion, "2.0.0.0");
    EXPECT_FALSE(approve(before.latestVersion, "00002.00000.00000.00000")) << "decided once";
    // A program the catalogue lacks: only while it still lacks it.
    CatalogueEntry fresh = before;
    fresh.programName = "New";
    fresh.exeFilename = "new.exe";
    fresh.latestVersion = "5.0";
    // For a program not yet in the catalogue, an empty previous and version add it. The identical
    // second call is refused because the program now exists.
    EXPECT_TRUE(storage->ApproveVersion(fresh, "", "", {.action = "approve version"}));
    EXPECT_FALSE(storage->ApproveVersion(fresh, "", "", {.action = "approve version"}));

    // The log holds the rejection, the approval and the new program, in id order. RejectPending
    // wrote its own values text from the counts, since its record gave only the moderator and the
    // action.
    std::vector<ModerationRecord> log;
    storage->ForEachModeration([&](const ModerationRecord& r) { log.push_back(r); });
    ASSERT_EQ(log.size(), 3u) << "the refused ones are not logged";
    EXPECT_LT(log[0].id, log[1].id);
    EXPECT_EQ(std::tie(log[0].moderator, log[0].action, log[0].values),
              std::tuple("Mod", "take offline",
                         "1 version submission and 0 URL submissions taken offline"));
    EXPECT_EQ(std::tie(log[1].decidedAt, log[1].moderator, log[1].programName, log[1].exeFilename,
                       log[1].action, log[1].submission, log[1].values),
              std::tuple("2026-12-14 04:00:00", "Mod", "Demo App", "scanfix_app.exe",
                         "approve version", "version 2.0.0.0",
                         "latest version 2.0.0.0 (was 1.3.0.0)"));
}

// Reports name the same executable with two case spellings, and give alpha in two case variants.
// ReportedNames matches the executable ignoring case and keeps one spelling per name ignoring
// case. It sorts so alpha precedes Beta and Zeta, and it stops at the limit.
TEST_F(Contributions, ReportedNamesOfAnExecutableComeInKeyOrder) {
    for (const auto& [installation, name, exe] :
         {std::tuple{"i1", "Zeta", "z.exe"}, std::tuple{"i2", "alpha", "Z.EXE"},
          std::tuple{"i3", "Beta", "z.exe"}, std::tuple{"i4", "ALPHA", "z.exe"},
          std::tuple{"i5", "Other", "o.exe"}}) {
        storage->SaveCheck({{installation, name, exe, "00001.00000.00000.00000", "", "", 0}}, {},
                           {});
    }
    EXPECT_THAT(storage->ReportedNames("Z.exe", 10), ElementsAre("alpha", "Beta", "Zeta"));
    EXPECT_THAT(storage->ReportedNames("z.exe", 2), ElementsAre("alpha", "Beta"));
    EXPECT_TRUE(storage->ReportedNames("none.exe", 10).empty());
}

// Adding an account for an installation that is already linked fails with a StorageError whose
// message quotes the holder's name. The second account is not created.
TEST_F(Contributions, AnInstallationIsLinkedToOneAccountAtMost) {
    storage->AddAccount({.name = "Mod", .moderator = true, .installation = "inst-1"});
    storage->AddAccount({.name = "Plain", .moderator = false, .installation = ""});
    try {
        storage->AddAccount({.name = "Second", .moderator = false, .installation = "inst-1"});
        ADD_FAILURE() << "a second account took the installation";
    } catch (const StorageError& e) {
        EXPECT_THAT(e.what(), HasSubstr("\"Mod\""));
    }
    const auto linked = storage->FindAccountOf("inst-1");
    ASSERT_TRUE(linked);
    EXPECT_EQ(std::tie(linked->name, linked->moderator), std::tuple("Mod", true));
    EXPECT_EQ(storage->FindAccountOf(""), std::nullopt) << "unlinked accounts have no installation";
    EXPECT_EQ(storage->FindAccount("plain")->installation, "");
    EXPECT_EQ(storage->FindAccount("second"), std::nullopt);
}

// A database file, with a second connection to break or build it.
class ContributionsOnDisk : public ::testing::Test {
protected:
    std::string DataDir() const { return dir.Native("data").string(); }
    SqliteConnection Peek() const {
        return SqliteConnection::Open(SqlStorage::DatabasePath(DataDir()));
    }
    testing::TempDir dir;
};

// Each write fails at its last statement, after the others ran.
TEST_F(ContributionsOnDisk, FailedWritesLeaveTheDatabaseAsItWas) {
    // The setup is the catalogue, one pending version from inst-1 and one pending URL submission.
    // Afterwards each case must find exactly these, with no notes and no log entries.
    auto storage = SqlStorage::Open(DataDir());
    storage->ImportCatalogue(DemoCatalogue());
    storage->SaveCheck({}, {},
                       {{"inst-1", "Demo App", "scanfix_app.exe", "00002.00000.00000.00000"}});
    storage->SaveContribution(std::nullopt, AppUrls("https://pending/", ""));
    CatalogueEntry changed = DemoCatalogue()[0];
    changed.productUrl = "https://pending/";
    // Each trigger aborts one statement of a write after earlier statements could already have
    // run. Saving a note with URLs fails on the URL insert after the note went in, and each
    // decision fails either on the submission update or on the log insert. The checks after each
    // case show the whole write was undone.
    const struct {
        const char* trigger;
        std::function<void()> write;
    } cases[] = {
        {"BEFORE INSERT ON url_submissions",
         [&] {
             storage->SaveContribution(AppNote("kept?", "2026-12-11 10:00:00"),
                                       AppUrls("https://a/", ""));
         }},
        {"BEFORE UPDATE ON url_submissions", [&] { storage->ApproveUrls(changed, 1, {}); }},
        {"BEFORE UPDATE ON url_submissions",
         [&] { storage->RejectPending("Demo App", "scanfix_app.exe", "", {}); }},
        // The log is written last: a decision it cannot record is not taken.
        {"BEFORE INSERT ON moderation_log", [&] { storage->ApproveUrls(changed, 1, {}); }},
        {"BEFORE INSERT ON moderation_log",
         [&] { storage->RejectPending("Demo App", "scanfix_app.exe", "", {}); }},
        {"BEFORE INSERT ON moderation_log",
         [&] {
             CatalogueEntry newer = DemoCatalogue()[0];
             newer.latestVersion = "2.0.0.0";
             storage->ApproveVersion(newer, DemoCatalogue()[0].latestVersion,
                                     "00002.00000.00000.00000", {});
         }},
    };
    // Fields flattens the catalogue for comparison, and this copy is what every case must leave
    // behind.
    const auto catalogue = Fields(storage->LoadCatalogue());
    for (const auto& c : cases) {
        // The trigger is created and dropped through Peek's separate connection, so the storage's
        // own connection meets it on its next write.
        Peek().Execute(std::string("CREATE TRIGGER refuse ") + c.trigger +
                       " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        EXPECT_THROW(c.write(), StorageError) << c.trigger;
        Peek().Execute("DROP TRIGGER refuse");
        EXPECT_TRUE(storage->LoadNotes("Demo App", "scanfix_app.exe", 10).empty());
        EXPECT_EQ(Fields(storage->LoadCatalogue()), catalogue);
        EXPECT_TRUE(storage->HighestSubmission("Demo App", "scanfix_app.exe", ""));
        ASSERT_TRUE(storage->NewestUrls("Demo App", "scanfix_app.exe"));
        EXPECT_EQ(storage->NewestUrls("Demo App", "scanfix_app.exe")->productUrl,
                  "https://pending/");
    }
    // None of the refused decisions reached the log.
    size_t logged = 0;
    storage->ForEachModeration([&](const ModerationRecord&) { ++logged; });
    EXPECT_EQ(logged, 0u);
    // A comment must not be empty, whoever writes.
    EXPECT_THROW(storage->SaveContribution(AppNote("", "x"), std::nullopt), StorageError);
}

// A schema 3 database is written by hand. It holds a report with its own program spelling, one
// with NULL spellings, a submission, a moderator account and an icon blob containing a zero byte.
// Opening it must bring user_version to the current schema and keep every row: the catalogue
// entry, both reports with their paths and spellings, the submission, the icon bytes and the
// moderator, who comes out with no installation.
TEST_F(ContributionsOnDisk, UpgradesASchemaVersion3DatabaseKeepingEveryRow) {
    const std::string png("\x89PNG\r\n\x1a\n\0 icon", 14);
    std::filesystem::create_directories(DataDir());
    {
        auto db = Peek();
        SqlStorage::MigrateTo(db, 3);
        db.Execute(R"sql(
INSERT INTO programs VALUES ('demo app', 'scanfix_app.exe', 'Demo App', 'scanfix_app.exe',
    '1.3.0.0', 'https://example.org/demo-app', '', 'Faster start', 0);
INSERT INTO installations (id, installation) VALUES (1, 'inst-1'), (2, 'inst-2');
INSERT INTO report_programs (id, name_key, exe_key, program_name, exe_filename)
VALUES (1, 'demo app', 'scanfix_app.exe', 'Demo App', 'scanfix_app.exe');
INSERT INTO reports VALUES (1, 1, '00001.00000.00000.00000', 'c:\a\', '2024-05-01 12:00:00',
    4096, NULL, NULL);
INSERT INTO reports VALUES (2, 1, '00002.00000.00000.00000', '', '', 1, 'DEMO app',
    'SCANFIX_APP.EXE');
INSERT INTO details VALUES ('scanfix_app.exe', '00001.00000.00000.00000', 'scanfix_app.exe', 'd');
INSERT INTO submissions VALUES ('inst-2', 'demo app', 'scanfix_app.exe',
    '00002.00000.00000.00000', 'DEMO app', 'SCANFIX_APP.EXE');
INSERT INTO accounts (name_key, name, moderator) VALUES ('moderator', 'Moderator', 1);
)sql");
        // The icon is bound as a blob parameter, so all 14 bytes, the zero included, are stored.
        SqliteStatement icon(db, "INSERT INTO icons VALUES ('demo app', 'scanfix_app.exe', "
                                 "'Demo App', 'scanfix_app.exe', ?1)");
        icon.BindBlob(1, png);
        icon.Run();
    }

    auto storage = SqlStorage::Open(DataDir());
    {
        auto db = Peek();
        SqliteStatement version(db, "PRAGMA user_version");
        ASSERT_TRUE(version.Step());
        EXPECT_EQ(version.ColumnInt64(0), SqlStorage::SchemaVersion());
        SqliteStatement details(db, "SELECT count(*) FROM details");
        ASSERT_TRUE(details.Step());
        EXPECT_EQ(details.ColumnInt64(0), 1);
    }
    // The expected entry is the demo one with the columns this old row had: no download URL, its
    // comments, and an icon since one was stored.
    CatalogueEntry app = DemoCatalogue()[0];
    app.downloadUrl = "";
    app.comments = "Faster start";
    app.hasIcon = true; // uploaded
    EXPECT_EQ(Fields(storage->LoadCatalogue()), Fields({app}));
    const auto reports = storage->LoadReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(std::tie(reports[0].installation, reports[0].programName, reports[0].versionX,
                       reports[0].exePath, reports[0].exeDate, reports[0].exeSize),
              std::make_tuple("inst-1", "Demo App", "00001.00000.00000.00000", "c:\\a\\",
                              "2024-05-01 12:00:00", 4096));
    // The second report keeps the program and executable spelling it was stored with, not the
    // catalogue's.
    EXPECT_EQ(std::tie(reports[1].installation, reports[1].programName, reports[1].exeFilename,
                       reports[1].versionX),
              std::make_tuple("inst-2", "DEMO app", "SCANFIX_APP.EXE", "00002.00000.00000.00000"));
    const auto submissions = storage->LoadSubmissions();
    ASSERT_EQ(submissions.size(), 1u);
    EXPECT_EQ(
        std::tie(submissions[0].installation, submissions[0].programName, submissions[0].versionX),
        std::make_tuple("inst-2", "DEMO app", "00002.00000.00000.00000"));
    EXPECT_EQ(storage->LoadIcon("Demo App", "scanfix_app.exe"), png);
    const auto moderator = storage->FindAccount("Moderator");
    ASSERT_TRUE(moderator);
    EXPECT_TRUE(moderator->moderator);
    EXPECT_EQ(moderator->installation, "");
    // The old submission is pending, and the new tables take rows.
    ASSERT_TRUE(storage->HighestSubmission("Demo App", "scanfix_app.exe", "00001.00003"));
    storage->SaveContribution(AppNote("after the upgrade", "2026-12-11 10:00:00"),
                              AppUrls("https://u/", ""));
    EXPECT_EQ(storage->LoadNotes("Demo App", "scanfix_app.exe", 1).size(), 1u);
    EXPECT_TRUE(storage->NewestUrls("Demo App", "scanfix_app.exe"));
}

} // namespace
} // namespace torvik::server
