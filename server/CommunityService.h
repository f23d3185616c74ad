#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/CheckService.h"
#include "server/Storage.h"
#include "server/UtcTime.h"

namespace torvik::server {

// The community around one program: its details (notes, links, newer
// versions, popularity), users' notes and proposed URLs, the search for a
// program the user added by hand, and the moderators' decisions. Reads the
// catalogue and the reports through the check's in-memory view and keeps
// that view in step with the catalogue changes it makes. Safe to call from
// several threads.
class CommunityService {
public:
    // Notes shown per program, the newest.
    static constexpr size_t kNotesShown = 50;

    CommunityService(Storage& storage, CheckService& checks,
                     Clock clock = std::chrono::system_clock::now);

    struct Details {
        // The catalogue's spelling, else the newest note's, else as asked.
        std::string programName, exeFilename;
        std::optional<CatalogueEntry> entry;
        std::vector<Note> notes; // newest first
        // The versions of CheckService::Program that are listed: its
        // VersionsShown() most reported (MostReported).
        std::vector<VersionCount> newer;
        int installations = 0;
        // The download site's entry a moderator linked the program to.
        std::optional<SiteEntry> site;
        // For a moderator asking, what "Approve last version" and "Approve
        // url" would take now, as ApproveVersion and ApproveUrls take it
        // named (empty when nothing is waiting); nothing for anyone else.
        std::optional<std::string> pendingVersion{}, pendingUrls{};
        // Whether the service knows anything of the program.
        bool Known() const { return entry || !notes.empty() || installations > 0; }
    };
    // The details of a program, as the installation asking sees them (its
    // own report is not among the newer versions). Throws StorageError.
    Details ProgramDetails(const std::string& programName, const std::string& exeFilename,
                           const std::string& installation = "");

    // One post of a user. Texts are kept trimmed; the note is stored when the
    // comment is not blank, the URL submission when a URL is not blank.
    struct Post {
        std::string installation, alias, programName, exeFilename, comment, tags, productUrl,
            downloadUrl;
    };
    // False when there was nothing to store. Throws StorageError (nothing
    // is stored then).
    bool Contribute(const Post& post);

    // The name the service knows for an executable file name (letter case
    // ignored): of the catalogue's programs with that file name the best
    // match of the executable's details (ProductName equal to the program's
    // name scores 4, FileDescription 2, the last folder of exePath 1; ties go
    // to the most reported, then to name order); failing that, the name
    // installations reported most with that file name. Names a reply cannot
    // carry (error markers, a leading "[") are passed over. Nothing when no
    // name fits.
    std::optional<std::string> FindProgramName(const std::string& exeFilename,
                                               const std::string& exePath,
                                               const std::string& details);

    // Moderation by the account linked to installation, which must be a
    // moderator's. An approval names the submission the moderator was shown
    // (named: the text of Details::pendingVersion or pendingUrls, or of the
    // version a community list showed); it is refused unless that one is
    // still the submission waiting. A request of an older program names
    // none (nullopt): it is taken only when a single submission is waiting.
    // Every decision taken joins the moderation log, in the same
    // transaction. Throws StorageError (nothing is changed then).
    enum class Moderated {
        Done,
        NotModerator,
        NothingPending,
        NotInCatalogue,
        // The submission named is no longer the one waiting: superseded,
        // rejected, approved, or a newer one came.
        NotTheOneNamed,
        // None named, and more than one is waiting.
        Ambiguous,
    };
    // The highest pending version submission becomes the catalogue's
    // latest version. A program the catalogue lacks (checks record no
    // submissions for it) is added with the highest version installations
    // reported.
    Moderated ApproveVersion(const std::string& installation, const std::string& programName,
                             const std::string& exeFilename,
                             const std::optional<std::string>& named = std::nullopt);
    // The newest pending URL submission's URLs (those not blank) become the
    // catalogue entry's; older pending ones are superseded.
    Moderated ApproveUrls(const std::string& installation, const std::string& programName,
                          const std::string& exeFilename,
                          const std::optional<std::string>& named = std::nullopt);
    // Takes the program's pending submissions offline: version submissions
    // above the catalogue's version and URL submissions are rejected, so
    // that no approval takes them. Done also when none was pending; named
    // is not looked at.
    Moderated Reject(const std::string& installation, const std::string& programName,
                     const std::string& exeFilename,
                     const std::optional<std::string>& named = std::nullopt);

    // Links a catalogue program (by its number) to an entry of the
    // download site's list, replacing earlier links of either; the
    // program's details show the entry's page and version from then on.
    // Throws StorageError (nothing is changed then).
    enum class Merged { Done, NotModerator, NoSiteEntry, NoProgram };
    Merged MergeSiteEntry(const std::string& installation, const std::string& siteId,
                          int64_t programId);

private:
    // The version an approval would take now: a pending submission's
    // (versionX its padded text; empty for a program the catalogue lacks,
    // whose candidates are the versions reported), and how many versions
    // are candidates.
    struct VersionCandidate {
        PackedVersion version = 0;
        std::string versionX;
        size_t candidates = 0;
    };
    std::optional<VersionCandidate> PendingVersion(const CheckService::ProgramView& view,
                                                   const std::string& programName,
                                                   const std::string& exeFilename) const;
    // The moderator's account linked to installation; nothing when it is
    // no moderator's.
    std::optional<Account> ModeratorOf(const std::string& installation) const;
    ModerationRecord Record(const Account& moderator, const std::string& programName,
                            const std::string& exeFilename, const char* action) const;
    // The catalogue's latest version of a view's entry, padded; "" without
    // one.
    static std::string LatestX(const CheckService::ProgramView& view);

    Storage& storage_;
    CheckService& checks_;
    Clock clock_;
};

// A newer version's line: "2 users have 2.0.0 build:0", "1 user has ...".
std::string NewerVersionText(const VersionCount& count);
// "3 users", "1 user".
std::string PopularityText(int installations);
// A note's heading: alias ("anonymous" when empty), ", ", the date to the
// minute, and ", tags: " and the tags when there are some.
std::string NoteHeading(const Note& note);

} // namespace torvik::server
