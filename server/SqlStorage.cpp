#include "server/SqlStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <tuple>
#include <utility>

#include "server/CatalogueFile.h"
#include "server/Postgres.h"
#include "server/ProgramIds.h"
#include "server/ProgramLines.h"
#include "server/SqlSchema.h"

namespace torvik::server {
namespace {

// The writes of a check, one statement for up to kRowsPerInsert rows:
// SQLite's work per statement run (about a third of a row's cost) is then
// shared by all its rows. What is left over goes kRowsPerSmallInsert at a
// time, then one by one (a check's few submissions, the rest of its
// reports). A row whose key an earlier row of the same statement has is an
// update of that one, as it would be run alone.
constexpr size_t kRowsPerInsert = 32;
constexpr size_t kRowsPerSmallInsert = 8;
constexpr std::string_view kReportInsert = R"sql(
INSERT INTO reports (installation_id, program_id, version_x, exe_path, exe_date, exe_size,
                     program_name, exe_filename))sql";
constexpr int kReportColumns = 8;
constexpr std::string_view kReportConflict = R"sql(
ON CONFLICT (installation_id, program_id) DO UPDATE SET
    version_x = excluded.version_x, exe_path = excluded.exe_path,
    exe_date = excluded.exe_date, exe_size = excluded.exe_size,
    program_name = excluded.program_name, exe_filename = excluded.exe_filename)sql";
constexpr std::string_view kDetailsInsert = R"sql(
INSERT INTO details (exe_key, version_x, exe_filename, details))sql";
constexpr int kDetailsColumns = 4;
constexpr std::string_view kDetailsConflict = R"sql(
ON CONFLICT (exe_key, version_x) DO NOTHING)sql";
constexpr std::string_view kSubmissionInsert = R"sql(
INSERT INTO submissions (installation, name_key, exe_key, version_x, program_name, exe_filename,
                         submitted_at))sql";
constexpr int kSubmissionColumns = 7;
constexpr std::string_view kSubmissionConflict = R"sql(
ON CONFLICT (installation, name_key, exe_key, version_x) DO NOTHING)sql";

// "insert VALUES (?, ...), ... conflict" for that many rows.
std::string InsertSql(std::string_view insert, int columns, size_t rows,
                      std::string_view conflict) {
    std::string sql(insert);
    sql += "\nVALUES ";
    for (size_t row = 0; row < rows; ++row) {
        sql += row == 0 ? "(" : ", (";
        for (int column = 0; column < columns; ++column) {
            sql += column == 0 ? "?" : ", ?";
        }
        sql += ")";
    }
    sql += conflict;
    return sql;
}

// Leaves a prepared statement ready for its next use, also after a failure.
class ResetOnExit {
public:
    explicit ResetOnExit(SqlStatement& statement) : statement_(statement) {}
    ~ResetOnExit() { statement_.Reset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    SqlStatement& statement_;
};

// Writes rows kRowsPerInsert at a time with inserts.many, then
// kRowsPerSmallInsert at a time with inserts.some, the rest one at a time
// with inserts.one. bind(statement, first, row, slot) binds a row's values
// from parameter first on (a parameter left unbound is NULL); slot (below
// kRowsPerInsert) is the row's place in the statement, for texts the caller
// keeps until the statement has run.
template <typename Inserts, typename Row, typename Bind>
void WriteRows(Inserts& inserts, int columns, const std::vector<Row>& rows, const Bind& bind) {
    size_t next = 0;
    for (const auto& [statement, size] :
         {std::pair{&inserts.many, kRowsPerInsert}, std::pair{&inserts.some, kRowsPerSmallInsert},
          std::pair{&inserts.one, size_t{1}}}) {
        for (; rows.size() - next >= size; next += size) {
            const ResetOnExit reset(*statement);
            for (size_t slot = 0; slot < size; ++slot) {
                bind(*statement, static_cast<int>(slot) * columns + 1, rows[next + slot], slot);
            }
            statement->Run();
        }
    }
}

} // namespace

SqlStorage::Inserts::Inserts(const SqlConnection& connection, std::string_view insert, int columns,
                             std::string_view conflict)
    : many(connection, InsertSql(insert, columns, kRowsPerInsert, conflict)),
      some(connection, InsertSql(insert, columns, kRowsPerSmallInsert, conflict)),
      one(connection, InsertSql(insert, columns, 1, conflict)) {}

int SqlStorage::SchemaVersion() {
    return SchemaVersionOfCode();
}

void SqlStorage::MigrateTo(SqlConnection& connection, int version) {
    MigrateSchema(connection, version);
}

namespace {

// Readable and writable by the owner only: an existing file is changed, a
// missing one made empty (SQLite takes an empty file as a new database).
// Another user's file (an operator listing reports) is left as it is.
void MakePrivate(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || (::fchmod(fd, 0600) != 0 && errno != EPERM)) {
        const int failure = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        throw StorageError("cannot make \"" + path + "\" private: " + std::strerror(failure));
    }
    ::close(fd);
}

} // namespace

std::string SqlStorage::DatabasePath(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "torvik.db").string();
}

std::unique_ptr<SqlStorage> SqlStorage::Open(const std::string& dataDir) {
    std::error_code error;
    const bool made = std::filesystem::create_directories(dataDir, error);
    if (error) {
        throw StorageError("cannot create the data folder \"" + dataDir + "\": " + error.message());
    }
    // What installations and users sent is for the service alone, not for
    // every local user. A folder the operator made keeps its mode (it may
    // be shared for other reasons); the database's files are the owner's
    // only. SQLite gives its WAL and shared-memory files the database
    // file's mode, so a database made here is made private from the start.
    if (made) {
        std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all, error);
    }
    const std::string database = DatabasePath(dataDir);
    MakePrivate(database);
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        if (std::filesystem::exists(database + companion, error)) {
            MakePrivate(database + companion);
        }
    }
    return std::make_unique<SqlStorage>(SqliteConnection::Open(database));
}

std::unique_ptr<SqlStorage> SqlStorage::InMemory(Clock clock) {
    return std::make_unique<SqlStorage>(SqliteConnection::Open(":memory:"), std::move(clock));
}

std::unique_ptr<SqlStorage> SqlStorage::OpenDatabase(const std::string& database) {
    if (IsPostgresAddress(database)) {
        return std::make_unique<SqlStorage>(Connect(database));
    }
    return Open(database);
}

std::unique_ptr<SqlConnection> SqlStorage::Connect(const std::string& database) {
    if (IsPostgresAddress(database)) {
        return std::make_unique<PostgresConnection>(PostgresConnection::Open(database));
    }
    return std::make_unique<SqliteConnection>(SqliteConnection::Open(DatabasePath(database)));
}

SqlStorage::SqlStorage(SqliteConnection connection, Clock clock)
    : SqlStorage(std::make_unique<SqliteConnection>(std::move(connection)), std::move(clock)) {}

SqlStorage::SqlStorage(std::unique_ptr<SqlConnection> connection, Clock clock)
    : clock_(std::move(clock)), ownConnection_(MigrateSchema(std::move(connection))),
      connection_(*ownConnection_),
      reports_(connection_, kReportInsert, kReportColumns, kReportConflict),
      details_(connection_, kDetailsInsert, kDetailsColumns, kDetailsConflict),
      submissions_(connection_, kSubmissionInsert, kSubmissionColumns, kSubmissionConflict),
      ids_{.markInstallation = {connection_, R"sql(
INSERT INTO installations (installation, writer, written) VALUES (?1, ?2, ?3)
ON CONFLICT (installation) DO UPDATE SET writer = excluded.writer, written = excluded.written
RETURNING id)sql"},
           .insertProgram = {connection_, R"sql(
INSERT INTO report_programs (name_key, exe_key, program_name, exe_filename)
VALUES (?1, ?2, ?3, ?4) ON CONFLICT (name_key, exe_key) DO NOTHING)sql"},
           .findProgram = {connection_, R"sql(
SELECT id, program_name, exe_filename FROM report_programs
WHERE name_key = ?1 AND exe_key = ?2)sql"}} {
    ReadDataVersion();
}

void SqlStorage::ImportCatalogue(const std::vector<CatalogueEntry>& entries) {
    const std::lock_guard lock(mutex_);
    EnsureWriter();
    SqlTransaction transaction(connection_);
    UpsertCatalogue(entries);
    transaction.Commit();
}

void SqlStorage::UpsertCatalogue(const std::vector<CatalogueEntry>& entries) {
    // An entry keeps its number and the date it was added; its update date
    // moves only with its latest version.
    SqlStatement upsert(connection_, R"sql(
INSERT INTO programs (name_key, exe_key, program_name, exe_filename, latest_version,
                      product_url, download_url, comments, has_icon, added_at, updated_at)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10)
ON CONFLICT (name_key, exe_key) DO UPDATE SET
    program_name = excluded.program_name, exe_filename = excluded.exe_filename,
    latest_version = excluded.latest_version, product_url = excluded.product_url,
    download_url = excluded.download_url, comments = excluded.comments,
    has_icon = excluded.has_icon,
    updated_at = CASE WHEN programs.latest_version = excluded.latest_version
                      THEN programs.updated_at
                      ELSE excluded.updated_at END)sql");
    const std::string now = UtcText(clock_());
    NumberWrite(true);
    for (const auto& entry : entries) {
        upsert.BindText(1, KeyOf(entry.programName));
        upsert.BindText(2, KeyOf(entry.exeFilename));
        upsert.BindText(3, entry.programName);
        upsert.BindText(4, entry.exeFilename);
        upsert.BindText(5, entry.latestVersion);
        upsert.BindText(6, entry.productUrl);
        upsert.BindText(7, entry.downloadUrl);
        upsert.BindText(8, entry.comments);
        upsert.BindInt64(9, entry.hasIcon ? 1 : 0);
        upsert.BindText(10, now);
        upsert.Run();
        upsert.Reset();
    }
}

std::vector<CatalogueEntry> SqlStorage::LoadCatalogue() const {
    const std::lock_guard lock(mutex_);
    return ReadCatalogue();
}

std::vector<CatalogueEntry> SqlStorage::ReadCatalogue() const {
    SqlStatement select(connection_, R"sql(
SELECT p.program_name, p.exe_filename, p.latest_version, p.product_url, p.download_url,
       p.comments, CASE WHEN p.has_icon = 1 OR i.name_key IS NOT NULL THEN 1 ELSE 0 END
FROM programs p LEFT JOIN icons i ON i.name_key = p.name_key AND i.exe_key = p.exe_key
ORDER BY p.name_key, p.exe_key)sql");
    std::vector<CatalogueEntry> entries;
    while (select.Step()) {
        entries.push_back({.programName = select.ColumnText(0),
                           .exeFilename = select.ColumnText(1),
                           .latestVersion = select.ColumnText(2),
                           .productUrl = select.ColumnText(3),
                           .downloadUrl = select.ColumnText(4),
                           .comments = select.ColumnText(5),
                           .hasIcon = select.ColumnInt64(6) != 0});
    }
    return entries;
}

bool SqlStorage::SaveIcon(const std::string& programName, const std::string& exeFilename,
                          const std::string& png) {
    const std::lock_guard lock(mutex_);
    EnsureWriter();
    SqlTransaction transaction(connection_);
    SqlStatement insert(connection_, R"sql(
INSERT INTO icons (name_key, exe_key, program_name, exe_filename, png)
VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (name_key, exe_key) DO NOTHING)sql");
    insert.BindText(1, KeyOf(programName));
    insert.BindText(2, KeyOf(exeFilename));
    insert.BindText(3, programName);
    insert.BindText(4, exeFilename);
    insert.BindBlob(5, png);
    insert.Run();
    const bool kept = connection_.Changes() > 0;
    if (kept) {
        // The catalogue's entry reads hasIcon from now on.
        NumberWrite(true);
    }
    transaction.Commit();
    return kept;
}

std::optional<std::string> SqlStorage::LoadIcon(const std::string& programName,
                                                const std::string& exeFilename) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, "SELECT png FROM icons WHERE name_key = ?1 AND exe_key = ?2");
    select.BindText(1, KeyOf(programName));
    select.BindText(2, KeyOf(exeFilename));
    if (!select.Step()) {
        return std::nullopt;
    }
    return select.ColumnBlob(0);
}

void SqlStorage::ForEachReport(const std::function<void(const Report&)>& each) const {
    const std::lock_guard lock(mutex_);
    ReadReports(each);
}

void SqlStorage::ReadReports(const std::function<void(const Report&)>& each,
                             std::optional<std::pair<int64_t, int64_t>> changedBy) const {
    constexpr std::string_view kSelect = R"sql(
SELECT i.installation, coalesce(r.program_name, p.program_name),
       coalesce(r.exe_filename, p.exe_filename), r.version_x, r.exe_path, r.exe_date, r.exe_size
FROM reports r
JOIN installations i ON i.id = r.installation_id
JOIN report_programs p ON p.id = r.program_id
WHERE )sql";
    constexpr std::string_view kOrder = "\nORDER BY i.installation, p.name_key, p.exe_key";
    const auto readAll = [&](SqlStatement& select) {
        while (select.Step()) {
            each({.installation = select.ColumnText(0),
                  .programName = select.ColumnText(1),
                  .exeFilename = select.ColumnText(2),
                  .versionX = select.ColumnText(3),
                  .exePath = select.ColumnText(4),
                  .exeDate = select.ColumnText(5),
                  .exeSize = select.ColumnInt64(6)});
        }
    };
    if (changedBy) {
        SqlStatement select(connection_, std::string(kSelect) + "i.writer = ?1 AND i.written > ?2" +
                                             std::string(kOrder));
        select.BindInt64(1, changedBy->first);
        select.BindInt64(2, changedBy->second);
        readAll(select);
        return;
    }
    // Every report, a page of installations at a time: all at once,
    // PostgreSQL's result would take several times the memory of the view
    // it fills.
    std::optional<std::string> after;
    for (;;) {
        // The page's last installation, if there are more after it.
        SqlStatement bound(connection_, std::string("SELECT installation FROM installations") +
                                            (after ? " WHERE installation > ?" : "") +
                                            " ORDER BY installation LIMIT 1 OFFSET ?");
        int parameter = 1;
        if (after) {
            bound.BindText(parameter++, *after);
        }
        bound.BindInt64(parameter, paging_.installations - 1);
        std::optional<std::string> last;
        if (bound.Step()) {
            last = bound.ColumnText(0);
        }
        bound.Reset();
        std::string condition = after ? "i.installation > ?" : "1 = 1";
        if (last) {
            condition += " AND i.installation <= ?";
        }
        SqlStatement select(connection_, std::string(kSelect) + condition + std::string(kOrder));
        parameter = 1;
        if (after) {
            select.BindText(parameter++, *after);
        }
        if (last) {
            select.BindText(parameter, *last);
        }
        readAll(select);
        if (!last) {
            return;
        }
        after = std::move(last);
    }
}

void SqlStorage::ForEachSubmission(const std::function<void(const Submission&)>& each) const {
    const std::lock_guard lock(mutex_);
    ReadSubmissions(each);
}

void SqlStorage::ReadSubmissions(const std::function<void(const Submission&)>& each,
                                 std::optional<std::pair<int64_t, int64_t>> changedBy) const {
    // Each row as a submission; it returns the row's key, for the next page.
    const auto readRow = [&](const SqlStatement& row) {
        each({.installation = row.ColumnText(0),
              .programName = row.ColumnText(1),
              .exeFilename = row.ColumnText(2),
              .versionX = row.ColumnText(3),
              .submittedAt = row.ColumnText(4)});
        return std::array{row.ColumnText(0), row.ColumnText(5), row.ColumnText(6),
                          row.ColumnText(3)};
    };
    constexpr std::string_view kColumns =
        "installation, program_name, exe_filename, version_x, submitted_at, name_key, exe_key";
    if (changedBy) {
        SqlStatement select(connection_, "SELECT " + std::string(kColumns) + R"sql(
FROM installations i JOIN submissions s USING (installation)
WHERE i.writer = ?1 AND i.written > ?2
ORDER BY installation, name_key, exe_key, version_x)sql");
        select.BindInt64(1, changedBy->first);
        select.BindInt64(2, changedBy->second);
        while (select.Step()) {
            readRow(select);
        }
        return;
    }
    // Every submission, a page at a time in key order (see ReadReports).
    constexpr std::string_view kOrder = R"sql(
ORDER BY installation, name_key, exe_key, version_x LIMIT ?1)sql";
    SqlStatement first(connection_, "SELECT " + std::string(kColumns) + " FROM submissions" +
                                        std::string(kOrder));
    SqlStatement next(connection_, "SELECT " + std::string(kColumns) + R"sql( FROM submissions
WHERE (installation, name_key, exe_key, version_x) > (?2, ?3, ?4, ?5))sql" +
                                       std::string(kOrder));
    for (SqlStatement* page = &first;; page = &next) {
        page->BindInt64(1, paging_.submissions);
        int64_t rows = 0;
        std::array<std::string, 4> key;
        for (; page->Step(); ++rows) {
            key = readRow(*page);
        }
        page->Reset();
        if (rows < paging_.submissions) {
            return;
        }
        for (size_t i = 0; i < key.size(); ++i) {
            next.BindText(static_cast<int>(i) + 2, key[i]);
        }
    }
}

Storage::WriteStamp SqlStorage::SaveCheck(const std::vector<Report>& changedReports,
                                          const std::vector<DetailsRow>& details,
                                          const std::vector<Submission>& submissions) {
    int64_t written = 0;
    checks_.Submit({changedReports, details, submissions, &written});
    return {writer_.load(), written};
}

void SqlStorage::WriteChecks(CheckGroup::Members group) {
    const std::lock_guard lock(mutex_);
    std::vector<CheckGroup::Member*> pending(group.begin(), group.end());
    int conflicts = 0;
    while (!pending.empty()) {
        // A failure to begin or to commit is no one check's: it fails every
        // check still pending (GroupCommit gives each the exception).
        EnsureWriter();
        SqlTransaction transaction(connection_);
        std::unordered_map<std::string, ProgramRow> added;
        auto failed = pending.end();
        bool again = false;
        const int64_t written = NumberWrite(false);
        for (auto member = pending.begin(); member != pending.end(); ++member) {
            try {
                WriteCheck((*member)->item, written, added);
            } catch (const StorageConflict&) {
                // Another instance's write met ours: no check's fault, so
                // all of them go again, a few times before one fails.
                if (++conflicts <= kConflictRetries) {
                    again = true;
                    break;
                }
                (*member)->failure = std::current_exception();
                failed = member;
                break;
            } catch (...) {
                (*member)->failure = std::current_exception();
                failed = member;
                break;
            }
        }
        if (again) {
            continue; // the transaction rolls back here
        }
        if (failed == pending.end()) {
            transaction.Commit();
            programs_.merge(added);
            for (CheckGroup::Member* member : pending) {
                *member->item.written = written;
            }
            break;
        }
        // The transaction rolls back here; the others go again without it.
        pending.erase(failed);
    }
    // Read while the connection is at hand, for checks that come during the
    // next write. The commit stands even if this fails.
    try {
        ReadDataVersion();
    } catch (const StorageError&) {
    }
}

void SqlStorage::WriteCheck(const CheckRows& check, int64_t written,
                            std::unordered_map<std::string, ProgramRow>& added) {
    // The keys of the rows of one statement, bound in place.
    std::array<std::string, kRowsPerInsert> nameKeys, exeKeys;
    const auto keys = [&](size_t slot, std::string_view programName, std::string_view exeFilename) {
        nameKeys[slot].clear();
        AppendKeyOf(nameKeys[slot], programName);
        exeKeys[slot].clear();
        AppendKeyOf(exeKeys[slot], exeFilename);
    };
    std::string key;
    const auto program = [&](std::string_view programName,
                             std::string_view exeFilename) -> const ProgramRow& {
        MakeProgramKey(key, programName, exeFilename);
        if (const auto known = programs_.find(key); known != programs_.end()) {
            return known->second;
        }
        if (const auto known = added.find(key); known != added.end()) {
            return known->second;
        }
        return added.emplace(key, FindProgram(programName, exeFilename)).first->second;
    };
    // The date of the submissions that come without one.
    const std::string now = check.submissions.empty() ? std::string() : UtcText(clock_());
    // The reports in key order (a stable sort: of two reports of one
    // program, the later still wins). Each row then lands beside the one
    // before, mostly at the end of the table for a new installation, rather
    // than splitting pages all over the installation's range.
    struct ReportRow {
        int64_t installationId;
        const ProgramRow* program;
        const Report* report;
    };
    // New programs are numbered in key order, and details written so: two
    // instances writing checks with the same new rows at once (PostgreSQL)
    // then wait for each other instead of each holding a row the other
    // needs, which would fail one of them.
    {
        std::vector<std::pair<std::string, const Report*>> byKey;
        for (const Report& report : check.reports) {
            MakeProgramKey(key, report.programName, report.exeFilename);
            if (!programs_.contains(key)) {
                byKey.emplace_back(key, &report);
            }
        }
        std::sort(byKey.begin(), byKey.end());
        for (const auto& [programKey, report] : byKey) {
            program(report->programName, report->exeFilename);
        }
    }
    std::vector<const DetailsRow*> details;
    details.reserve(check.details.size());
    for (const DetailsRow& row : check.details) {
        details.push_back(&row);
    }
    std::stable_sort(details.begin(), details.end(), [](const DetailsRow* a, const DetailsRow* b) {
        return std::pair(KeyOf(a->exeFilename), std::string_view(a->versionX)) <
               std::pair(KeyOf(b->exeFilename), std::string_view(b->versionX));
    });
    // Every installation whose reports or submissions change is marked with
    // this write, so that other instances' views read it again. A check's
    // rows are all of one installation: mostly one lookup a check.
    std::string lastInstallation;
    int64_t installationId = 0;
    const auto installationIdOf = [&](const std::string& installation) {
        if (installationId == 0 || installation != lastInstallation) {
            installationId = FindInstallation(installation, written);
            lastInstallation = installation;
        }
        return installationId;
    };
    std::vector<ReportRow> rows;
    rows.reserve(check.reports.size());
    for (const Report& report : check.reports) {
        rows.push_back({installationIdOf(report.installation),
                        &program(report.programName, report.exeFilename), &report});
    }
    for (const Submission& submission : check.submissions) {
        installationIdOf(submission.installation);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ReportRow& a, const ReportRow& b) {
        return std::tie(a.installationId, a.program->id) <
               std::tie(b.installationId, b.program->id);
    });
    WriteRows(reports_, kReportColumns, rows,
              [&](SqlStatement& insert, int first, const ReportRow& row, size_t) {
                  const Report& report = *row.report;
                  insert.BindInt64(first, row.installationId);
                  insert.BindInt64(first + 1, row.program->id);
                  insert.BindTextInPlace(first + 2, report.versionX);
                  insert.BindTextInPlace(first + 3, report.exePath);
                  insert.BindTextInPlace(first + 4, report.exeDate);
                  insert.BindInt64(first + 5, report.exeSize);
                  // NULL (left unbound) where spelt as the program's.
                  const auto spelling = [&](int index, std::string_view own,
                                            const std::string& programs) {
                      if (own != programs) {
                          insert.BindTextInPlace(index, own);
                      }
                  };
                  spelling(first + 6, report.programName, row.program->programName);
                  spelling(first + 7, report.exeFilename, row.program->exeFilename);
              });
    WriteRows(details_, kDetailsColumns, details,
              [&](SqlStatement& insert, int first, const DetailsRow* detailsRow, size_t slot) {
                  const DetailsRow& row = *detailsRow;
                  keys(slot, "", row.exeFilename);
                  insert.BindTextInPlace(first, exeKeys[slot]);
                  insert.BindTextInPlace(first + 1, row.versionX);
                  insert.BindTextInPlace(first + 2, row.exeFilename);
                  insert.BindTextInPlace(first + 3, row.details);
              });
    WriteRows(submissions_, kSubmissionColumns, check.submissions,
              [&](SqlStatement& insert, int first, const Submission& row, size_t slot) {
                  keys(slot, row.programName, row.exeFilename);
                  insert.BindTextInPlace(first, row.installation);
                  insert.BindTextInPlace(first + 1, nameKeys[slot]);
                  insert.BindTextInPlace(first + 2, exeKeys[slot]);
                  insert.BindTextInPlace(first + 3, row.versionX);
                  insert.BindTextInPlace(first + 4, row.programName);
                  insert.BindTextInPlace(first + 5, row.exeFilename);
                  insert.BindTextInPlace(first + 6,
                                         row.submittedAt.empty() ? now : row.submittedAt);
              });
}

int64_t SqlStorage::FindInstallation(const std::string& installation, int64_t written) {
    const ResetOnExit reset(ids_.markInstallation);
    ids_.markInstallation.BindTextInPlace(1, installation);
    ids_.markInstallation.BindInt64(2, writer_);
    ids_.markInstallation.BindInt64(3, written);
    if (!ids_.markInstallation.Step()) {
        throw StorageError("the installation was not numbered");
    }
    const int64_t id = ids_.markInstallation.ColumnInt64(0);
    // Runs the statement to its end.
    ids_.markInstallation.Run();
    return id;
}

SqlStorage::ProgramRow SqlStorage::FindProgram(std::string_view programName,
                                               std::string_view exeFilename) {
    const std::string nameKey = KeyOf(programName), exeKey = KeyOf(exeFilename);
    {
        const ResetOnExit reset(ids_.insertProgram);
        ids_.insertProgram.BindTextInPlace(1, nameKey);
        ids_.insertProgram.BindTextInPlace(2, exeKey);
        ids_.insertProgram.BindTextInPlace(3, programName);
        ids_.insertProgram.BindTextInPlace(4, exeFilename);
        ids_.insertProgram.Run();
    }
    const ResetOnExit reset(ids_.findProgram);
    ids_.findProgram.BindTextInPlace(1, nameKey);
    ids_.findProgram.BindTextInPlace(2, exeKey);
    if (!ids_.findProgram.Step()) {
        throw StorageError("the program was not numbered");
    }
    return {.id = ids_.findProgram.ColumnInt64(0),
            .programName = ids_.findProgram.ColumnText(1),
            .exeFilename = ids_.findProgram.ColumnText(2)};
}

int64_t SqlStorage::DataVersion() const {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
        // This object is writing (or loading): answer with the version read
        // last, at the latest at the end of the previous write, rather than
        // have every check wait for the write. Another connection's commit
        // made meanwhile is seen by the next check that finds the
        // connection free, or after this write.
        return lastDataVersion_.load();
    }
    return ReadDataVersion();
}

void SqlStorage::EnsureWriter() {
    if (writer_ != 0) {
        return;
    }
    SqlStatement insert(connection_, "INSERT INTO writers (written) VALUES (0) RETURNING id");
    if (!insert.Step()) {
        throw StorageError("the writer was not numbered");
    }
    writer_ = insert.ColumnInt64(0);
    insert.Run();
}

int64_t SqlStorage::NumberWrite(bool catalogue) {
    // The row stays locked until the transaction ends: this object's
    // numbers follow the order of its commits, which is what lets a view
    // read only what came after the last number it saw.
    SqlStatement update(connection_, catalogue ? R"sql(
UPDATE writers SET written = written + 1, catalogue_written = written + 1 WHERE id = ?1
RETURNING written)sql"
                                               : R"sql(
UPDATE writers SET written = written + 1 WHERE id = ?1 RETURNING written)sql");
    update.BindInt64(1, writer_);
    if (!update.Step()) {
        throw StorageError("this connection's row of writers is missing");
    }
    const int64_t written = update.ColumnInt64(0);
    update.Run();
    return written;
}

Storage::ViewMark SqlStorage::MarkView() const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, "SELECT id, written FROM writers");
    ViewMark mark;
    while (select.Step()) {
        mark[select.ColumnInt64(0)] = select.ColumnInt64(1);
    }
    return mark;
}

Storage::ViewChanges SqlStorage::ChangesSince(ViewMark& mark) const {
    const std::lock_guard lock(mutex_);
    // The numbers first: what is read after them holds at least every
    // write up to them. A write committed in between comes again next time,
    // which does no harm.
    SqlStatement select(connection_, "SELECT id, written, catalogue_written FROM writers");
    ViewChanges changes;
    ViewMark next = mark;
    std::vector<std::pair<int64_t, int64_t>> advanced; // writer, last number read
    bool catalogue = false;
    while (select.Step()) {
        const int64_t writer = select.ColumnInt64(0), written = select.ColumnInt64(1);
        const auto seen = mark.find(writer);
        const int64_t last = seen == mark.end() ? 0 : seen->second;
        if (written > last) {
            advanced.emplace_back(writer, last);
            catalogue = catalogue || select.ColumnInt64(2) > last;
            next[writer] = written;
        }
    }
    select.Reset();
    if (catalogue) {
        changes.catalogue = ReadCatalogue();
    }
    for (const auto& changedBy : advanced) {
        ReadReports([&](const Report& r) { changes.reports.push_back(r); }, changedBy);
        ReadSubmissions([&](const Submission& s) { changes.submissions.push_back(s); }, changedBy);
    }
    mark = std::move(next);
    return changes;
}

int64_t SqlStorage::ReadDataVersion() const {
    const int64_t version = connection_.DataVersion();
    lastDataVersion_.store(version);
    return version;
}

} // namespace torvik::server
