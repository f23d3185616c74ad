// The program's own builds, offered for the self-upgrade.
#include "server/SqlStorage.h"
#include "server/UtcTime.h"

namespace torvik::server {

// A build with the same file name is deleted first, so a republished file gets a new id and
// becomes the newest for LatestBuild. The publication time comes from clock_ when this runs, not
// from build.
void SqlStorage::PublishBuild(const PublishedBuild& build, const std::string& bytes) {
    const std::lock_guard lock(mutex_);
    SqlTransaction transaction(connection_);
    SqlStatement remove(connection_, "DELETE FROM builds WHERE file_name = ?1");
    remove.BindText(1, build.fileName);
    remove.Run();
    SqlStatement insert(connection_, R"sql(
INSERT INTO builds (file_name, version, size, sha256, notes, published_at, content, signature)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))sql");
    insert.BindText(1, build.fileName);
    insert.BindText(2, build.version);
    insert.BindInt64(3, build.size);
    insert.BindText(4, build.sha256);
    insert.BindText(5, build.notes);
    insert.BindText(6, UtcText(clock_()));
    insert.BindBlob(7, bytes);
    if (build.signature.empty()) {
        // An empty signature is stored as NULL; ColumnBlob reads NULL as "", so LatestBuild gives
        // it back empty.
        insert.BindNull(8);
    } else {
        insert.BindBlob(8, build.signature);
    }
    insert.Run();
    transaction.Commit();
}

// The newest build is the one with the highest id, that is, the one published or republished last.
std::optional<PublishedBuild> SqlStorage::LatestBuild() const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, R"sql(
SELECT version, file_name, size, sha256, notes, published_at, signature
FROM builds ORDER BY id DESC LIMIT 1)sql");
    if (!select.Step()) {
        return std::nullopt;
    }
    return PublishedBuild{.version = select.ColumnText(0),
                          .fileName = select.ColumnText(1),
                          .size = select.ColumnInt64(2),
                          .sha256 = select.ColumnText(3),
                          .notes = select.ColumnText(4),
                          .signature = select.ColumnBlob(6),
                          .publishedAt = select.ColumnText(5)};
}

// Loads any stored build by file name, not only the newest one, and gives nothing for an unknown
// name.
std::optional<std::string> SqlStorage::LoadBuildFile(const std::string& fileName) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, "SELECT content FROM builds WHERE file_name = ?1");
    select.BindText(1, fileName);
    if (!select.Step()) {
        return std::nullopt;
    }
    return select.ColumnBlob(0);
}

} // namespace torvik::server
