/*
 * Helpers for storage tests. Fields turns catalogue entries, reports or submissions into tuples,
 * so EXPECT_EQ can compare whole lists and print any difference. Program and AppReport build an
 * entry or a report with fixed fields.
 */
#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "server/Storage.h"

namespace torvik::server {

// Catalogue entries as tuples: the structs have no ==, tuples compare and
// print.
using EntryFields =
    std::tuple<std::string, std::string, std::string, std::string, std::string, std::string, bool>;

// Tuple order follows EntryFields: name, exe, version, product URL, download URL, comments and the
// icon flag.
inline std::vector<EntryFields> Fields(const std::vector<CatalogueEntry>& entries) {
    std::vector<EntryFields> fields;
    for (const auto& e : entries) {
        fields.emplace_back(e.programName, e.exeFilename, e.latestVersion, e.productUrl,
                            e.downloadUrl, e.comments, e.hasIcon);
    }
    return fields;
}

// A catalogue entry of a name, an executable and a version, nothing else.
inline CatalogueEntry Program(const std::string& name, const std::string& exe,
                              const std::string& version) {
    // Every field not set here keeps the value a default-constructed CatalogueEntry holds.
    CatalogueEntry entry;
    entry.programName = name;
    entry.exeFilename = exe;
    entry.latestVersion = version;
    return entry;
}

// Reports and submissions likewise.
using ReportFields = std::tuple<std::string, std::string, std::string, std::string, std::string,
                                std::string, int64_t>;
inline std::vector<ReportFields> Fields(const std::vector<Report>& reports) {
    std::vector<ReportFields> fields;
    for (const auto& r : reports) {
        fields.emplace_back(r.installation, r.programName, r.exeFilename, r.versionX, r.exePath,
                            r.exeDate, r.exeSize);
    }
    return fields;
}
using SubmissionFields = std::tuple<std::string, std::string, std::string, std::string>;
inline std::vector<SubmissionFields> Fields(const std::vector<Submission>& submissions) {
    std::vector<SubmissionFields> fields;
    for (const auto& s : submissions) {
        // Submissions compare on four fields only; reports also compare the path, date and size.
        fields.emplace_back(s.installation, s.programName, s.exeFilename, s.versionX);
    }
    return fields;
}

// A Demo App report where only the installation and version are chosen. Designated initializers
// must follow the declaration order of Report's fields.
inline Report AppReport(const std::string& installation, const std::string& versionX) {
    return {.installation = installation,
            .programName = "Demo App",
            .exeFilename = "scanfix_app.exe",
            .versionX = versionX,
            .exePath = "c:\\apps\\scanfix_app.exe",
            .exeDate = "2024-05-01 12:00:00",
            .exeSize = 4096};
}

} // namespace torvik::server
