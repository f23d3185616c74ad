// SqlStorage: the community lists over the catalogue, the submissions
// and the programs installations reported.
#include "server/SqlStorage.h"

namespace torvik::server {

// Serves the community lists from the database, each method taking mutex_ for its one query and
// copying every result row into a struct. The filter is matched as a substring of name_key or
// exe_key, and an empty filter matches every row. ListCatalogue returns the whole catalogue.
// LatestVersions returns the versions that installations submitted. ProgramsMissingUrls returns
// reported programs that lack a catalogue entry or one of its URLs. The last two stop at limit
// rows, taken after ordering.
std::vector<ListedProgram> SqlStorage::ListCatalogue(const std::string& filter) const {
    const std::lock_guard lock(mutex_);
    SqlStatement select(connection_, R"sql(
SELECT p.id, p.program_name, p.exe_filename, p.latest_version, p.product_url, p.added_at,
       p.updated_at, l.site_id IS NOT NULL
FROM programs p LEFT JOIN site_links l ON l.name_key = p.name_key AND l.exe_key = p.exe_key
WHERE ?1 = '' OR instr(p.name_key, ?1) > 0 OR instr(p.exe_key, ?1) > 0
ORDER BY p.name_key, p.exe_key)sql");
    // The one bind serves all three uses of ?1 in the statement.
    select.BindText(1, filter);
    std::vector<ListedProgram> programs;
    while (select.Step()) {
        // site_links has one row at most per name_key and exe_key, so the left join never repeats
        // a program, and linked says whether that row exists.
        programs.push_back({.id = select.ColumnInt64(0),
                            .programName = select.ColumnText(1),
                            .exeFilename = select.ColumnText(2),
                            .latestVersion = select.ColumnText(3),
                            .productUrl = select.ColumnText(4),
                            .addedAt = select.ColumnText(5),
                            .updatedAt = select.ColumnText(6),
                            .linked = select.ColumnInt64(7) != 0});
    }
    return programs;
}

std::vector<SubmittedVersion> SqlStorage::LatestVersions(const std::string& filter,
                                                         size_t limit) const {
    const std::lock_guard lock(mutex_);
    // The subquery makes one row per program and version, dated by its earliest submission, with
    // min choosing one spelling among installations. For example, 2.1 submitted by two
    // installations on different days gives a single row with the earlier date. Catalogue names,
    // where present, win over submitted ones.
    SqlStatement select(connection_, R"sql(
SELECT coalesce(p.program_name, s.program_name), coalesce(p.exe_filename, s.exe_filename),
       s.version_x, s.first_at, coalesce(p.product_url, '')
FROM (SELECT name_key, exe_key, version_x, min(program_name) AS program_name,
             min(exe_filename) AS exe_filename, min(submitted_at) AS first_at
      FROM submissions
      WHERE rejected = 0 AND (?1 = '' OR instr(name_key, ?1) > 0 OR instr(exe_key, ?1) > 0)
      GROUP BY name_key, exe_key, version_x) s
LEFT JOIN programs p ON p.name_key = s.name_key AND p.exe_key = s.exe_key
ORDER BY s.first_at DESC, s.name_key, s.exe_key, s.version_x DESC LIMIT ?2)sql");
    select.BindText(1, filter);
    // The limit is applied after the newest-first order, so it keeps the most recent versions.
    select.BindInt64(2, SqlLimit(limit));
    std::vector<SubmittedVersion> versions;
    while (select.Step()) {
        versions.push_back({.programName = select.ColumnText(0),
                            .exeFilename = select.ColumnText(1),
                            .versionX = select.ColumnText(2),
                            .firstSubmittedAt = select.ColumnText(3),
                            .productUrl = select.ColumnText(4)});
    }
    return versions;
}

std::vector<ReportedProgram> SqlStorage::ProgramsMissingUrls(const std::string& filter,
                                                             size_t limit) const {
    const std::lock_guard lock(mutex_);
    // report_programs numbers programs in the order they were first
    // reported.
    SqlStatement select(connection_, R"sql(
SELECT coalesce(p.program_name, r.program_name), coalesce(p.exe_filename, r.exe_filename),
       p.name_key IS NOT NULL, coalesce(p.product_url, ''), coalesce(p.download_url, '')
FROM report_programs r
LEFT JOIN programs p ON p.name_key = r.name_key AND p.exe_key = r.exe_key
WHERE (p.name_key IS NULL OR p.product_url = '' OR p.download_url = '')
    AND (?1 = '' OR instr(r.name_key, ?1) > 0 OR instr(r.exe_key, ?1) > 0)
ORDER BY r.id DESC LIMIT ?2)sql");
    select.BindText(1, filter);
    select.BindInt64(2, SqlLimit(limit));
    std::vector<ReportedProgram> programs;
    while (select.Step()) {
        // Without a catalogue row, inCatalogue is false and both URLs come back empty. With one,
        // the filter keeps the row only if a URL is empty.
        programs.push_back({.programName = select.ColumnText(0),
                            .exeFilename = select.ColumnText(1),
                            .inCatalogue = select.ColumnInt64(2) != 0,
                            .productUrl = select.ColumnText(3),
                            .downloadUrl = select.ColumnText(4)});
    }
    return programs;
}

} // namespace torvik::server
