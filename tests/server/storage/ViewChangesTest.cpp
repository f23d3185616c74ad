/*
 * Tests how a storage reports what other writers changed in its shared database since a view mark,
 * and how whole loads page through rows. The fixture opens two SqlStorage connections on one
 * database: tests mark the reader's view, write through the writer or a newer connection, then
 * call ChangesSince on the reader and compare reports, submissions and catalogue through Fields.
 * Other tests load with several Paging sizes, run two CheckService instances from many threads
 * against a freshly loaded third, and open a database built at an older schema.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <random>
#include <thread>

#include "EntryFields.h"
#include "TempDir.h"
#include "TestStorage.h"
#include "server/CheckService.h"
#include "server/DemoCatalogue.h"
#include "server/Sqlite.h"

namespace torvik::server {

// For the messages of failed comparisons.
void PrintTo(const VersionCount& count, std::ostream* out) {
    *out << count.version << " x" << count.installations;
}

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempDir;

// Only installation and version vary; path, date and size are fixed, so two calls with the same
// arguments compare equal through Fields.
Report ToolReport(const std::string& installation, const std::string& versionX) {
    return {.installation = installation,
            .programName = "Demo Tool",
            .exeFilename = "scanfix_tool.exe",
            .versionX = versionX,
            .exePath = "d:\\tool\\scanfix_tool.exe",
            .exeDate = "2023-02-03 04:05:06",
            .exeSize = 77};
}

Submission AppSubmission(const std::string& installation, const std::string& versionX) {
    // The brace list fills Submission's members in declaration order.
    return {installation, "Demo App", "scanfix_app.exe", versionX};
}

// Two storages on one database of the run's engine, as two service
// instances have them.
class ViewChangesTest : public ::testing::Test {
protected:
    // Members initialise top to bottom, so database needs dir and both storages need database;
    // destruction runs in reverse, closing the storages before dir.
    TempDir dir;
    const std::string database = SharedTestDatabase(dir.Native());
    std::unique_ptr<SqlStorage> writer = SqlStorage::OpenDatabase(database);
    std::unique_ptr<SqlStorage> reader = SqlStorage::OpenDatabase(database);
};

// Three reports over two installations are written by the other connection and all come in the
// first read after the mark.
TEST_F(ViewChangesTest, AnotherConnectionsWritesComeOnceWithTheirInstallationsWhole) {
    Storage::ViewMark mark = reader->MarkView();
    writer->SaveCheck({AppReport("inst-1", "00001.00000.00000.00000"),
                       ToolReport("inst-1", "00000.00009.00000.00000"),
                       AppReport("inst-2", "00001.00000.00000.00000")},
                      {}, {});
    Storage::ViewChanges changes = reader->ChangesSince(mark);
    EXPECT_FALSE(changes.everything);
    EXPECT_FALSE(changes.catalogue);
    EXPECT_EQ(Fields(changes.reports), Fields({AppReport("inst-1", "00001.00000.00000.00000"),
                                               ToolReport("inst-1", "00000.00009.00000.00000"),
                                               AppReport("inst-2", "00001.00000.00000.00000")}));
    // A second call with the same mark returns nothing, so the reader itself tracks what it has
    // already handed out.
    EXPECT_THAT(reader->ChangesSince(mark).reports, IsEmpty()) << "read once";

    // One report of inst-1 changes, with a submission: inst-1 comes whole,
    // inst-2 not at all.
    writer->SaveCheck({AppReport("inst-1", "00002.00000.00000.00000")}, {},
                      {AppSubmission("inst-1", "00002.00000.00000.00000")});
    // Only the app report of inst-1 was rewritten, yet its unchanged tool report comes too, while
    // inst-2's unchanged report does not.
    changes = reader->ChangesSince(mark);
    EXPECT_EQ(Fields(changes.reports), Fields({AppReport("inst-1", "00002.00000.00000.00000"),
                                               ToolReport("inst-1", "00000.00009.00000.00000")}));
    EXPECT_EQ(Fields(changes.submissions),
              Fields({AppSubmission("inst-1", "00002.00000.00000.00000")}));

    // A check that only submits marks its installation too.
    writer->SaveCheck({}, {}, {AppSubmission("inst-2", "00003.00000.00000.00000")});
    // inst-2 gets no new report here, yet its stored app report comes because the submission alone
    // marks the installation.
    changes = reader->ChangesSince(mark);
    EXPECT_EQ(Fields(changes.reports), Fields({AppReport("inst-2", "00001.00000.00000.00000")}));
    EXPECT_EQ(Fields(changes.submissions),
              Fields({AppSubmission("inst-2", "00003.00000.00000.00000")}));

    // The reader's own last write to an installation follows another's
    // that it has not read: the installation comes whole, with both.
    writer->SaveCheck({ToolReport("inst-2", "00000.00010.00000.00000")}, {}, {});
    reader->SaveCheck({AppReport("inst-2", "00004.00000.00000.00000")}, {}, {});
    EXPECT_EQ(Fields(reader->ChangesSince(mark).reports),
              Fields({AppReport("inst-2", "00004.00000.00000.00000"),
                      ToolReport("inst-2", "00000.00010.00000.00000")}));
}

// The catalogue only comes in full, never as a difference, and only when an import or an icon
// changed it.
TEST_F(ViewChangesTest, TheCatalogueComesWholeAfterAnImportOrANewIcon) {
    Storage::ViewMark mark = reader->MarkView();
    writer->ImportCatalogue({Program("Demo App", "scanfix_app.exe", "1.0")});
    writer->ImportCatalogue({Program("Demo Tool", "scanfix_tool.exe", "2.0")});
    Storage::ViewChanges changes = reader->ChangesSince(mark);
    ASSERT_TRUE(changes.catalogue);
    // The second import adds to the first rather than replacing it, since both programs are in the
    // catalogue read after them.
    EXPECT_EQ(Fields(*changes.catalogue),
              Fields({Program("Demo App", "scanfix_app.exe", "1.0"),
                      Program("Demo Tool", "scanfix_tool.exe", "2.0")}));

    // Checks alone leave the catalogue out.
    writer->SaveCheck({AppReport("inst-1", "00001.00000.00000.00000")}, {}, {});
    // The catalogue was read at the last call, and a check since then does not touch it, so the
    // optional is empty.
    EXPECT_FALSE(reader->ChangesSince(mark).catalogue);

    // SaveIcon returns true when it keeps the icon, and the kept icon shows as hasIcon on that
    // entry.
    EXPECT_TRUE(writer->SaveIcon("Demo Tool", "scanfix_tool.exe", "\x89PNG"));
    changes = reader->ChangesSince(mark);
    ASSERT_TRUE(changes.catalogue);
    CatalogueEntry withIcon = Program("Demo Tool", "scanfix_tool.exe", "2.0");
    withIcon.hasIcon = true;
    EXPECT_EQ(Fields(*changes.catalogue),
              Fields({Program("Demo App", "scanfix_app.exe", "1.0"), withIcon}));
    // An icon that was not kept changes nothing.
    EXPECT_FALSE(writer->SaveIcon("Demo Tool", "scanfix_tool.exe", "another"));
    EXPECT_FALSE(reader->ChangesSince(mark).catalogue);
}

// The mark must cover connections opened after it, not only those that existed when it was taken.
TEST_F(ViewChangesTest, AWriteOfAConnectionNewSinceTheMarkComes) {
    writer->SaveCheck({AppReport("inst-1", "00001.00000.00000.00000")}, {}, {});
    Storage::ViewMark mark = reader->MarkView();
    // The report was written before the mark, so it is already part of the view.
    EXPECT_THAT(reader->ChangesSince(mark).reports, IsEmpty()) << "written before the mark";
    const auto later = SqlStorage::OpenDatabase(database);
    later->SaveCheck({AppReport("inst-1", "00002.00000.00000.00000")}, {}, {});
    EXPECT_EQ(Fields(reader->ChangesSince(mark).reports),
              Fields({AppReport("inst-1", "00002.00000.00000.00000")}));
}

// Checks that paging by installation and by submission neither drops, repeats nor reorders rows,
// whatever the page sizes.
TEST(LoadingEverything, PagesOfAnySizeGiveEveryRowOnceInKeyOrder) {
    std::vector<Report> reports;
    std::vector<Submission> submissions;
    // Seven installations, the fourth with submissions only.
    for (int i = 0; i < 7; ++i) {
        const std::string installation = "inst-" + std::to_string(i);
        if (i != 3) {
            reports.push_back(AppReport(installation, "00001.00000.00000.00000"));
            reports.push_back(ToolReport(installation, "00000.00009.00000.00000"));
        }
        if (i % 2 == 1) {
            submissions.push_back(AppSubmission(installation, "00002.00000.00000.00000"));
            submissions.push_back(AppSubmission(installation, "00003.00000.00000.00000"));
        }
    }
    // The sizes give one row per page, pages that split an installation's rows, and a default, so
    // each page boundary case is crossed.
    for (const SqlStorage::Paging paging : {SqlStorage::Paging{1, 1}, SqlStorage::Paging{2, 3},
                                            SqlStorage::Paging{3, 6}, SqlStorage::Paging{}}) {
        // A fresh storage each round keeps rows of earlier rounds from adding up.
        const auto storage = TestStorage();
        storage->SetPaging(paging);
        storage->SaveCheck(reports, {}, submissions);
        // The expected order is the order pushed, by installation name and then app before tool;
        // the page size goes into the failure message.
        EXPECT_EQ(Fields(storage->LoadReports()), Fields(reports)) << paging.installations;
        EXPECT_EQ(Fields(storage->LoadSubmissions()), Fields(submissions)) << paging.submissions;
    }
}

// What a view shows of every program, to compare views.
std::map<std::string, std::vector<VersionCount>> Community(CheckService& service) {
    // For each of the three programs the newer version counts are kept, and a last entry with
    // version 0 carries the installations total, so one map compares both.
    std::map<std::string, std::vector<VersionCount>> shown;
    for (const std::string name : {"Demo App", "Demo Tool", "Unlisted"}) {
        const std::string exe = name == "Demo App"    ? "scanfix_app.exe"
                                : name == "Demo Tool" ? "scanfix_tool.exe"
                                                      : "unlisted.exe";
        const CheckService::ProgramView view = service.Program(name, exe);
        shown[name] = view.newer;
        shown[name].push_back({0, view.installations});
    }
    return shown;
}

// Only name, exe and version vary; the rest are fixed so checks differ just in version.
ProgramLine Line(std::string_view name, std::string_view exe, std::array<uint32_t, 4> version) {
    ProgramLine p;
    p.programName = name;
    p.exeFilename = exe;
    p.exePath = "\\Apps\\";
    p.version = version;
    p.versionText = "x";
    p.exeDate = "2013-05-01 14:03:09";
    p.exeSize = 100;
    return p;
}

TEST_F(ViewChangesTest, TwoInstancesCheckingAtOnceKeepViewsThatAgreeWithTheDatabase) {
    writer->ImportCatalogue(DemoCatalogue());
    CheckService one(*writer), two(*reader);
    // Six threads each run 40 checks spread over 6 installations, so installations are checked
    // again and again through both instances.
    constexpr int kThreads = 6, kChecks = 40, kInstallations = 6;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Seeding with the thread number makes each thread's sequence repeatable, though the
            // interleaving of threads is not.
            std::mt19937 random(static_cast<unsigned>(t));
            for (int i = 0; i < kChecks; ++i) {
                // A few installations, each checking through either instance
                // with versions that go up and down.
                const std::string installation =
                    "inst-" + std::to_string(random() % kInstallations);
                // Each call gives 0 to 4, so the app major runs 1 to 5, the tool major 9 to 13 and
                // the unlisted one 0 to 4; a braced list calls version() left to right.
                const auto version = [&] { return static_cast<uint32_t>(random() % 5); };
                // Alternating by (i + t) parity sends every thread's checks through both
                // instances.
                CheckService& through = (i + t) % 2 == 0 ? one : two;
                through.Check(
                    installation,
                    {Line("Demo App", "scanfix_app.exe", {version() + 1, version(), 0, 0}),
                     Line("Demo Tool", "scanfix_tool.exe", {version() + 9, version(), 0, 0}),
                     Line("Unlisted", "unlisted.exe", {version(), 0, 0, 0})});
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // A view loaded afresh from the database is the truth.
    const auto fresh = SqlStorage::OpenDatabase(database);
    CheckService third(*fresh);
    const auto truth = Community(third);
    // Makes sure the threads stored something, so equal but empty views cannot pass.
    EXPECT_GT(truth.at("Demo App").back().installations, 0);
    EXPECT_EQ(Community(one), truth);
    EXPECT_EQ(Community(two), truth);
    // Points too: submissions made through the other instance count.
    for (int i = 0; i < kInstallations; ++i) {
        const std::string installation = "inst-" + std::to_string(i);
        // A check with no program lines compares what each instance returns for an installation
        // with the fresh instance's answer.
        EXPECT_EQ(one.Check(installation, {}), third.Check(installation, {})) << installation;
        EXPECT_EQ(two.Check(installation, {}), third.Check(installation, {})) << installation;
    }
}

TEST(ViewChangesOnDisk, AnUpgradedDatabaseKeepsItsInstallationsAndTheirLaterChangesCome) {
    TempDir dir;
    // The database is created at schema version 8 with one installation, one program and one
    // report inserted as raw SQL.
    const std::string data = SqliteDataAtVersion(dir.Native(), 8, R"sql(
INSERT INTO installations (id, installation) VALUES (1, 'inst-1');
INSERT INTO report_programs (id, name_key, exe_key, program_name, exe_filename)
VALUES (1, 'demo app', 'scanfix_app.exe', 'Demo App', 'scanfix_app.exe');
INSERT INTO reports (installation_id, program_id, version_x, exe_path, exe_date, exe_size)
VALUES (1, 1, '00001.00000.00000.00000', 'c:\apps\scanfix_app.exe', '2024-05-01 12:00:00', 4096);
)sql");
    const auto reader = SqlStorage::Open(data);
    // Opening through SqlStorage brings the stored schema to the current version.
    EXPECT_EQ(SqliteConnection::Open(SqlStorage::DatabasePath(data)).SchemaVersion(),
              SqlStorage::SchemaVersion());
    EXPECT_EQ(Fields(reader->LoadReports()),
              Fields({AppReport("inst-1", "00001.00000.00000.00000")}));
    Storage::ViewMark mark = reader->MarkView();
    EXPECT_THAT(reader->ChangesSince(mark).reports, IsEmpty());
    // A separate connection writes, so the reader sees inst-1 whole, including the report stored
    // before the upgrade.
    SqlStorage::Open(data)->SaveCheck({ToolReport("inst-1", "00000.00009.00000.00000")}, {}, {});
    EXPECT_EQ(Fields(reader->ChangesSince(mark).reports),
              Fields({AppReport("inst-1", "00001.00000.00000.00000"),
                      ToolReport("inst-1", "00000.00009.00000.00000")}));
}

} // namespace
} // namespace torvik::server
