/*
 * Implements the community service by combining the check service's in-memory view with stored
 * notes, site entries and submissions. Details add pending submissions only for a moderator, and
 * posts are split into an optional note and an optional URL submission that are saved in one call.
 * The search scores catalogue names against the executable's details. Each moderation call first
 * resolves the installation to a moderator account, then works out what is pending from a fresh
 * view, builds a ModerationRecord stamped by the injected clock and passes both to storage. Only
 * when storage succeeds is the check service told that the catalogue changed.
 */
#include "server/CommunityService.h"

#include <algorithm>

#include "server/ModerationLog.h"
#include "server/ProgramLines.h"

namespace torvik::server {
namespace {

// The reported names a search weighs, at most.
constexpr size_t kReportedNamesSearched = 100;

// Trim yields a view, so this makes an owned copy that can be stored in the Note and UrlSubmission
// fields that Contribute builds.
std::string Trimmed(const std::string& text) {
    return std::string(Trim(text));
}

// The value of key in an executable's details: the line after "[key]" (the
// client's form), or the rest of a "key=value" line; letter case of the key
// ignored. Empty when absent.
std::string DetailValue(std::string_view details, std::string_view key) {
    // Both patterns go through KeyOf, as each line does below, so "[ProductName]" and
    // "productname=" match alike.
    const std::string header = "[" + KeyOf(key) + "]", assignment = KeyOf(key) + "=";
    // This is set once the header line is seen, and the next non-blank line is then returned as
    // the value, whatever it holds.
    bool next = false;
    while (!details.empty()) {
        // On the last line find_first_of gives npos, and min clamps it to the size so substr stays
        // in range. A "\r\n" pair leaves a blank line, which is skipped below.
        const size_t end = std::min(details.find_first_of("\r\n"), details.size());
        const std::string_view line = Trim(details.substr(0, end));
        // end + 1 also drops the line break. On the last line min clamps this to the whole
        // remainder, which ends the loop.
        details.remove_prefix(std::min(details.size(), end + 1));
        if (line.empty()) {
            continue;
        }
        if (next) {
            return std::string(line);
        }
        const std::string lower = KeyOf(line);
        if (lower == header) {
            // For example, details "[ProductName]\r\nDemo App" with key "ProductName" set this
            // flag here, and "Demo App" is returned on the next pass.
            next = true;
        } else if (lower.rfind(assignment, 0) == 0) {
            return std::string(Trim(line.substr(assignment.size())));
        }
    }
    // The result is also empty when the header is the last non-blank line.
    return {};
}

// The last folder of a path with or without a trailing backslash.
std::string LastFolder(std::string_view path) {
    // Every trailing separator is stripped, so "C:\Demo\" and "C:\Demo" both give "Demo".
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
        path.remove_suffix(1);
    }
    const size_t slash = path.find_last_of("\\/");
    // With no separator left, the whole path is the folder name, and an empty or all-separator
    // path gives "".
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Whether a reply can carry the name as the client will use it.
bool Carriable(const std::string& name) {
    const std::string_view trimmed = Trim(name);
    // The "[" test looks at the trimmed name so that leading blanks cannot hide it, while the
    // marker test sees the name as given.
    return !trimmed.empty() && trimmed.front() != '[' && !HoldsErrorMarker(name);
}

// A version as a list or the details showed it ("2.0.1 build:0") or as the
// catalogue writes it ("2.0.1.0").
std::optional<PackedVersion> ShownVersion(const std::string& text) {
    std::string dotted(Trim(text));
    if (const size_t build = dotted.find(" build:"); build != std::string::npos) {
        dotted.replace(build, 7, ".");
    }
    std::array<uint32_t, 4> version{};
    // Text the parser refuses gives nullopt, which never equals a candidate's version in
    // ApproveVersion, so an unreadable named version ends as NotTheOneNamed.
    if (!ParseDottedVersion(dotted, version)) {
        return std::nullopt;
    }
    return PackVersion(version);
}

} // namespace

std::string NewerVersionText(const VersionCount& count) {
    // For example, 2 installations give "2 users have " followed by FormatVersionText's text; only
    // exactly 1 picks the singular.
    return std::to_string(count.installations) +
           (count.installations == 1 ? " user has " : " users have ") +
           FormatVersionText(UnpackVersion(count.version));
}

std::string PopularityText(int installations) {
    return std::to_string(installations) + (installations == 1 ? " user" : " users");
}

std::string NoteHeading(const Note& note) {
    // substr(0, 16) keeps a stamp shorter than 16 characters whole instead of throwing.
    std::string heading = note.alias.empty() ? "anonymous" : note.alias;
    // "yyyy-mm-dd hh:nn" of "yyyy-mm-dd hh:nn:ss".
    heading += ", " + note.postedAt.substr(0, 16);
    if (!note.tags.empty()) {
        heading += ", tags: " + note.tags;
    }
    return heading;
}

CommunityService::CommunityService(Storage& storage, CheckService& checks, Clock clock)
    : storage_(storage), checks_(checks), clock_(std::move(clock)) {}

CommunityService::Details CommunityService::ProgramDetails(const std::string& programName,
                                                           const std::string& exeFilename,
                                                           const std::string& installation) {
    // This view is filtered for the asker and feeds newer and installations; the moderator branch
    // below asks again without an installation.
    CheckService::ProgramView view = checks_.Program(programName, exeFilename, installation);
    Details details{.programName = programName,
                    .exeFilename = exeFilename,
                    .entry = std::move(view.entry),
                    .notes = storage_.LoadNotes(programName, exeFilename, kNotesShown),
                    .newer = MostReported(view.newer, checks_.VersionsShown()),
                    .installations = view.installations,
                    .site = storage_.SiteEntryOf(programName, exeFilename)};
    // ModeratorOf refuses an empty installation, so other callers keep both pending fields as
    // nullopt. For a moderator each becomes a string, which is empty when nothing waits.
    if (ModeratorOf(installation)) {
        // What an approval sees: every installation's reports, the asker's too.
        const std::optional<VersionCandidate> version =
            PendingVersion(checks_.Program(programName, exeFilename), programName, exeFilename);
        // This text is what ApproveVersion later compares through ShownVersion, so both describe
        // the same PendingVersion result.
        details.pendingVersion =
            version ? FormatVersionText(UnpackVersion(version->version)) : std::string();
        const std::optional<UrlSubmission> urls = storage_.NewestUrls(programName, exeFilename);
        // The id is rendered as plain digits, which is the form ApproveUrls compares against the
        // trimmed named value.
        details.pendingUrls = urls ? std::to_string(urls->id) : std::string();
    }
    // The spelling is replaced only after every lookup above has used the names as asked.
    if (details.entry) {
        details.programName = details.entry->programName;
        details.exeFilename = details.entry->exeFilename;
    } else if (!details.notes.empty()) {
        details.programName = details.notes.front().programName;
        details.exeFilename = details.notes.front().exeFilename;
    }
    return details;
}

bool CommunityService::Contribute(const Post& post) {
    // One timestamp serves both the note and the URL submission, so they share a posting time.
    const std::string when = UtcText(clock_());
    std::optional<Note> note;
    std::optional<UrlSubmission> urls;
    // A blank comment produces no note, even when the alias or tags are filled.
    if (const std::string comment = Trimmed(post.comment); !comment.empty()) {
        note = Note{.programName = Trimmed(post.programName),
                    .exeFilename = Trimmed(post.exeFilename),
                    .installation = post.installation,
                    .alias = Trimmed(post.alias),
                    .comment = comment,
                    .tags = Trimmed(post.tags),
                    .postedAt = when};
    }
    const std::string product = Trimmed(post.productUrl), download = Trimmed(post.downloadUrl);
    // Either URL alone is enough; the blank one stays empty, and ApproveUrls later leaves it out.
    if (!product.empty() || !download.empty()) {
        urls = UrlSubmission{.programName = Trimmed(post.programName),
                             .exeFilename = Trimmed(post.exeFilename),
                             .installation = post.installation,
                             .productUrl = product,
                             .downloadUrl = download,
                             .submittedAt = when};
    }
    // For example, a post holding only an alias and tags builds neither, so storage is not touched
    // and the result is false.
    if (!note && !urls) {
        return false;
    }
    storage_.SaveContribution(note, urls);
    return true;
}

std::optional<std::string> CommunityService::FindProgramName(const std::string& exeFilename,
                                                             const std::string& exePath,
                                                             const std::string& details) {
    struct Candidate {
        std::string name;
        int score = 0, installations = 0;
    };
    std::vector<Candidate> candidates;
    // Each hint goes through KeyOf, as each catalogue name does, so the comparisons ignore letter
    // case.
    const std::string product = KeyOf(DetailValue(details, "ProductName")),
                      description = KeyOf(DetailValue(details, "FileDescription")),
                      folder = KeyOf(LastFolder(exePath));
    for (const CatalogueEntry& entry : checks_.EntriesFor(exeFilename)) {
        const std::string key = KeyOf(entry.programName);
        // The weights act as bits, so ProductName alone (4) outranks FileDescription plus folder
        // (3); a name equal to both ProductName and the folder scores 5.
        candidates.push_back(
            {entry.programName,
             (key == product ? 4 : 0) + (key == description ? 2 : 0) + (key == folder ? 1 : 0),
             checks_.Program(entry.programName, exeFilename).installations});
    }
    // Reported names are consulted only when the catalogue has no program with this file name.
    // They all score 0, so installations alone rank them.
    if (candidates.empty()) {
        for (std::string& name : storage_.ReportedNames(exeFilename, kReportedNamesSearched)) {
            const int installations = checks_.Program(name, exeFilename).installations;
            candidates.push_back({std::move(name), 0, installations});
        }
    }
    // Filtering comes after the gathering, so catalogue matches that are all uncarriable give
    // nothing rather than a fall back to reported names.
    std::erase_if(candidates, [](const Candidate& c) { return !Carriable(c.name); });
    // Candidates come in name order, which breaks the last ties.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        // The sort is descending on (score, installations), and stable_sort keeps the incoming
        // name order among equals.
        return std::tie(a.score, a.installations) > std::tie(b.score, b.installations);
    });
    if (candidates.empty()) {
        return std::nullopt;
    }
    return candidates.front().name;
}

std::optional<Account> CommunityService::ModeratorOf(const std::string& installation) const {
    if (installation.empty()) {
        return std::nullopt;
    }
    std::optional<Account> account = storage_.FindAccountOf(installation);
    // An account without the moderator flag is treated like no account at all.
    if (!account || !account->moderator) {
        return std::nullopt;
    }
    return account;
}

ModerationRecord CommunityService::Record(const Account& moderator, const std::string& programName,
                                          const std::string& exeFilename,
                                          const char* action) const {
    return {.decidedAt = UtcText(clock_()),
            .moderator = moderator.name,
            .programName = programName,
            .exeFilename = exeFilename,
            .action = action};
}

std::string CommunityService::LatestX(const CheckService::ProgramView& view) {
    std::array<uint32_t, 4> latest{};
    // A missing entry and an unparsable catalogue version both give "", which callers pass to
    // storage as the bound above which submissions count.
    if (!view.entry || !ParseDottedVersion(view.entry->latestVersion, latest)) {
        return "";
    }
    return FormatVersionX(latest);
}

std::optional<CommunityService::VersionCandidate>
CommunityService::PendingVersion(const CheckService::ProgramView& view,
                                 const std::string& programName,
                                 const std::string& exeFilename) const {
    VersionCandidate candidate;
    if (view.entry) {
        const std::string above = LatestX(view);
        // Only submissions above the catalogue's padded version count, and a stored versionX that
        // fails to parse is treated as nothing pending.
        const std::optional<Submission> submitted =
            storage_.HighestSubmission(programName, exeFilename, above);
        if (!submitted || !ParseVersionX(submitted->versionX, candidate.version)) {
            return std::nullopt;
        }
        candidate.versionX = submitted->versionX;
        // This counts every pending version above the bound, so an unnamed approval is refused
        // once it exceeds one.
        candidate.candidates = storage_.PendingVersionCount(programName, exeFilename, above);
        return candidate;
    }
    // Checks record submissions only for programs of the catalogue: a new
    // program's candidates are the versions installations report.
    if (view.newer.empty()) {
        return std::nullopt;
    }
    // The front of view.newer is taken, versionX stays empty, and every listed version counts, so
    // an unnamed approval succeeds only when a single version is reported.
    candidate.version = view.newer.front().version;
    candidate.candidates = view.newer.size();
    return candidate;
}

CommunityService::Moderated
CommunityService::ApproveVersion(const std::string& installation, const std::string& programName,
                                 const std::string& exeFilename,
                                 const std::optional<std::string>& named) {
    const std::optional<Account> moderator = ModeratorOf(installation);
    if (!moderator) {
        return Moderated::NotModerator;
    }
    // The unfiltered view counts every installation's reports, the same basis ProgramDetails used
    // for a moderator.
    const CheckService::ProgramView view = checks_.Program(programName, exeFilename);
    const std::optional<VersionCandidate> candidate =
        PendingVersion(view, programName, exeFilename);
    if (!candidate) {
        return Moderated::NothingPending;
    }
    if (named) {
        if (ShownVersion(*named) != candidate->version) {
            return Moderated::NotTheOneNamed;
        }
    } else if (candidate->candidates > 1) {
        return Moderated::Ambiguous;
    }
    CatalogueEntry entry;
    // An existing entry keeps its URLs and comments, while a new one starts from defaults with
    // only the names set.
    if (view.entry) {
        entry = *view.entry;
    } else {
        entry.programName = programName;
        entry.exeFilename = exeFilename;
    }
    entry.latestVersion = DottedVersionOf(candidate->version);
    ModerationRecord record =
        Record(*moderator, entry.programName, entry.exeFilename, kApproveVersionAction);
    record.submission = "version " + entry.latestVersion;
    record.values = "latest version " + entry.latestVersion +
                    (view.entry ? " (was " + view.entry->latestVersion + ")"
                                : std::string(" (new to the catalogue)"));
    // When storage returns false, the result is NotTheOneNamed and CatalogueChanged is skipped,
    // which leaves the check's view unchanged.
    if (!storage_.ApproveVersion(entry, view.entry ? view.entry->latestVersion : "",
                                 candidate->versionX, record)) {
        return Moderated::NotTheOneNamed;
    }
    checks_.CatalogueChanged(entry);
    return Moderated::Done;
}

CommunityService::Moderated CommunityService::ApproveUrls(const std::string& installation,
                                                          const std::string& programName,
                                                          const std::string& exeFilename,
                                                          const std::optional<std::string>& named) {
    const std::optional<Account> moderator = ModeratorOf(installation);
    if (!moderator) {
        return Moderated::NotModerator;
    }
    std::optional<CatalogueEntry> entry = checks_.Program(programName, exeFilename).entry;
    // URLs are approved only onto an existing entry, so an uncatalogued program gets
    // NotInCatalogue even when URLs wait.
    if (!entry) {
        return Moderated::NotInCatalogue;
    }
    const std::optional<UrlSubmission> urls = storage_.NewestUrls(programName, exeFilename);
    if (!urls) {
        return Moderated::NothingPending;
    }
    if (named) {
        // The comparison is on text after trimming, so " 12" matches id 12 but "012" does not.
        if (Trim(*named) != std::to_string(urls->id)) {
            return Moderated::NotTheOneNamed;
        }
    } else if (storage_.PendingUrlCount(programName, exeFilename) > 1) {
        return Moderated::Ambiguous;
    }
    ModerationRecord record =
        Record(*moderator, entry->programName, entry->exeFilename, kApproveUrlsAction);
    record.submission = "URLs #" + std::to_string(urls->id);
    // A blank URL leaves the entry's current value, and values lists only the URLs that change,
    // joined by ", ".
    if (!urls->productUrl.empty()) {
        entry->productUrl = urls->productUrl;
        record.values = "product URL " + urls->productUrl;
    }
    if (!urls->downloadUrl.empty()) {
        entry->downloadUrl = urls->downloadUrl;
        record.values +=
            (record.values.empty() ? "" : ", ") + std::string("download URL ") + urls->downloadUrl;
    }
    if (!storage_.ApproveUrls(*entry, urls->id, record)) {
        return Moderated::NotTheOneNamed;
    }
    checks_.CatalogueChanged(*entry);
    return Moderated::Done;
}

CommunityService::Merged CommunityService::MergeSiteEntry(const std::string& installation,
                                                          const std::string& siteId,
                                                          int64_t programId) {
    if (!ModeratorOf(installation)) {
        return Merged::NotModerator;
    }
    // Only Linked falls through to Done, and each failure maps to its own Merged value.
    switch (storage_.LinkSiteEntry(siteId, programId)) {
    case SiteLinking::Linked:
        break;
    case SiteLinking::NoSiteEntry:
        return Merged::NoSiteEntry;
    case SiteLinking::NoProgram:
        return Merged::NoProgram;
    }
    return Merged::Done;
}

CommunityService::Moderated CommunityService::Reject(const std::string& installation,
                                                     const std::string& programName,
                                                     const std::string& exeFilename,
                                                     const std::optional<std::string>&) {
    const std::optional<Account> moderator = ModeratorOf(installation);
    if (!moderator) {
        return Moderated::NotModerator;
    }
    // The view supplies the catalogue's spelling for the log and, through LatestX, the version
    // bound, which is "" when there is no entry.
    const CheckService::ProgramView view = checks_.Program(programName, exeFilename);
    ModerationRecord record =
        Record(*moderator, view.entry ? view.entry->programName : programName,
               view.entry ? view.entry->exeFilename : exeFilename, kTakeOfflineAction);
    record.submission = "pending ones";
    // Whatever storage finds to reject, the result is Done.
    storage_.RejectPending(programName, exeFilename, LatestX(view), record);
    return Moderated::Done;
}

} // namespace torvik::server
