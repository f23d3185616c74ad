// What the programs send besides the check: crash reports and feedback.
#include <algorithm>
#include <functional>
#include <limits>
#include <mutex>
#include <string_view>
#include <vector>

#include "server/SqlStorage.h"

namespace torvik::server {
namespace {

// Keeps the newest keep rows of table (a fixed name, never a client's
// text), in the caller's transaction. SQLite numbers a row one past the
// highest and only the oldest are ever dropped, so its ids have no gaps and
// the bound is found in the primary key at once; walking back keep rows
// would read each kept row's page (some 30 ms an insert at 10,000 reports
// of 20 KB).
// A PostgreSQL sequence skips the numbers of failed writes: there the walk
// goes through the primary key's index alone.
void KeepNewest(SqlConnection& connection, std::string_view table, size_t keep) {
    const std::string name(table);
    SqlStatement drop(connection, connection.Dialect() == SqlDialect::Sqlite
                                      ? "DELETE FROM " + name +
                                            " WHERE id <= (SELECT MAX(id) FROM " + name + ") - ?1"
                                      : "DELETE FROM " + name + " WHERE id <= (SELECT id FROM " +
                                            name + " ORDER BY id DESC LIMIT 1 OFFSET ?1)");
    // A bound past what a number of the database holds keeps everything.
    drop.BindInt64(1, static_cast<int64_t>(std::clamp<size_t>(
                          keep, 1, static_cast<size_t>(std::numeric_limits<int64_t>::max()))));
    drop.Run();
}

// Reads the rows of select (ids above ?1, by id, at most ?2) page by page,
// the lock held only while a page is read, and hands each to each.
template <typename Row, typename Read>
void ForEachPaged(std::mutex& mutex, const SqlConnection& connection, std::string_view select,
                  int64_t page, const Read& read, const std::function<void(const Row&)>& each) {
    int64_t after = 0;
    std::vector<Row> rows;
    do {
        rows.clear();
        {
            const std::lock_guard lock(mutex);
            SqlStatement statement(connection, select);
            statement.BindInt64(1, after);
            statement.BindInt64(2, page);
            while (statement.Step()) {
                rows.push_back(read(statement));
            }
        }
        for (const Row& row : rows) {
            each(row);
        }
        if (!rows.empty()) {
            after = rows.back().id;
        }
    } while (static_cast<int64_t>(rows.size()) == page);
}

} // namespace

void SqlStorage::SaveCrashReport(const CrashReport& report, size_t keep) {
    const std::lock_guard lock(mutex_);
    SqlTransaction transaction(connection_);
    SqlStatement insert(connection_, R"sql(
INSERT INTO crash_reports (received_at, application, build, exception, report, windows_version,
                           details, additional_data)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))sql");
    insert.BindText(1, report.receivedAt);
    insert.BindText(2, report.application);
    insert.BindText(3, report.build);
    insert.BindText(4, report.exception);
    insert.BindText(5, report.report);
    insert.BindText(6, report.windowsVersion);
    insert.BindText(7, report.details);
    insert.BindText(8, report.additionalData);
    insert.Run();
    KeepNewest(connection_, "crash_reports", keep);
    transaction.Commit();
}

void SqlStorage::ForEachCrashReport(const std::function<void(const CrashReport&)>& each) const {
    ForEachPaged<CrashReport>(
        mutex_, connection_, R"sql(
SELECT id, received_at, application, build, exception, report, windows_version, details,
       additional_data
FROM crash_reports WHERE id > ?1 ORDER BY id LIMIT ?2)sql",
        paging_.received,
        [](const SqlStatement& select) {
            return CrashReport{.id = select.ColumnInt64(0),
                               .receivedAt = select.ColumnText(1),
                               .application = select.ColumnText(2),
                               .build = select.ColumnText(3),
                               .exception = select.ColumnText(4),
                               .report = select.ColumnText(5),
                               .windowsVersion = select.ColumnText(6),
                               .details = select.ColumnText(7),
                               .additionalData = select.ColumnText(8)};
        },
        each);
}

void SqlStorage::SaveFeedback(const Feedback& feedback, size_t keep) {
    const std::lock_guard lock(mutex_);
    SqlTransaction transaction(connection_);
    SqlStatement insert(connection_, R"sql(
INSERT INTO feedback (received_at, name, username, email, comments, version, program_id)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))sql");
    insert.BindText(1, feedback.receivedAt);
    insert.BindText(2, feedback.name);
    insert.BindText(3, feedback.username);
    insert.BindText(4, feedback.email);
    insert.BindText(5, feedback.comments);
    insert.BindText(6, feedback.version);
    insert.BindText(7, feedback.programId);
    insert.Run();
    KeepNewest(connection_, "feedback", keep);
    transaction.Commit();
}

void SqlStorage::ForEachFeedback(const std::function<void(const Feedback&)>& each) const {
    ForEachPaged<Feedback>(
        mutex_, connection_, R"sql(
SELECT id, received_at, name, username, email, comments, version, program_id
FROM feedback WHERE id > ?1 ORDER BY id LIMIT ?2)sql",
        paging_.received,
        [](const SqlStatement& select) {
            return Feedback{.id = select.ColumnInt64(0),
                            .receivedAt = select.ColumnText(1),
                            .name = select.ColumnText(2),
                            .username = select.ColumnText(3),
                            .email = select.ColumnText(4),
                            .comments = select.ColumnText(5),
                            .version = select.ColumnText(6),
                            .programId = select.ColumnText(7)};
        },
        each);
}

} // namespace torvik::server
