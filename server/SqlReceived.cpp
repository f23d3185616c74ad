// What the programs send besides the check: crash reports and feedback.
#include "server/SqlStorage.h"

namespace torvik::server {

void SqlStorage::SaveCrashReport(const CrashReport& report) {
    const std::lock_guard lock(mutex_);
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
}

void SqlStorage::ForEachCrashReport(const std::function<void(const CrashReport&)>& each) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, R"sql(
SELECT id, received_at, application, build, exception, report, windows_version, details,
       additional_data
FROM crash_reports ORDER BY id)sql");
    while (select.Step()) {
        each({.id = select.ColumnInt64(0),
              .receivedAt = select.ColumnText(1),
              .application = select.ColumnText(2),
              .build = select.ColumnText(3),
              .exception = select.ColumnText(4),
              .report = select.ColumnText(5),
              .windowsVersion = select.ColumnText(6),
              .details = select.ColumnText(7),
              .additionalData = select.ColumnText(8)});
    }
}

void SqlStorage::SaveFeedback(const Feedback& feedback) {
    const std::lock_guard lock(mutex_);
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
}

void SqlStorage::ForEachFeedback(const std::function<void(const Feedback&)>& each) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, R"sql(
SELECT id, received_at, name, username, email, comments, version, program_id
FROM feedback ORDER BY id)sql");
    while (select.Step()) {
        each({.id = select.ColumnInt64(0),
              .receivedAt = select.ColumnText(1),
              .name = select.ColumnText(2),
              .username = select.ColumnText(3),
              .email = select.ColumnText(4),
              .comments = select.ColumnText(5),
              .version = select.ColumnText(6),
              .programId = select.ColumnText(7)});
    }
}

} // namespace torvik::server
