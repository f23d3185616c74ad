#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "server/CheckService.h"
#include "server/Storage.h"

namespace torvik::server {

// How a community list is ordered: the programs most installations report
// first, the newest first, or at random.
enum class ListOrder { Popularity, InputDate, Random };

// One row of a community list: its fields in the client's order, not yet
// fit for a reply. The first `names` fields are a program's name and file
// name, which the client selects the program by: they are echoed as they
// are, and a row whose names a reply cannot carry is left out.
struct ListRow {
    std::vector<std::string> fields;
    size_t names = 0;
};

// The lists of the community pages, computed over the catalogue, every
// user's notes, submissions and reports, and the download site's list.
// A filter is matched, ASCII letters compared without case, inside the
// program name or the executable file name (the download site's entries:
// the name); an empty one matches everything. Each list holds at most
// kRows rows. Safe to call from several threads. Throws StorageError.
class CommunityLists {
public:
    static constexpr size_t kRows = 200;

    CommunityLists(Storage& storage, CheckService& checks);

    // The catalogue: name | file name | latest version | date of its
    // latest version | popularity | product URL. Ordered over every match.
    std::vector<ListRow> SearchPrograms(const std::string& filter, ListOrder order);
    // The "latest" lists take the kRows newest matching rows and show them
    // in the order asked for.
    // Notes: name | file name | version | comment | date | popularity.
    std::vector<ListRow> LatestComments(const std::string& filter, ListOrder order);
    // Versions submitted (not rejected), once per program and version:
    // name | file name | version | product URL | first submitted | popularity.
    std::vector<ListRow> LatestUpdates(const std::string& filter, ListOrder order);
    // URL submissions pending or approved: name | file name | version |
    // product URL | download URL | date | popularity | "approved" or
    // "pending" (the client makes only approved URLs links).
    std::vector<ListRow> LatestUrls(const std::string& filter, ListOrder order);
    // Reported programs without a product or download URL: name | file
    // name | version | status | popularity.
    std::vector<ListRow> ProgramsMissingUrls(const std::string& filter, ListOrder order);
    // The download site's list in name order: id | name | URL | name and
    // version | input date | updated date; with all false only the entries
    // not yet linked to a catalogue program.
    std::vector<ListRow> SiteList(const std::string& filter, bool all);
    // The catalogue with its numbers in name order: id | name | file name |
    // latest version | added | updated | popularity; with all false only
    // the programs not yet linked to an entry of the download site.
    std::vector<ListRow> CatalogueList(const std::string& filter, bool all);

    // The status texts of ProgramsMissingUrls.
    static constexpr const char* kNotInCatalogue = "not in the catalogue";
    static constexpr const char* kNoUrls = "no product or download URL";
    static constexpr const char* kNoProductUrl = "no product URL";
    static constexpr const char* kNoDownloadUrl = "no download URL";

private:
    Storage& storage_;
    CheckService& checks_;
};

// Whether a reply can echo a name as it is: no error marker, no "|", no
// line break, and no "[" at its start (a line beginning with it reads as a
// section header).
bool EchoableName(const std::string& name);

} // namespace torvik::server
