// SqlStorage: the download site's list and the links of its entries to
// catalogue programs.
#include "server/ProgramLines.h"
#include "server/SqlStorage.h"

namespace torvik::server {
namespace {

// The order of these columns is the order SiteEntryOfRow reads them by index, and both queries
// that use them alias site_entries as e.
constexpr std::string_view kSiteColumns =
    "e.id, e.program_name, e.program_url, e.version, e.name_and_version, e.input_date, "
    "e.updated_date";

// Reads every column by position, so reordering kSiteColumns without changing this silently swaps
// fields.
SiteEntry SiteEntryOfRow(const SqlStatement& row) {
    return {.id = row.ColumnText(0),
            .programName = row.ColumnText(1),
            .programUrl = row.ColumnText(2),
            .version = row.ColumnText(3),
            .nameAndVersion = row.ColumnText(4),
            .inputDate = row.ColumnText(5),
            .updatedDate = row.ColumnText(6)};
}

} // namespace

// All rows are written in one transaction, keyed by id. An existing id has every column replaced,
// a new id is inserted, and entries absent from the list stay. Of two entries with the same id,
// the later one wins.
void SqlStorage::ImportSiteEntries(const std::vector<SiteEntry>& entries) {
    const std::lock_guard lock(mutex_);
    SqlTransaction transaction(connection_);
    SqlStatement upsert(connection_, R"sql(
INSERT INTO site_entries (id, name_key, program_name, program_url, version, name_and_version,
                          input_date, updated_date)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)
ON CONFLICT (id) DO UPDATE SET
    name_key = excluded.name_key, program_name = excluded.program_name,
    program_url = excluded.program_url, version = excluded.version,
    name_and_version = excluded.name_and_version, input_date = excluded.input_date,
    updated_date = excluded.updated_date)sql");
    for (const SiteEntry& entry : entries) {
        upsert.BindText(1, entry.id);
        // name_key is derived from programName with KeyOf; ListSiteEntries filters and orders on
        // it.
        upsert.BindText(2, KeyOf(entry.programName));
        upsert.BindText(3, entry.programName);
        upsert.BindText(4, entry.programUrl);
        upsert.BindText(5, entry.version);
        upsert.BindText(6, entry.nameAndVersion);
        upsert.BindText(7, entry.inputDate);
        upsert.BindText(8, entry.updatedDate);
        upsert.Run();
        // The one prepared statement is reused for every entry, so it is reset before the next
        // bindings.
        upsert.Reset();
    }
    transaction.Commit();
}

// An empty filter lists every entry. Otherwise the filter, bound as given, must occur inside
// name_key.
std::vector<SiteEntry> SqlStorage::ListSiteEntries(const std::string& filter, bool includeLinked,
                                                   size_t limit) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, "SELECT " + std::string(kSiteColumns) + R"sql(
FROM site_entries e
WHERE (?1 = '' OR instr(e.name_key, ?1) > 0)
    AND (?2 = 1 OR NOT EXISTS (SELECT 1 FROM site_links l WHERE l.site_id = e.id))
ORDER BY e.name_key, e.id LIMIT ?3)sql");
    select.BindText(1, filter);
    // When this is 0, only entries with no row in site_links are kept.
    select.BindInt64(2, includeLinked ? 1 : 0);
    select.BindInt64(3, SqlLimit(limit));
    std::vector<SiteEntry> entries;
    while (select.Step()) {
        entries.push_back(SiteEntryOfRow(select));
    }
    return entries;
}

// Returns NoSiteEntry or NoProgram before writing anything; the transaction then ends without a
// commit.
SiteLinking SqlStorage::LinkSiteEntry(const std::string& siteId, int64_t programId) {
    const std::lock_guard lock(mutex_);
    SqlTransaction transaction(connection_);
    SqlStatement entry(connection_, "SELECT 1 FROM site_entries WHERE id = ?1");
    entry.BindText(1, siteId);
    if (!entry.Step()) {
        return SiteLinking::NoSiteEntry;
    }
    SqlStatement program(connection_, "SELECT name_key, exe_key FROM programs WHERE id = ?1");
    program.BindInt64(1, programId);
    if (!program.Step()) {
        return SiteLinking::NoProgram;
    }
    // Either side's earlier link goes: the links are one to one.
    SqlStatement unlink(
        connection_,
        "DELETE FROM site_links WHERE (name_key = ?1 AND exe_key = ?2) OR site_id = ?3");
    // The link is stored under the program's keys, not its id, so SiteEntryOf can find it from
    // names alone.
    unlink.BindText(1, program.ColumnText(0));
    unlink.BindText(2, program.ColumnText(1));
    unlink.BindText(3, siteId);
    // For example, with links A–P and B–Q, linking A to Q deletes both rows, leaving only A–Q
    // after the insert.
    unlink.Run();
    SqlStatement link(connection_,
                      "INSERT INTO site_links (name_key, exe_key, site_id) VALUES (?1, ?2, ?3)");
    link.BindText(1, program.ColumnText(0));
    link.BindText(2, program.ColumnText(1));
    link.BindText(3, siteId);
    link.Run();
    transaction.Commit();
    return SiteLinking::Linked;
}

// Both names go through KeyOf, so spellings with the same key find the same link. With no link, or
// a link whose site entry is gone (inner join), the result is nullopt.
std::optional<SiteEntry> SqlStorage::SiteEntryOf(const std::string& programName,
                                                 const std::string& exeFilename) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, "SELECT " + std::string(kSiteColumns) + R"sql(
FROM site_links l JOIN site_entries e ON e.id = l.site_id
WHERE l.name_key = ?1 AND l.exe_key = ?2)sql");
    select.BindText(1, KeyOf(programName));
    select.BindText(2, KeyOf(exeFilename));
    if (!select.Step()) {
        return std::nullopt;
    }
    return SiteEntryOfRow(select);
}

} // namespace torvik::server
