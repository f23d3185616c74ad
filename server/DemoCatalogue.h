#pragma once
#include <vector>

#include "server/Storage.h"

namespace torvik::server {

// The small catalogue the service seeds for a demonstration, also the one
// the end-to-end tests and their fixture programs (scanfix_app.exe,
// scanfix_tool.exe) expect. Two programs share each exe, so that a check
// has to tell programs apart by name as well.
std::vector<CatalogueEntry> DemoCatalogue();

// The download site's list of the demonstration: entries for three of the
// demo catalogue's programs and one the catalogue lacks, none linked yet,
// so that the staff's merge lists have rows. Fixed dates: seeding again
// changes nothing.
std::vector<SiteEntry> DemoSiteList();

// What three other installations of the demonstration reported: newer
// versions of Demo App and Demo Tool than the catalogue's, so that the
// demonstration's "Community status" column has something to show. Kept
// apart from the catalogue: the tests count on nobody else having checked.
// Report i and submission i are one installation's check.
struct DemoCommunity {
    std::vector<Report> reports;
    std::vector<Submission> submissions;
};
DemoCommunity DemoCommunityReports();

// Records the demonstration's community: the checks of DemoCommunityReports,
// a few notes those installations posted and a download URL one proposed,
// so that the details of the demo programs show comments and the community
// lists have rows. Seeding again adds nothing.
void SeedDemoCommunity(Storage& storage);

} // namespace torvik::server
