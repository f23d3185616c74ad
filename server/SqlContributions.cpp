// SqlStorage: what users contribute beside their checks (notes, proposed
// URLs) and the moderators' decisions on it.
#include "server/ModerationLog.h"
#include "server/ProgramLines.h"
#include "server/SqlStorage.h"

namespace torvik::server {
namespace {

// Binds a program's keys to ?1 and ?2.
void BindProgramKeys(SqlStatement& statement, const std::string& programName,
                     const std::string& exeFilename) {
    // Every query below matches programs by these two keys, never by the names as given.
    statement.BindText(1, KeyOf(programName));
    statement.BindText(2, KeyOf(exeFilename));
}

// The column order must match the SELECT lists of LoadNotes and LatestNotes.
Note NoteOf(const SqlStatement& row) {
    return {.programName = row.ColumnText(0),
            .exeFilename = row.ColumnText(1),
            .installation = row.ColumnText(2),
            .alias = row.ColumnText(3),
            .comment = row.ColumnText(4),
            .tags = row.ColumnText(5),
            .postedAt = row.ColumnText(6)};
}

// The column order must match the SELECT lists of NewestUrls and LatestUrls; LatestUrls reads its
// extra state column (7) separately.
UrlSubmission UrlSubmissionOf(const SqlStatement& row) {
    return {.id = row.ColumnInt64(0),
            .programName = row.ColumnText(1),
            .exeFilename = row.ColumnText(2),
            .installation = row.ColumnText(3),
            .productUrl = row.ColumnText(4),
            .downloadUrl = row.ColumnText(5),
            .submittedAt = row.ColumnText(6)};
}

} // namespace

// Stores a note, a URL proposal or both in one transaction, so that neither is kept without the
// other. Each row holds the program's keys for lookups and its names as given for display.
void SqlStorage::SaveContribution(const std::optional<Note>& note,
                                  const std::optional<UrlSubmission>& urls) {
    const std::lock_guard lock(mutex_);
    SqlTransaction transaction(connection_);
    if (note) {
        SqlStatement insert(connection_, R"sql(
INSERT INTO notes (name_key, exe_key, program_name, exe_filename, installation, alias, comment,
                   tags, posted_at)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))sql");
        BindProgramKeys(insert, note->programName, note->exeFilename);
        insert.BindText(3, note->programName);
        insert.BindText(4, note->exeFilename);
        insert.BindText(5, note->installation);
        insert.BindText(6, note->alias);
        insert.BindText(7, note->comment);
        insert.BindText(8, note->tags);
        insert.BindText(9, note->postedAt);
        insert.Run();
    }
    if (urls) {
        SqlStatement insert(connection_, R"sql(
INSERT INTO url_submissions (name_key, exe_key, program_name, exe_filename, installation,
                             product_url, download_url, submitted_at)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))sql");
        BindProgramKeys(insert, urls->programName, urls->exeFilename);
        insert.BindText(3, urls->programName);
        insert.BindText(4, urls->exeFilename);
        insert.BindText(5, urls->installation);
        insert.BindText(6, urls->productUrl);
        insert.BindText(7, urls->downloadUrl);
        insert.BindText(8, urls->submittedAt);
        insert.Run();
    }
    transaction.Commit();
}

// Gives the program's notes, newest first by id, at most limit of them; SqlLimit keeps a huge
// limit within the range of int64_t.
std::vector<Note> SqlStorage::LoadNotes(const std::string& programName,
                                        const std::string& exeFilename, size_t limit) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, R"sql(
SELECT program_name, exe_filename, installation, alias, comment, tags, posted_at FROM notes
WHERE name_key = ?1 AND exe_key = ?2 ORDER BY id DESC LIMIT ?3)sql");
    BindProgramKeys(select, programName, exeFilename);
    select.BindInt64(3, SqlLimit(limit));
    std::vector<Note> notes;
    while (select.Step()) {
        notes.push_back(NoteOf(select));
    }
    return notes;
}

// An empty filter lists notes of every program; any other filter is looked for as given inside the
// stored keys, so only text in the keys' form matches.
std::vector<Note> SqlStorage::LatestNotes(const std::string& filter, size_t limit) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, R"sql(
SELECT program_name, exe_filename, installation, alias, comment, tags, posted_at FROM notes
WHERE ?1 = '' OR instr(name_key, ?1) > 0 OR instr(exe_key, ?1) > 0
ORDER BY id DESC LIMIT ?2)sql");
    select.BindText(1, filter);
    select.BindInt64(2, SqlLimit(limit));
    std::vector<Note> notes;
    while (select.Step()) {
        notes.push_back(NoteOf(select));
    }
    return notes;
}

// Gives the names reported for one executable, ordered by their keys.
std::vector<std::string> SqlStorage::ReportedNames(const std::string& exeFilename,
                                                   size_t limit) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, R"sql(
SELECT program_name FROM report_programs WHERE exe_key = ?1 ORDER BY name_key LIMIT ?2)sql");
    select.BindText(1, KeyOf(exeFilename));
    select.BindInt64(2, SqlLimit(limit));
    std::vector<std::string> names;
    while (select.Step()) {
        names.push_back(select.ColumnText(0));
    }
    return names;
}

// Gives the pending submission with the highest padded version above aboveVersionX. Equal versions
// are ordered by installation, so the same row wins on every call.
std::optional<Submission> SqlStorage::HighestSubmission(const std::string& programName,
                                                        const std::string& exeFilename,
                                                        const std::string& aboveVersionX) const {
    const std::lock_guard lock(mutex_);
    // Padded versions order as the versions do.
    SqlStatement select(connection_, R"sql(
SELECT installation, program_name, exe_filename, version_x FROM submissions
WHERE name_key = ?1 AND exe_key = ?2 AND version_x > ?3 AND rejected = 0
ORDER BY version_x DESC, installation LIMIT 1)sql");
    BindProgramKeys(select, programName, exeFilename);
    select.BindText(3, aboveVersionX);
    if (!select.Step()) {
        return std::nullopt;
    }
    return Submission{select.ColumnText(0), select.ColumnText(1), select.ColumnText(2),
                      select.ColumnText(3)};
}

// Gives the newest pending URL proposal of the program, if any.
std::optional<UrlSubmission> SqlStorage::NewestUrls(const std::string& programName,
                                                    const std::string& exeFilename) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, R"sql(
SELECT id, program_name, exe_filename, installation, product_url, download_url, submitted_at
FROM url_submissions WHERE name_key = ?1 AND exe_key = ?2 AND state = 'pending'
ORDER BY id DESC LIMIT 1)sql");
    BindProgramKeys(select, programName, exeFilename);
    if (!select.Step()) {
        return std::nullopt;
    }
    return UrlSubmissionOf(select);
}

// Lists approved proposals beside pending ones and leaves out rejected and superseded ones; the
// filter works as in LatestNotes.
std::vector<UrlSubmission> SqlStorage::LatestUrls(const std::string& filter, size_t limit) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, R"sql(
SELECT id, program_name, exe_filename, installation, product_url, download_url, submitted_at,
       state
FROM url_submissions WHERE state IN ('pending', 'approved')
    AND (?1 = '' OR instr(name_key, ?1) > 0 OR instr(exe_key, ?1) > 0)
ORDER BY id DESC LIMIT ?2)sql");
    select.BindText(1, filter);
    select.BindInt64(2, SqlLimit(limit));
    std::vector<UrlSubmission> urls;
    while (select.Step()) {
        urls.push_back(UrlSubmissionOf(select));
        urls.back().approved = select.ColumnText(7) == "approved";
    }
    return urls;
}

// Counts distinct versions, so many installations reporting the same version count once; with no
// pending rows the count is 0.
size_t SqlStorage::PendingVersionCount(const std::string& programName,
                                       const std::string& exeFilename,
                                       const std::string& aboveVersionX) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, R"sql(
SELECT COUNT(DISTINCT version_x) FROM submissions
WHERE name_key = ?1 AND exe_key = ?2 AND version_x > ?3 AND rejected = 0)sql");
    BindProgramKeys(select, programName, exeFilename);
    select.BindText(3, aboveVersionX);
    return select.Step() ? static_cast<size_t>(select.ColumnInt64(0)) : 0;
}

// Counts pending URL proposals of the program.
size_t SqlStorage::PendingUrlCount(const std::string& programName,
                                   const std::string& exeFilename) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, R"sql(
SELECT COUNT(*) FROM url_submissions WHERE name_key = ?1 AND exe_key = ?2 AND state = 'pending')sql");
    BindProgramKeys(select, programName, exeFilename);
    return select.Step() ? static_cast<size_t>(select.ColumnInt64(0)) : 0;
}

// Takes no lock and opens no transaction itself: each caller holds mutex_ inside its own
// transaction, so the log row is committed or rolled back together with the decision it records.
void SqlStorage::AppendModeration(const ModerationRecord& record) {
    SqlStatement insert(connection_, R"sql(
INSERT INTO moderation_log (decided_at, moderator, program_name, exe_filename, action, submission,
                            decided_values)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))sql");
    insert.BindText(1, record.decidedAt);
    insert.BindText(2, record.moderator);
    insert.BindText(3, record.programName);
    insert.BindText(4, record.exeFilename);
    insert.BindText(5, record.action);
    insert.BindText(6, record.submission);
    insert.BindText(7, record.values);
    insert.Run();
}

// Writes the catalogue entry and logs it only if nothing changed since the moderator was shown the
// program: its latest version must still be previousVersion, and the highest pending version must
// still be versionX. Otherwise it returns false and writes nothing.
bool SqlStorage::ApproveVersion(const CatalogueEntry& entry, const std::string& previousVersion,
                                const std::string& versionX, const ModerationRecord& record) {
    const std::lock_guard lock(mutex_);
    EnsureWriter();
    SqlTransaction transaction(connection_);
    // Decided on what the moderator was shown: another decision or a newer
    // submission since then leaves it undone.
    SqlStatement latest(connection_, R"sql(
SELECT latest_version FROM programs WHERE name_key = ?1 AND exe_key = ?2)sql");
    BindProgramKeys(latest, entry.programName, entry.exeFilename);
    // A program with no row reads as "", so a previousVersion of "" matches a program not yet in
    // the catalogue.
    if ((latest.Step() ? latest.ColumnText(0) : std::string()) != previousVersion) {
        return false;
    }
    // An empty versionX skips the check of pending versions.
    if (!versionX.empty()) {
        SqlStatement highest(connection_, R"sql(
SELECT MAX(version_x) FROM submissions
WHERE name_key = ?1 AND exe_key = ?2 AND rejected = 0)sql");
        BindProgramKeys(highest, entry.programName, entry.exeFilename);
        // With no submissions left, MAX gives NULL, which reads as "" and so fails against any
        // non-empty versionX.
        if (!highest.Step() || highest.ColumnText(0) != versionX) {
            return false;
        }
    }
    UpsertCatalogue({entry});
    AppendModeration(record);
    transaction.Commit();
    return true;
}

// Only the newest pending proposal can be approved: when one arrived after the moderator looked,
// MAX(id) no longer equals urlsId and nothing is written.
bool SqlStorage::ApproveUrls(const CatalogueEntry& entry, int64_t urlsId,
                             const ModerationRecord& record) {
    const std::lock_guard lock(mutex_);
    EnsureWriter();
    SqlTransaction transaction(connection_);
    SqlStatement newest(connection_, R"sql(
SELECT MAX(id) FROM url_submissions WHERE name_key = ?1 AND exe_key = ?2 AND state = 'pending')sql");
    BindProgramKeys(newest, entry.programName, entry.exeFilename);
    if (!newest.Step() || newest.ColumnInt64(0) != urlsId) {
        return false;
    }
    UpsertCatalogue({entry});
    // The approved row becomes 'approved' and every older pending one 'superseded'; since the
    // check above found none newer, no pending proposal is left.
    SqlStatement decide(connection_, R"sql(
UPDATE url_submissions SET state = CASE WHEN id = ?3 THEN 'approved' ELSE 'superseded' END
WHERE name_key = ?1 AND exe_key = ?2 AND state = 'pending' AND id <= ?3)sql");
    BindProgramKeys(decide, entry.programName, entry.exeFilename);
    decide.BindInt64(3, urlsId);
    decide.Run();
    AppendModeration(record);
    transaction.Commit();
    return true;
}

// Rejects every pending version above aboveVersionX and every pending URL proposal of the program,
// logs the counts and gives their sum.
size_t SqlStorage::RejectPending(const std::string& programName, const std::string& exeFilename,
                                 const std::string& aboveVersionX, const ModerationRecord& record) {
    const std::lock_guard lock(mutex_);
    SqlTransaction transaction(connection_);
    SqlStatement versions(connection_, R"sql(
UPDATE submissions SET rejected = 1
WHERE name_key = ?1 AND exe_key = ?2 AND version_x > ?3 AND rejected = 0)sql");
    BindProgramKeys(versions, programName, exeFilename);
    versions.BindText(3, aboveVersionX);
    versions.Run();
    // Read right after each Run, since Changes reports only the last statement. It counts rows,
    // not distinct versions: two submissions and one proposal log RejectedText(2, 1) and return 3.
    const auto rejectedVersions = static_cast<size_t>(connection_.Changes());
    SqlStatement urls(connection_, R"sql(
UPDATE url_submissions SET state = 'rejected'
WHERE name_key = ?1 AND exe_key = ?2 AND state = 'pending')sql");
    BindProgramKeys(urls, programName, exeFilename);
    urls.Run();
    const auto rejectedUrls = static_cast<size_t>(connection_.Changes());
    // A copy, so that the caller's record is left unchanged when values is filled in.
    ModerationRecord logged = record;
    logged.values = RejectedText(rejectedVersions, rejectedUrls);
    AppendModeration(logged);
    transaction.Commit();
    return rejectedVersions + rejectedUrls;
}

// Calls each for every log row, oldest first, while the lock is held and the statement is still
// open.
void SqlStorage::ForEachModeration(const std::function<void(const ModerationRecord&)>& each) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, R"sql(
SELECT id, decided_at, moderator, program_name, exe_filename, action, submission, decided_values
FROM moderation_log ORDER BY id)sql");
    while (select.Step()) {
        each({.id = select.ColumnInt64(0),
              .decidedAt = select.ColumnText(1),
              .moderator = select.ColumnText(2),
              .programName = select.ColumnText(3),
              .exeFilename = select.ColumnText(4),
              .action = select.ColumnText(5),
              .submission = select.ColumnText(6),
              .values = select.ColumnText(7)});
    }
}

} // namespace torvik::server
