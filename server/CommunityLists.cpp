/*
 * Builds the rows of the community pages' lists from the storage's queries and the check service's
 * in-memory view. Each program list drops items whose names a reply cannot echo. It then asks
 * CheckService::Programs once for all the kept names to get each program's installation count and
 * current version. A per-list lambda turns each item and its standing into a Ranked row, and
 * Arrange orders the rows and cuts them to kRows. The site list and the catalogue list keep the
 * storage's order and bypass Arrange.
 */
#include "server/CommunityLists.h"

#include <algorithm>
#include <array>
#include <random>

#include "server/ProgramLines.h"
#include "server/ReplyText.h"

namespace torvik::server {
namespace {

// A row on its way into a list, with what orders it.
struct Ranked {
    ListRow row;
    // The installations count, which is the key of ListOrder::Popularity.
    int popularity = 0;
    std::string date; // "yyyy-mm-dd hh:nn:ss": its texts order as the dates do
};

// Orders the rows (stable: the rows' own order breaks ties) and keeps the
// first limit of them.
std::vector<ListRow> Arrange(std::vector<Ranked> ranked, ListOrder order, size_t limit) {
    // The sorts are stable, so equal rows keep the storage's order: popularities 5, 9, 5 become 9,
    // 5, 5, with the two 5s in their first order.
    switch (order) {
    case ListOrder::Popularity:
        std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
            return a.popularity > b.popularity;
        });
        break;
    case ListOrder::InputDate:
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Ranked& a, const Ranked& b) { return a.date > b.date; });
        break;
    case ListOrder::Random: {
        // Seeded afresh from random_device on each call, so each request gets its own order.
        std::mt19937 random{std::random_device{}()};
        std::shuffle(ranked.begin(), ranked.end(), random);
        break;
    }
    }
    std::vector<ListRow> rows;
    // The cut comes after ordering, so Popularity and InputDate keep the top limit rows of all
    // those given, not the first limit the storage returned.
    for (size_t i = 0; i < ranked.size() && rows.size() < limit; ++i) {
        rows.push_back(std::move(ranked[i].row));
    }
    return rows;
}

// Gives empty text when the catalogue's dotted version does not parse.
std::string VersionTextOf(const std::string& dotted) {
    std::array<uint32_t, 4> version{};
    return ParseDottedVersion(dotted, version) ? FormatVersionText(version) : "";
}

// The same for a submission's versionX text, going through its packed form.
std::string VersionTextOfX(const std::string& versionX) {
    PackedVersion packed = 0;
    return ParseVersionX(versionX, packed) ? FormatVersionText(UnpackVersion(packed)) : "";
}

// What a row needs of the in-memory view for its program: the
// installations reporting it, and its current version text (the
// catalogue's, else the highest reported).
struct Standing {
    int installations = 0;
    std::string version;
};

// Callers index the result by position beside their own items, so it must hold one standing per
// name, in the names' order.
std::vector<Standing> Standings(CheckService& checks,
                                const std::vector<CheckService::ProgramName>& names) {
    std::vector<Standing> standings;
    for (const CheckService::ProgramView& view : checks.Programs(names)) {
        Standing standing;
        standing.installations = view.installations;
        // The catalogue's version wins. A program it lacks takes the first of newer, which Program
        // lists highest first, and a program with neither keeps an empty version.
        if (view.entry) {
            standing.version = VersionTextOf(view.entry->latestVersion);
        } else if (!view.newer.empty()) {
            standing.version = FormatVersionText(UnpackVersion(view.newer.front().version));
        }
        standings.push_back(std::move(standing));
    }
    return standings;
}

// A list of a storage's items about programs: items whose names the reply
// cannot carry are left out; make(item, standing) ranks the others.
template <typename Item, typename Make>
std::vector<ListRow> ProgramList(CheckService& checks, const std::vector<Item>& items,
                                 const Make& make, ListOrder order) {
    // These pointers into items hold only for this call. kept and names stay aligned index for
    // index, so standings[i] belongs to kept[i].
    std::vector<const Item*> kept;
    std::vector<CheckService::ProgramName> names;
    for (const Item& item : items) {
        if (EchoableName(item.programName) && EchoableName(item.exeFilename)) {
            kept.push_back(&item);
            names.emplace_back(item.programName, item.exeFilename);
        }
    }
    const std::vector<Standing> standings = Standings(checks, names);
    std::vector<Ranked> ranked;
    for (size_t i = 0; i < kept.size(); ++i) {
        ranked.push_back(make(*kept[i], standings[i]));
    }
    return Arrange(std::move(ranked), order, CommunityLists::kRows);
}

} // namespace

// Rejects a leading "[" (a section header line), the field separator "|", line breaks, and any
// text HoldsErrorMarker finds.
bool EchoableName(const std::string& name) {
    return !name.starts_with('[') && name.find_first_of("|\r\n") == std::string::npos &&
           !HoldsErrorMarker(name);
}

CommunityLists::CommunityLists(Storage& storage, CheckService& checks)
    : storage_(storage), checks_(checks) {}

std::vector<ListRow> CommunityLists::SearchPrograms(const std::string& filter, ListOrder order) {
    return ProgramList(
        checks_, storage_.ListCatalogue(KeyOf(filter)),
        [](const ListedProgram& p, const Standing& s) {
            // The trailing 2 marks the first two fields as the names; the installations count and
            // the catalogue's update date are the sort keys.
            return Ranked{{{p.programName, p.exeFilename, VersionTextOf(p.latestVersion),
                            p.updatedAt, std::to_string(s.installations), p.productUrl},
                           2},
                          s.installations,
                          p.updatedAt};
        },
        order);
}

std::vector<ListRow> CommunityLists::LatestComments(const std::string& filter, ListOrder order) {
    return ProgramList(
        checks_, storage_.LatestNotes(KeyOf(filter), kRows),
        [](const Note& n, const Standing& s) {
            // A note carries no version of its own, so the row shows the program's standing
            // version.
            return Ranked{{{n.programName, n.exeFilename, s.version, n.comment, n.postedAt,
                            std::to_string(s.installations)},
                           2},
                          s.installations,
                          n.postedAt};
        },
        order);
}

std::vector<ListRow> CommunityLists::LatestUpdates(const std::string& filter, ListOrder order) {
    return ProgramList(
        checks_, storage_.LatestVersions(KeyOf(filter), kRows),
        [](const SubmittedVersion& v, const Standing& s) {
            // Shows the submitted version itself, not the program's current one, and orders by its
            // first submission date.
            return Ranked{{{v.programName, v.exeFilename, VersionTextOfX(v.versionX), v.productUrl,
                            v.firstSubmittedAt, std::to_string(s.installations)},
                           2},
                          s.installations,
                          v.firstSubmittedAt};
        },
        order);
}

std::vector<ListRow> CommunityLists::LatestUrls(const std::string& filter, ListOrder order) {
    return ProgramList(
        checks_, storage_.LatestUrls(KeyOf(filter), kRows),
        [](const UrlSubmission& u, const Standing& s) {
            // The last field tells the client whether to make the URLs links.
            return Ranked{{{u.programName, u.exeFilename, s.version, u.productUrl, u.downloadUrl,
                            u.submittedAt, std::to_string(s.installations),
                            u.approved ? "approved" : "pending"},
                           2},
                          s.installations,
                          u.submittedAt};
        },
        order);
}

std::vector<ListRow> CommunityLists::ProgramsMissingUrls(const std::string& filter,
                                                         ListOrder order) {
    // The storage gives them the most recently first reported first, the
    // order of their input dates: they need no date to keep it.
    return ProgramList(
        checks_, storage_.ProgramsMissingUrls(KeyOf(filter), kRows),
        [](const ReportedProgram& p, const Standing& s) {
            // The status is chosen in order of precedence. A program outside the catalogue is
            // reported as such whatever its URLs; otherwise both URLs missing, then no product
            // URL, and else no download URL.
            const char* status = !p.inCatalogue                                  ? kNotInCatalogue
                                 : p.productUrl.empty() && p.downloadUrl.empty() ? kNoUrls
                                 : p.productUrl.empty()                          ? kNoProductUrl
                                                                                 : kNoDownloadUrl;
            // The empty date makes every row tie under InputDate, so the stable sort keeps the
            // storage's order.
            return Ranked{
                {{p.programName, p.exeFilename, s.version, status, std::to_string(s.installations)},
                 2},
                s.installations,
                ""};
        },
        order);
}

std::vector<ListRow> CommunityLists::SiteList(const std::string& filter, bool all) {
    std::vector<ListRow> rows;
    // These rows declare no name fields (the 0), so they are not screened with EchoableName.
    for (SiteEntry& e : storage_.ListSiteEntries(KeyOf(filter), all, kRows)) {
        rows.push_back(
            {{std::move(e.id), std::move(e.programName), std::move(e.programUrl),
              std::move(e.nameAndVersion), std::move(e.inputDate), std::move(e.updatedDate)},
             0});
    }
    return rows;
}

std::vector<ListRow> CommunityLists::CatalogueList(const std::string& filter, bool all) {
    // The whole match set is read, linked programs are dropped, and only then is it cut to kRows,
    // so the limit counts rows after filtering.
    std::vector<ListedProgram> programs = storage_.ListCatalogue(KeyOf(filter));
    if (!all) {
        std::erase_if(programs, [](const ListedProgram& p) { return p.linked; });
    }
    if (programs.size() > kRows) {
        programs.resize(kRows);
    }
    std::vector<CheckService::ProgramName> names;
    for (const ListedProgram& p : programs) {
        names.emplace_back(p.programName, p.exeFilename);
    }
    const std::vector<Standing> standings = Standings(checks_, names);
    std::vector<ListRow> rows;
    for (size_t i = 0; i < programs.size(); ++i) {
        const ListedProgram& p = programs[i];
        // Marked as having no name fields, so these rows are not screened with EchoableName
        // either.
        rows.push_back(
            {{std::to_string(p.id), p.programName, p.exeFilename, VersionTextOf(p.latestVersion),
              p.addedAt, p.updatedAt, std::to_string(standings[i].installations)},
             0});
    }
    return rows;
}

} // namespace torvik::server
