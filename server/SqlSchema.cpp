// The tables of SqlStorage, version after version.
#include "server/SqlSchema.h"

#include <iterator>
#include <regex>
#include <string>
#include <utility>

#include "server/Storage.h"

namespace torvik::server {
namespace {

// The schema steps in order, in SQLite's dialect: step i takes a database
// from version i to i + 1 (MigrateSchema records the version). A released
// step never changes; a new layout is a new step at the end. PostgreSQL runs
// the same steps, translated by InDialect.
constexpr std::string_view kSchemaSteps[] = {
    R"sql(
CREATE TABLE programs (
    name_key       TEXT NOT NULL CHECK (name_key <> ''),
    exe_key        TEXT NOT NULL CHECK (exe_key <> ''),
    program_name   TEXT NOT NULL,
    exe_filename   TEXT NOT NULL,
    latest_version TEXT NOT NULL CHECK (latest_version <> ''),
    product_url    TEXT NOT NULL,
    download_url   TEXT NOT NULL,
    comments       TEXT NOT NULL,
    has_icon       INTEGER NOT NULL CHECK (has_icon IN (0, 1)),
    PRIMARY KEY (name_key, exe_key)
) WITHOUT ROWID;
CREATE TABLE reports (
    installation TEXT NOT NULL,
    name_key     TEXT NOT NULL,
    exe_key      TEXT NOT NULL,
    program_name TEXT NOT NULL,
    exe_filename TEXT NOT NULL,
    version_x    TEXT NOT NULL,
    exe_path     TEXT NOT NULL,
    exe_date     TEXT NOT NULL,
    exe_size     INTEGER NOT NULL,
    PRIMARY KEY (installation, name_key, exe_key)
) WITHOUT ROWID;
CREATE TABLE details (
    exe_key      TEXT NOT NULL,
    version_x    TEXT NOT NULL,
    exe_filename TEXT NOT NULL,
    details      TEXT NOT NULL,
    PRIMARY KEY (exe_key, version_x)
) WITHOUT ROWID;
CREATE TABLE submissions (
    installation TEXT NOT NULL,
    name_key     TEXT NOT NULL,
    exe_key      TEXT NOT NULL,
    version_x    TEXT NOT NULL,
    program_name TEXT NOT NULL,
    exe_filename TEXT NOT NULL,
    PRIMARY KEY (installation, name_key, exe_key, version_x)
) WITHOUT ROWID;
CREATE TABLE accounts (
    name_key      TEXT NOT NULL PRIMARY KEY,
    name          TEXT NOT NULL CHECK (name <> ''),
    password_hash TEXT NOT NULL DEFAULT '',
    moderator     INTEGER NOT NULL CHECK (moderator IN (0, 1))
) WITHOUT ROWID;
)sql",
    // Reports name their installation and program by number: the texts
    // repeated on every row made the rows, and so each check's writes,
    // twice as large. A report keeps its own spelling of the names only
    // where it differs from the program's (NULL otherwise).
    R"sql(
CREATE TABLE installations (
    id           INTEGER PRIMARY KEY,
    installation TEXT NOT NULL UNIQUE
);
CREATE TABLE report_programs (
    id           INTEGER PRIMARY KEY,
    name_key     TEXT NOT NULL,
    exe_key      TEXT NOT NULL,
    program_name TEXT NOT NULL,
    exe_filename TEXT NOT NULL,
    UNIQUE (name_key, exe_key)
);
INSERT INTO installations (installation)
SELECT DISTINCT installation FROM reports ORDER BY installation;
INSERT INTO report_programs (name_key, exe_key, program_name, exe_filename)
SELECT name_key, exe_key, min(program_name), min(exe_filename) FROM reports
GROUP BY name_key, exe_key ORDER BY name_key, exe_key;
CREATE TABLE reports_by_id (
    installation_id INTEGER NOT NULL,
    program_id      INTEGER NOT NULL,
    version_x       TEXT NOT NULL,
    exe_path        TEXT NOT NULL,
    exe_date        TEXT NOT NULL,
    exe_size        INTEGER NOT NULL,
    program_name    TEXT,
    exe_filename    TEXT,
    PRIMARY KEY (installation_id, program_id)
) WITHOUT ROWID;
INSERT INTO reports_by_id
SELECT i.id, p.id, r.version_x, r.exe_path, r.exe_date, r.exe_size,
       nullif(r.program_name, p.program_name), nullif(r.exe_filename, p.exe_filename)
FROM reports r
JOIN installations i ON i.installation = r.installation
JOIN report_programs p ON p.name_key = r.name_key AND p.exe_key = r.exe_key;
DROP TABLE reports;
ALTER TABLE reports_by_id RENAME TO reports;
)sql",
    // Icons that clients uploaded, once per program: kept apart from the
    // catalogue, so that an import does not lose them.
    R"sql(
CREATE TABLE icons (
    name_key     TEXT NOT NULL,
    exe_key      TEXT NOT NULL,
    program_name TEXT NOT NULL,
    exe_filename TEXT NOT NULL,
    png          BLOB NOT NULL,
    PRIMARY KEY (name_key, exe_key)
) WITHOUT ROWID;
)sql",
    // What users contribute beside their checks: notes and proposed URLs,
    // and what moderators decide on them. A rejected version submission
    // stays, so that the next check of its installation does not submit it
    // again; accounts learn the installation they moderate from.
    R"sql(
CREATE TABLE notes (
    id           INTEGER PRIMARY KEY,
    name_key     TEXT NOT NULL,
    exe_key      TEXT NOT NULL,
    program_name TEXT NOT NULL,
    exe_filename TEXT NOT NULL,
    installation TEXT NOT NULL,
    alias        TEXT NOT NULL,
    comment      TEXT NOT NULL CHECK (comment <> ''),
    tags         TEXT NOT NULL,
    posted_at    TEXT NOT NULL
);
CREATE INDEX notes_by_program ON notes (name_key, exe_key, id);
CREATE TABLE url_submissions (
    id           INTEGER PRIMARY KEY,
    name_key     TEXT NOT NULL,
    exe_key      TEXT NOT NULL,
    program_name TEXT NOT NULL,
    exe_filename TEXT NOT NULL,
    installation TEXT NOT NULL,
    product_url  TEXT NOT NULL,
    download_url TEXT NOT NULL,
    submitted_at TEXT NOT NULL,
    state        TEXT NOT NULL DEFAULT 'pending'
                 CHECK (state IN ('pending', 'approved', 'superseded', 'rejected')),
    CHECK (product_url <> '' OR download_url <> '')
);
CREATE INDEX url_submissions_by_program ON url_submissions (name_key, exe_key, state, id);
CREATE INDEX report_programs_by_exe ON report_programs (exe_key);
ALTER TABLE submissions ADD COLUMN rejected INTEGER NOT NULL DEFAULT 0
    CHECK (rejected IN (0, 1));
ALTER TABLE accounts ADD COLUMN installation TEXT;
CREATE UNIQUE INDEX accounts_by_installation ON accounts (installation)
    WHERE installation IS NOT NULL;
)sql",
    // An account may be used from several installations (a reinstall, a
    // second computer): the links move to a table of their own, one account
    // per installation, and the newest link of an account is the one with
    // the highest id.
    R"sql(
CREATE TABLE account_links (
    id           INTEGER PRIMARY KEY,
    installation TEXT NOT NULL UNIQUE CHECK (installation <> ''),
    name_key     TEXT NOT NULL
);
CREATE INDEX account_links_by_account ON account_links (name_key);
INSERT INTO account_links (installation, name_key)
SELECT installation, name_key FROM accounts WHERE installation IS NOT NULL ORDER BY name_key;
DROP INDEX accounts_by_installation;
ALTER TABLE accounts DROP COLUMN installation;
)sql",
    // The community lists: catalogue programs get a number (the download
    // site's entries are linked to it) and the dates of their entry and of
    // their latest version's last change, submissions the date they were
    // made. Rows from before carry the time of this step. The download
    // site's list and the links of its entries to catalogue programs, one
    // to one.
    R"sql(
CREATE TABLE programs_numbered (
    id             INTEGER PRIMARY KEY,
    name_key       TEXT NOT NULL CHECK (name_key <> ''),
    exe_key        TEXT NOT NULL CHECK (exe_key <> ''),
    program_name   TEXT NOT NULL,
    exe_filename   TEXT NOT NULL,
    latest_version TEXT NOT NULL CHECK (latest_version <> ''),
    product_url    TEXT NOT NULL,
    download_url   TEXT NOT NULL,
    comments       TEXT NOT NULL,
    has_icon       INTEGER NOT NULL CHECK (has_icon IN (0, 1)),
    added_at       TEXT NOT NULL,
    updated_at     TEXT NOT NULL,
    UNIQUE (name_key, exe_key)
);
INSERT INTO programs_numbered (name_key, exe_key, program_name, exe_filename, latest_version,
                               product_url, download_url, comments, has_icon, added_at, updated_at)
SELECT name_key, exe_key, program_name, exe_filename, latest_version, product_url, download_url,
       comments, has_icon, strftime('%Y-%m-%d %H:%M:%S', 'now'),
       strftime('%Y-%m-%d %H:%M:%S', 'now')
FROM programs ORDER BY name_key, exe_key;
DROP TABLE programs;
ALTER TABLE programs_numbered RENAME TO programs;
ALTER TABLE submissions ADD COLUMN submitted_at TEXT NOT NULL DEFAULT '';
UPDATE submissions SET submitted_at = strftime('%Y-%m-%d %H:%M:%S', 'now');
CREATE TABLE site_entries (
    id               TEXT NOT NULL PRIMARY KEY CHECK (id <> ''),
    name_key         TEXT NOT NULL,
    program_name     TEXT NOT NULL CHECK (program_name <> ''),
    program_url      TEXT NOT NULL,
    version          TEXT NOT NULL,
    name_and_version TEXT NOT NULL,
    input_date       TEXT NOT NULL,
    updated_date     TEXT NOT NULL
) WITHOUT ROWID;
CREATE INDEX site_entries_by_name ON site_entries (name_key);
CREATE TABLE site_links (
    name_key TEXT NOT NULL,
    exe_key  TEXT NOT NULL,
    site_id  TEXT NOT NULL UNIQUE,
    PRIMARY KEY (name_key, exe_key)
) WITHOUT ROWID;
)sql",
    // What the programs send besides the check: crash reports and feedback,
    // each kept as received.
    R"sql(
CREATE TABLE crash_reports (
    id              INTEGER PRIMARY KEY,
    received_at     TEXT NOT NULL,
    application     TEXT NOT NULL,
    build           TEXT NOT NULL,
    exception       TEXT NOT NULL,
    report          TEXT NOT NULL,
    windows_version TEXT NOT NULL,
    details         TEXT NOT NULL,
    additional_data TEXT NOT NULL
);
CREATE TABLE feedback (
    id          INTEGER PRIMARY KEY,
    received_at TEXT NOT NULL,
    name        TEXT NOT NULL,
    username    TEXT NOT NULL,
    email       TEXT NOT NULL,
    comments    TEXT NOT NULL,
    version     TEXT NOT NULL,
    program_id  TEXT NOT NULL
);
)sql",
    // The builds of the program offered for the self-upgrade, as
    // `torvik-service publish` registers them; the row with the highest id
    // (published last) is the one offered. The bytes are kept in the
    // database so that every service instance can serve them.
    R"sql(
CREATE TABLE builds (
    id           INTEGER PRIMARY KEY,
    file_name    TEXT NOT NULL UNIQUE CHECK (file_name <> ''),
    version      TEXT NOT NULL CHECK (version <> ''),
    size         INTEGER NOT NULL,
    sha256       TEXT NOT NULL,
    notes        TEXT NOT NULL,
    published_at TEXT NOT NULL,
    content      BLOB NOT NULL
);
)sql",
    // Several service instances on one database each keep a view of the
    // reports in memory and must learn what the others wrote without reading
    // everything again. Every connection that writes has a row in writers
    // and numbers its writes there, in its own order of commits; an
    // installation carries the writer and number of the last write that
    // changed its reports or submissions, a writer the number of its last
    // write to the catalogue. Installations from before have writer 0: a
    // view has them from its first loading.
    R"sql(
CREATE TABLE writers (
    id                INTEGER PRIMARY KEY,
    written           INTEGER NOT NULL DEFAULT 0,
    catalogue_written INTEGER NOT NULL DEFAULT 0
);
ALTER TABLE installations ADD COLUMN writer INTEGER NOT NULL DEFAULT 0;
ALTER TABLE installations ADD COLUMN written INTEGER NOT NULL DEFAULT 0;
CREATE INDEX installations_written ON installations (writer, written);
)sql",
    // The publisher's signature of each build (DER, as `openssl dgst -sign`
    // writes it), made offline; the program runs no build without one its
    // compiled-in key verifies. Builds published before have none.
    R"sql(
ALTER TABLE builds ADD COLUMN signature BLOB;
)sql",
    // The moderation log: every approval and rejection with the moderator's
    // account name, the program, the submission decided on and the values
    // it gave the catalogue, in the order of the decisions.
    R"sql(
CREATE TABLE moderation_log (
    id             INTEGER PRIMARY KEY,
    decided_at     TEXT NOT NULL,
    moderator      TEXT NOT NULL,
    program_name   TEXT NOT NULL,
    exe_filename   TEXT NOT NULL,
    action         TEXT NOT NULL,
    submission     TEXT NOT NULL,
    decided_values TEXT NOT NULL
);
)sql",
};

constexpr int kSchemaVersion = static_cast<int>(std::size(kSchemaSteps));

// Where the dialects' schema texts differ, PostgreSQL's spelling of
// SQLite's. SQLite compares texts byte by byte: PostgreSQL's columns get the
// "C" collation, so that keys sort and compare the same on both.
std::string InDialect(std::string_view step, SqlDialect dialect) {
    std::string text(step);
    if (dialect == SqlDialect::Sqlite) {
        return text;
    }
    static const std::pair<std::regex, std::string> kRewrites[] = {
        {std::regex(R"(\bINTEGER PRIMARY KEY\b)"),
         "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
        {std::regex(R"(\bINTEGER\b)"), "BIGINT"},
        {std::regex(R"(\bBLOB\b)"), "BYTEA"},
        {std::regex(R"(\bTEXT\b)"), "TEXT COLLATE \"C\""},
        {std::regex(R"(\) WITHOUT ROWID;)"), ");"},
        {std::regex(R"(strftime\('%Y-%m-%d %H:%M:%S', 'now'\))"),
         "to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')"},
    };
    for (const auto& [pattern, replacement] : kRewrites) {
        text = std::regex_replace(text, pattern, replacement);
    }
    return text;
}

} // namespace

// One step per transaction, so that a failed step leaves the last good
// version. An up-to-date database is only read, so opening it does not wait
// for another connection's write. A step re-reads the version under the
// schema lock: of two processes opening a new database, only one creates
// the tables.
void MigrateSchema(SqlConnection& connection, int64_t target) {
    for (;;) {
        const int64_t version = connection.SchemaVersion();
        if (version > kSchemaVersion) {
            throw StorageError("the database has schema version " + std::to_string(version) +
                               ", newer than version " + std::to_string(kSchemaVersion) +
                               " that this torvik-service knows; use a newer torvik-service");
        }
        if (version >= target) {
            return;
        }
        SqlTransaction transaction(connection);
        if (connection.LockedSchemaVersion() != version) {
            continue; // another connection took the step meanwhile
        }
        connection.Execute(InDialect(kSchemaSteps[version], connection.Dialect()));
        connection.SetSchemaVersion(version + 1);
        transaction.Commit();
    }
}

std::unique_ptr<SqlConnection> MigrateSchema(std::unique_ptr<SqlConnection> connection) {
    MigrateSchema(*connection, kSchemaVersion);
    return connection;
}

int SchemaVersionOfCode() {
    return kSchemaVersion;
}

} // namespace torvik::server
