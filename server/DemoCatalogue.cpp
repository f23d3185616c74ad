/*
 * Builds fixed demonstration data: catalogue entries, a download-site list, community reports with
 * their matching version submissions, and a seeding routine that writes those checks, notes and
 * one URL submission to storage. Three entries share scanfix_app.exe and two share
 * scanfix_tool.exe, so a search by file name meets more than one catalogue program. Notes and the
 * URL submission are saved only when storage lacks one with the same installation and time. The
 * checks have no such test before SaveCheck.
 */
#include "server/DemoCatalogue.h"

#include <algorithm>

#include "server/ProgramLines.h"

namespace torvik::server {

std::vector<CatalogueEntry> DemoCatalogue() {
    // Each latestVersion is dotted with four parts, in the form the catalogue writes.
    return {
        {.programName = "Demo App",
         .exeFilename = "scanfix_app.exe",
         .latestVersion = "1.3.0.0",
         .productUrl = "https://example.org/demo-app",
         .downloadUrl = "https://example.org/demo-app/download",
         .comments = "Faster start, new toolbar",
         .hasIcon = false},
        {.programName = "Demo Tool",
         .exeFilename = "scanfix_tool.exe",
         .latestVersion = "10.0.2.100",
         .productUrl = "https://example.org/demo-tool",
         .downloadUrl = "",
         .comments = "Up to date",
         .hasIcon = true},
        {.programName = "Demo Beta",
         .exeFilename = "scanfix_app.exe",
         .latestVersion = "1.0.0.0",
         .productUrl = "https://example.org/demo-beta",
         .downloadUrl = "",
         .comments = "",
         .hasIcon = false},
        {.programName = "Torvik E2E App",
         .exeFilename = "scanfix_app.exe",
         .latestVersion = "1.3.0.0",
         .productUrl = "https://example.org/e2e-app",
         .downloadUrl = "",
         .comments = "For the end-to-end tests",
         .hasIcon = false},
        {.programName = "Torvik E2E Tool",
         .exeFilename = "scanfix_tool.exe",
         .latestVersion = "10.0.2.100",
         .productUrl = "https://example.org/e2e-tool",
         .downloadUrl = "",
         .comments = "",
         .hasIcon = false},
    };
}

std::vector<SiteEntry> DemoSiteList() {
    // The helper derives programUrl from the id and nameAndVersion from the name and version. For
    // example, "demo-tool" gives a URL ending "/site/demo-tool" and the text "Demo Tool 10.1.0".
    const auto entry = [](const char* id, const char* name, const char* version,
                          const char* inputDate, const char* updatedDate) {
        return SiteEntry{.id = id,
                         .programName = name,
                         .programUrl = std::string("https://example.org/site/") + id,
                         .version = version,
                         .nameAndVersion = std::string(name) + " " + version,
                         .inputDate = inputDate,
                         .updatedDate = updatedDate};
    };
    // Photo Archive has no catalogue entry here, so one site entry has no demo program to be
    // linked to.
    return {
        entry("demo-app", "Demo App", "2.0.0", "2026-01-05 10:00:00", "2026-02-01 08:00:00"),
        entry("demo-tool", "Demo Tool", "10.1.0", "2026-01-06 11:00:00", "2026-01-20 09:15:00"),
        entry("demo-beta", "Demo Beta", "1.0.0", "2026-01-07 12:00:00", "2026-01-07 12:00:00"),
        entry("photo-archive", "Photo Archive", "4.2", "2026-01-08 13:00:00",
              "2026-01-30 17:45:00"),
    };
}

DemoCommunity DemoCommunityReports() {
    struct Reported {
        const char* installation;
        const char* programName;
        const char* exeFilename;
        const char* versionX;
    };
    static constexpr Reported kReported[] = {
        {"user_DEMOCOMMUNITY0000001_2026-01-01 00:00:00.000", "Demo App", "scanfix_app.exe",
         "00002.00000.00000.00000"},
        {"user_DEMOCOMMUNITY0000002_2026-01-01 00:00:00.000", "Demo App", "scanfix_app.exe",
         "00002.00000.00000.00000"},
        {"user_DEMOCOMMUNITY0000003_2026-01-01 00:00:00.000", "Demo Tool", "scanfix_tool.exe",
         "00010.00001.00000.00000"},
    };
    DemoCommunity community;
    // reports and submissions grow in step, so index i of one pairs with index i of the other, and
    // SeedDemoCommunity relies on that.
    for (const Reported& r : kReported) {
        community.reports.push_back({.installation = r.installation,
                                     .programName = r.programName,
                                     .exeFilename = r.exeFilename,
                                     .versionX = r.versionX,
                                     .exePath = "Demo\\",
                                     .exeDate = "2026-01-01 00:00:00",
                                     .exeSize = 4096});
        // Newer than the catalogue: each is also that installation's submission.
        community.submissions.push_back(
            {r.installation, r.programName, r.exeFilename, r.versionX, "2026-01-01 00:00:00"});
    }
    return community;
}

void SeedDemoCommunity(Storage& storage) {
    const DemoCommunity others = DemoCommunityReports();
    // One check of each installation, as the service records them.
    for (size_t i = 0; i < others.reports.size(); ++i) {
        // Each report goes with its own submission in a separate SaveCheck call, one per
        // installation.
        storage.SaveCheck({others.reports[i]}, {}, {others.submissions[i]});
    }
    // The notes take their installations from the reports by index, so they match the seeded
    // checks.
    const Note notes[] = {
        {"Demo App", "scanfix_app.exe", others.reports[0].installation, "Maria",
         "Version 2.0.0 is out on the maker's site.\nThe new toolbar takes some getting used to.",
         "new version", "2026-01-02 09:30:00"},
        {"Demo App", "scanfix_app.exe", others.reports[1].installation, "",
         "Runs fine on my laptop.", "", "2026-01-03 18:05:00"},
        {"Demo Tool", "scanfix_tool.exe", others.reports[2].installation, "Tom",
         "The 10.1 beta fixes the slow start.", "beta", "2026-01-04 12:00:00"},
    };
    for (const Note& note : notes) {
        // Up to 100 stored notes are searched for one with the same installation and posting time.
        const auto posted = storage.LoadNotes(note.programName, note.exeFilename, 100);
        const bool there = std::any_of(posted.begin(), posted.end(), [&](const Note& p) {
            return p.installation == note.installation && p.postedAt == note.postedAt;
        });
        if (!there) {
            storage.SaveContribution(note, std::nullopt);
        }
    }
    const UrlSubmission proposed{.programName = "Demo Tool",
                                 .exeFilename = "scanfix_tool.exe",
                                 .installation = others.reports[2].installation,
                                 .productUrl = "",
                                 .downloadUrl = "https://example.org/demo-tool/download",
                                 .submittedAt = "2026-01-04 12:05:00"};
    // URL submissions are listed under the program's KeyOf form, up to 1000 of them, and matched
    // by installation and submission time.
    const auto listed = storage.LatestUrls(KeyOf(proposed.programName), 1000);
    const bool there = std::any_of(listed.begin(), listed.end(), [&](const UrlSubmission& u) {
        return u.installation == proposed.installation && u.submittedAt == proposed.submittedAt;
    });
    // Saving only an absent submission keeps repeated seeding from adding the same proposal again.
    if (!there) {
        storage.SaveContribution(std::nullopt, proposed);
    }
}

} // namespace torvik::server
