#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/GroupCommit.h"
#include "server/SqlConnection.h"
#include "server/Sqlite.h"
#include "server/Storage.h"
#include "server/UtcTime.h"

namespace torvik::server {

// Storage in one SQL database: by default SQLite, "torvik.db" in the data
// folder, or a PostgreSQL database (server/Postgres.h) that several service
// instances share. The same SQL serves both (server/SqlConnection.h); the
// schema's steps are in SqlSchema.cpp, accounts in SqlAccounts.cpp, users'
// contributions and moderation in SqlContributions.cpp, the community lists
// in SqlLists.cpp, the download site's list in SqlSiteList.cpp, crash
// reports and feedback in SqlReceived.cpp. Several processes may open the
// same database (SQLite's WAL mode); within a process, one connection
// serves every thread in turn.
//
// A new part of the storage: its tables as a new step at the end of the
// schema's steps (SqlSchema.cpp, written in SQLite's dialect; InDialect
// translates the types for PostgreSQL, and gets a rewrite of its own for
// anything new), its methods in a file of its own over SqlStatement and
// SqlTransaction with ?N parameters, in SQL both engines take (an upsert's
// DO UPDATE names the table's columns as "table.column"; flags compared
// "= 1", not used as truth values; no INSERT OR REPLACE), and its tests on
// TestStorage() (tests/server/TestStorage.h), which run on both engines. Checks saved at the same
// time by several threads are committed together, in one transaction and one sync to disk
// (GroupCommit): each SaveCheck still returns only once its rows are committed, and a check that
// fails fails alone.
//
// Tables (schema version 7). Keys are KeyOf() of the texts beside
// them; the texts keep the spelling of their last write.
//   programs    id primary key, (name_key, exe_key) unique, program_name,
//               exe_filename, latest_version, product_url, download_url,
//               comments, has_icon (0 or 1), added_at, updated_at (when
//               latest_version last changed): the catalogue.
//   installations   id primary key, installation (unique).
//   report_programs id primary key, (name_key, exe_key) unique,
//               program_name, exe_filename (the first spelling reported):
//               the programs that reports name.
//   reports     (installation_id, program_id) primary key, version_x,
//               exe_path, exe_date, exe_size, program_name and exe_filename
//               (NULL when spelt as in report_programs): each
//               installation's last report of a program.
//   details     (exe_key, version_x) primary key, exe_filename, details:
//               the first details text of an executable and version.
//   submissions (installation, name_key, exe_key, version_x) primary key,
//               program_name, exe_filename.
//   icons       (name_key, exe_key) primary key, program_name,
//               exe_filename, png: uploaded icons, the first per program;
//               a program with one reads has_icon true.
//   submissions also rejected (0 or 1): a moderator took it offline.
//   accounts    name_key primary key, name, password_hash (a libsodium
//               crypto_pwhash_str text; "" while the account has no
//               password: it cannot be logged into), moderator (0 or 1).
//   account_links id primary key, installation unique, name_key: the
//               account each installation acts for (schema version 5).
//   notes       id primary key, name_key, exe_key, program_name,
//               exe_filename, installation, alias, comment (not empty),
//               tags, posted_at ("yyyy-mm-dd hh:nn:ss" UTC).
//   url_submissions id primary key, name_key, exe_key, program_name,
//               exe_filename, installation, product_url, download_url (one
//               of them not empty), submitted_at, state ('pending',
//               'approved', 'superseded' by a later approval, 'rejected').
//   submissions also submitted_at (schema version 6).
//   site_entries id (the download site's) primary key, name_key,
//               program_name, program_url, version, name_and_version,
//               input_date, updated_date: the download site's list.
//   site_links  (name_key, exe_key) primary key, site_id unique: the
//               entry each catalogue program is linked to.
//   builds      id primary key (the highest is offered), file_name unique,
//               version, size, sha256, notes, published_at, content: the
//               program's own builds for the self-upgrade (schema 8).
// Lists are loaded in key order. Dates are "yyyy-mm-dd hh:nn:ss", UTC.
class SqlStorage : public Storage {
public:
    // The schema version this code creates and reads.
    static int SchemaVersion();
    // Brings a database up to the given schema version (at most
    // SchemaVersion()), for tests of the later steps on older data.
    static void MigrateTo(SqlConnection& connection, int version);
    // The database file of a data folder.
    static std::string DatabasePath(const std::string& dataDir);

    // Opens the database of a data folder, creating the folder and the
    // database when missing and bringing an older schema up to date. Throws
    // StorageError, also when the database was written by a newer version
    // of the service (a higher schema version).
    static std::unique_ptr<SqlStorage> Open(const std::string& dataDir);
    // A fresh private database in memory, gone with the object. The clock
    // gives the dates the storage stamps (catalogue changes, submissions).
    static std::unique_ptr<SqlStorage> InMemory(Clock clock = std::chrono::system_clock::now);
    // Opens a database the service was told of: a "postgresql://" URI (or
    // a libpq "key=value" connection string beginning "host=" or
    // "dbname=") names a PostgreSQL database, anything else a data folder
    // for SQLite.
    static std::unique_ptr<SqlStorage> OpenDatabase(const std::string& database);
    // A connection to such a database as it is, for tools that read it.
    static std::unique_ptr<SqlConnection> Connect(const std::string& database);
    // Takes over an open connection and brings its schema up to date, as
    // Open does. Throws StorageError.
    explicit SqlStorage(std::unique_ptr<SqlConnection> connection,
                        Clock clock = std::chrono::system_clock::now);
    explicit SqlStorage(SqliteConnection connection, Clock clock = std::chrono::system_clock::now);

    void ImportCatalogue(const std::vector<CatalogueEntry>& entries) override;
    std::vector<CatalogueEntry> LoadCatalogue() const override;
    void ForEachReport(const std::function<void(const Report&)>& each) const override;
    void ForEachSubmission(const std::function<void(const Submission&)>& each) const override;
    WriteStamp SaveCheck(const std::vector<Report>& changedReports,
                         const std::vector<DetailsRow>& details,
                         const std::vector<Submission>& submissions) override;
    // Checks being written or waiting to be (their SaveCheck has not
    // returned yet).
    size_t PendingChecks() const { return checks_.Pending(); }
    // SQLite's data version: it changes with every commit of another
    // connection to the file (another process, another SqlStorage
    // object) that changed stored bytes, not with this object's own writes,
    // which its owner knows of. Constant for an in-memory database. Does
    // not wait for a write of this object: during one it gives the value
    // read last (at the latest when the previous write ended).
    int64_t DataVersion() const override;
    // Loading every report and submission reads this many installations'
    // reports, or this many submissions, at a time, and listing the crash
    // reports or feedback this many of them: PostgreSQL hands a statement's
    // whole result over at once. Smaller pages are for tests.
    struct Paging {
        int64_t installations = 1000;
        int64_t submissions = 20000;
        int64_t received = 50; // a crash report may hold 600 KiB
    };
    void SetPaging(Paging paging) { paging_ = paging; }
    ViewMark MarkView() const override;
    ViewChanges ChangesSince(ViewMark& mark) const override;
    bool SaveIcon(const std::string& programName, const std::string& exeFilename,
                  const std::string& png) override;
    std::optional<std::string> LoadIcon(const std::string& programName,
                                        const std::string& exeFilename) const override;
    void AddAccount(const Account& account) override;
    std::optional<Account> FindAccount(const std::string& name) const override;
    std::optional<Account> FindAccountOf(const std::string& installation) const override;
    AccountRenaming RenameAccountOf(const std::string& installation,
                                    const std::string& previousName,
                                    const std::string& newName) override;
    std::optional<Credentials> FindCredentials(const std::string& name,
                                               const std::string& installation) const override;
    std::optional<std::string> RegisterAccount(const std::string& installation,
                                               const std::string& name,
                                               const std::string& passwordHash) override;
    std::optional<std::string> LinkInstallation(const std::string& installation,
                                                const std::string& name,
                                                const std::string& passwordHash) override;
    bool SetPassword(const std::string& installation, const std::string& name,
                     const std::string& passwordHash) override;
    void SaveCrashReport(const CrashReport& report, size_t keep) override;
    void ForEachCrashReport(const std::function<void(const CrashReport&)>& each) const override;
    void SaveFeedback(const Feedback& feedback, size_t keep) override;
    // The builds (SqlBuilds.cpp).
    void PublishBuild(const PublishedBuild& build, const std::string& bytes) override;
    std::optional<PublishedBuild> LatestBuild() const override;
    std::optional<std::string> LoadBuildFile(const std::string& fileName) const override;
    void ForEachFeedback(const std::function<void(const Feedback&)>& each) const override;
    void SaveContribution(const std::optional<Note>& note,
                          const std::optional<UrlSubmission>& urls) override;
    std::vector<Note> LoadNotes(const std::string& programName, const std::string& exeFilename,
                                size_t limit) const override;
    std::vector<std::string> ReportedNames(const std::string& exeFilename,
                                           size_t limit) const override;
    std::optional<Submission> HighestSubmission(const std::string& programName,
                                                const std::string& exeFilename,
                                                const std::string& aboveVersionX) const override;
    std::optional<UrlSubmission> NewestUrls(const std::string& programName,
                                            const std::string& exeFilename) const override;
    size_t PendingVersionCount(const std::string& programName, const std::string& exeFilename,
                               const std::string& aboveVersionX) const override;
    size_t PendingUrlCount(const std::string& programName,
                           const std::string& exeFilename) const override;
    bool ApproveVersion(const CatalogueEntry& entry, const std::string& previousVersion,
                        const std::string& versionX, const ModerationRecord& record) override;
    bool ApproveUrls(const CatalogueEntry& entry, int64_t urlsId,
                     const ModerationRecord& record) override;
    size_t RejectPending(const std::string& programName, const std::string& exeFilename,
                         const std::string& aboveVersionX, const ModerationRecord& record) override;
    void ForEachModeration(const std::function<void(const ModerationRecord&)>& each) const override;
    std::vector<ListedProgram> ListCatalogue(const std::string& filter) const override;
    std::vector<Note> LatestNotes(const std::string& filter, size_t limit) const override;
    std::vector<SubmittedVersion> LatestVersions(const std::string& filter,
                                                 size_t limit) const override;
    std::vector<UrlSubmission> LatestUrls(const std::string& filter, size_t limit) const override;
    std::vector<ReportedProgram> ProgramsMissingUrls(const std::string& filter,
                                                     size_t limit) const override;
    void ImportSiteEntries(const std::vector<SiteEntry>& entries) override;
    std::vector<SiteEntry> ListSiteEntries(const std::string& filter, bool includeLinked,
                                           size_t limit) const override;
    SiteLinking LinkSiteEntry(const std::string& siteId, int64_t programId) override;
    std::optional<SiteEntry> SiteEntryOf(const std::string& programName,
                                         const std::string& exeFilename) const override;

private:
    // The rows of one SaveCheck.
    struct CheckRows {
        const std::vector<Report>& reports;
        const std::vector<DetailsRow>& details;
        const std::vector<Submission>& submissions;
        // Where the writer puts the number of the write that committed them.
        int64_t* written;
    };
    using CheckGroup = GroupCommit<CheckRows>;
    // Commits a group of checks in one transaction. A check whose rows fail
    // is left out and fails alone: the transaction is rolled back and the
    // others are written again without it.
    void WriteChecks(CheckGroup::Members group);
    // A program of report_programs.
    struct ProgramRow {
        int64_t id = 0;
        std::string programName, exeFilename;
    };
    // The rows of one check; the caller holds mutex_ and a write
    // transaction. Programs it numbers first join added, for programs_ once
    // committed (a rolled-back number may go to another program later).
    void WriteCheck(const CheckRows& check, int64_t written,
                    std::unordered_map<std::string, ProgramRow>& added);
    // Reads the data version; the caller holds mutex_.
    int64_t ReadDataVersion() const;
    // This object's row of writers, made at its first write; the caller
    // holds mutex_ and no transaction (a rolled-back row would be lost).
    void EnsureWriter();
    // The number of the write under way in the caller's transaction, marked
    // as a write to the catalogue if catalogue; the caller holds mutex_
    // (after EnsureWriter).
    int64_t NumberWrite(bool catalogue);
    // The catalogue, and each report and submission of the installations
    // last changed by writer after its write number `after` (for
    // ForEachReport: of all installations); the caller holds mutex_.
    std::vector<CatalogueEntry> ReadCatalogue() const;
    void ReadReports(const std::function<void(const Report&)>& each,
                     std::optional<std::pair<int64_t, int64_t>> changedBy = {}) const;
    void ReadSubmissions(const std::function<void(const Submission&)>& each,
                         std::optional<std::pair<int64_t, int64_t>> changedBy = {}) const;
    // The numbers of an installation and of a program, new ones when they
    // have none yet; the caller holds mutex_ and a write transaction.
    // The installation is marked as changed by this write (number written).
    int64_t FindInstallation(const std::string& installation, int64_t written);
    ProgramRow FindProgram(std::string_view programName, std::string_view exeFilename);
    // The first account where condition (on ?1 = value) holds; the caller
    // holds mutex_.
    std::optional<Account> FindAccountWhere(std::string_view condition,
                                            const std::string& value) const;
    // Adds an account (linked to account.installation unless empty); the
    // caller holds mutex_ and a write transaction.
    void InsertAccount(const Account& account, const std::string& passwordHash = "");
    // Links installation to the account of nameKey, unlinking it from any
    // other; the caller holds mutex_ and a write transaction.
    void Link(const std::string& installation, const std::string& nameKey);
    // Whether installation is linked to the account of nameKey; the caller
    // holds mutex_.
    bool IsLinked(const std::string& installation, const std::string& nameKey) const;
    // The password hash of the account of nameKey; the caller holds mutex_.
    std::optional<std::string> PasswordHashOf(const std::string& nameKey) const;
    // Gives the account of nameKey a password hash; the caller holds mutex_
    // and a write transaction.
    void WritePasswordHash(const std::string& nameKey, const std::string& passwordHash);
    // Adds a decision to the moderation log; the caller holds mutex_ and a
    // write transaction.
    void AppendModeration(const ModerationRecord& record);
    // Writes the catalogue entries; the caller holds mutex_ and a write
    // transaction.
    void UpsertCatalogue(const std::vector<CatalogueEntry>& entries);

    mutable std::mutex mutex_;
    Clock clock_;
    std::unique_ptr<SqlConnection> ownConnection_;
    SqlConnection& connection_;
    // The inserts of SaveCheck, for many rows and for one, prepared once
    // (preparing was a good part of a check's cost); declared after the
    // connection, so that they end before it.
    struct Inserts {
        // insert and conflict are the SQL before and after the VALUES.
        Inserts(const SqlConnection& connection, std::string_view insert, int columns,
                std::string_view conflict);
        SqlStatement many, some, one;
    };
    Inserts reports_, details_, submissions_;
    struct Numbering {
        SqlStatement markInstallation, insertProgram, findProgram;
    };
    Numbering ids_;
    // The committed programs of report_programs by ProgramKey(), filled as
    // writes meet them: a row, once written, never changes, so this holds
    // also when another connection wrote it.
    std::unordered_map<std::string, ProgramRow> programs_;
    mutable std::atomic<int64_t> lastDataVersion_{-1};
    Paging paging_;
    // This object's id in writers; 0 until its first write, then set for
    // good (under mutex_).
    std::atomic<int64_t> writer_{0};
    // At most this many checks a transaction: more would only make the
    // first of them wait longer.
    static constexpr size_t kMaxChecksPerCommit = 16;
    // How often a group of checks is written again after a conflict with
    // another connection's write.
    static constexpr int kConflictRetries = 5;
    CheckGroup checks_{kMaxChecksPerCommit,
                       [this](CheckGroup::Members group) { WriteChecks(group); }};
};

} // namespace torvik::server
