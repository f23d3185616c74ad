#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/Builds.h"

namespace torvik::server {

// Texts are UTF-8. A program is keyed by its lower-cased (ASCII letters
// only) program name and executable file name: name_key and exe_key.

// One program of the catalogue, as the maker or an import file gives it.
struct CatalogueEntry {
    std::string programName;
    std::string exeFilename;
    std::string latestVersion; // "1.2.3.4": one to four decimal numbers joined by "."
    std::string productUrl;
    std::string downloadUrl;
    std::string comments;
    bool hasIcon = false;
};

// One program as one installation reported it in its last check.
struct Report {
    std::string installation; // the anonymous user id of the "header" field
    std::string programName;
    std::string exeFilename;
    std::string versionX; // "00001.00002.00003.00004"
    std::string exePath;
    std::string exeDate; // "yyyy-mm-dd hh:nn:ss"
    int64_t exeSize = 0;
};

// The details text of an executable, kept once per executable and version.
struct DetailsRow {
    std::string exeFilename;
    std::string versionX;
    std::string details;
};

// A version newer than the catalogue's that an installation reported: its
// submission.
struct Submission {
    std::string installation;
    std::string programName;
    std::string exeFilename;
    std::string versionX;
    // "yyyy-mm-dd hh:nn:ss", UTC; written empty, the storage stamps the time
    // of the write.
    std::string submittedAt{};
};

// An account (user name and password), for the account operations. One
// made by a change of user name (RenameAccountOf) or by `torvik-service
// user` has no password until "set_password" or "register" from an
// installation linked to it gives it one, and no login may
// succeed for it until then: its name is public (it signs notes), so
// anyone could act as it otherwise.
struct Account {
    std::string name;
    bool moderator = false;
    // The anonymous user id of an installation the account acts from: read,
    // the one linked last (empty when none is); added, the one to link.
    // An installation is linked to one account at most, an account to any
    // number of installations (a reinstall keeps the account).
    std::string installation{};
};

// What a password check of an account needs.
struct Credentials {
    std::string name;         // as stored
    std::string passwordHash; // "" while the account has no password
    bool linkedHere = false;  // linked to the installation asked about
    bool operator==(const Credentials&) const = default;
};

// What RenameAccountOf did.
enum class AccountRenaming {
    Renamed,
    Created,
    // The previous name given is not the linked account's.
    NotPrevious,
    // Another account has the new name.
    NameTaken,
};

// A note a user posted about a program.
struct Note {
    std::string programName;
    std::string exeFilename;
    std::string installation;
    std::string alias; // as typed; empty when the user gave none
    std::string comment;
    std::string tags;
    std::string postedAt; // "yyyy-mm-dd hh:nn:ss", UTC
};

// A product and download URL a user proposed for a program (either may be
// empty), waiting for a moderator.
struct UrlSubmission {
    int64_t id = 0; // given by the storage
    std::string programName;
    std::string exeFilename;
    std::string installation;
    std::string productUrl;
    std::string downloadUrl;
    std::string submittedAt; // "yyyy-mm-dd hh:nn:ss", UTC
    bool approved = false;   // read by LatestUrls: a moderator took it
};

// One decision of a moderator, as the moderation log keeps it.
struct ModerationRecord {
    int64_t id = 0;          // given by the storage, in the order of the decisions
    std::string decidedAt{}; // "yyyy-mm-dd hh:nn:ss", UTC
    std::string moderator{}; // the account's name
    std::string programName{}, exeFilename{};
    std::string action{};     // "approve version", "approve URLs" or "take offline"
    std::string submission{}; // the one decided on: "version 2.0.1.0", "URLs #12", "pending ones"
    std::string values{};     // what the catalogue took, or what went offline
};

// A catalogue program as the community lists show it.
struct ListedProgram {
    int64_t id = 0; // the catalogue's number of the program, stable
    std::string programName;
    std::string exeFilename;
    std::string latestVersion; // as CatalogueEntry
    std::string productUrl;
    std::string addedAt;   // "yyyy-mm-dd hh:nn:ss", UTC: when it entered the catalogue
    std::string updatedAt; // when its latest version last changed
    bool linked = false;   // to an entry of the download site's list
};

// A version above the catalogue's that installations submitted, once per
// program and version.
struct SubmittedVersion {
    std::string programName; // the catalogue's spelling when it has the program
    std::string exeFilename;
    std::string versionX;
    std::string firstSubmittedAt; // the earliest submission of the version
    std::string productUrl;       // the catalogue's; empty without an entry
};

// A program installations reported whose product or download URL the
// catalogue lacks (or that it lacks altogether).
struct ReportedProgram {
    std::string programName; // the catalogue's spelling when it has the program
    std::string exeFilename;
    bool inCatalogue = false;
    std::string productUrl, downloadUrl; // the catalogue's
};

// A program of the third-party download site's list, as its import file
// gives it.
struct SiteEntry {
    std::string id; // the site's own: 1 to 64 of the characters A-Z a-z 0-9 . _ -
    std::string programName;
    std::string programUrl;     // its page on the site
    std::string version;        // the site's latest version; may be empty
    std::string nameAndVersion; // the site's title of it, "Demo App 2.0"
    std::string inputDate;      // "yyyy-mm-dd hh:nn:ss", as the site gives them
    std::string updatedDate;
};

// What LinkSiteEntry did.
enum class SiteLinking { Linked, NoSiteEntry, NoProgram };

// A crash report as the program posted it to "AppException.aspx", with
// "Details" and "AdditionalData" deciphered.
struct CrashReport {
    int64_t id = 0;         // given by the storage
    std::string receivedAt; // "yyyy-mm-dd hh:nn:ss", UTC
    std::string application;
    std::string build;
    std::string exception;
    std::string report;
    std::string windowsVersion;
    std::string details;
    std::string additionalData;
};

// A user's message posted to "upgrades/feedback.aspx".
struct Feedback {
    int64_t id = 0;         // given by the storage
    std::string receivedAt; // "yyyy-mm-dd hh:nn:ss", UTC
    std::string name;
    std::string username;
    std::string email;
    std::string comments;
    std::string version;
    std::string programId;
};

// The service's data. Every write is one transaction: all or nothing, and a
// failed write (a full disk, a constraint) leaves the data as it was and
// throws StorageError. Implementations are safe to call from several threads.
class Storage : public Builds {
public:
    ~Storage() override = default;

    // Adds the entries to the catalogue, replacing those with the same keys.
    virtual void ImportCatalogue(const std::vector<CatalogueEntry>& entries) = 0;
    virtual std::vector<CatalogueEntry> LoadCatalogue() const = 0;

    // Every report and submission, to build the service's in-memory view:
    // one row at a time, so that loading never holds them all as texts.
    virtual void ForEachReport(const std::function<void(const Report&)>& each) const = 0;
    virtual void ForEachSubmission(const std::function<void(const Submission&)>& each) const = 0;
    // The same, as lists.
    std::vector<Report> LoadReports() const {
        std::vector<Report> reports;
        ForEachReport([&](const Report& r) { reports.push_back(r); });
        return reports;
    }
    std::vector<Submission> LoadSubmissions() const {
        std::vector<Submission> submissions;
        ForEachSubmission([&](const Submission& s) { submissions.push_back(s); });
        return submissions;
    }

    // The outcome of one check of one installation, in one transaction:
    // reports that are new or changed replace the installation's rows for
    // the same program; details are added unless the executable and version
    // already have some; submissions are added unless already there.
    // Returns the write's place among the writes a view reads (ViewMark):
    // its writer and number, or zeros where the storage does not number
    // them.
    struct WriteStamp {
        int64_t writer = 0;
        int64_t number = 0;
    };
    virtual WriteStamp SaveCheck(const std::vector<Report>& changedReports,
                                 const std::vector<DetailsRow>& details,
                                 const std::vector<Submission>& submissions) = 0;

    // Changes whenever the data was changed by another connection (another
    // process importing a catalogue, another service instance), so that an
    // in-memory view knows to reload.
    virtual int64_t DataVersion() const = 0;

    // How far a view has read what other connections wrote: per writer (a
    // connection that wrote), the number of its last write read.
    using ViewMark = std::map<int64_t, int64_t>;
    // What other connections wrote since a mark, as far as an in-memory
    // view of the catalogue, reports and submissions needs it.
    struct ViewChanges {
        // The storage cannot tell: the view reads everything again.
        bool everything = false;
        // The whole catalogue, when it changed.
        std::optional<std::vector<CatalogueEntry>> catalogue;
        // Every report and submission of each installation that changed, one
        // installation after another.
        std::vector<Report> reports;
        std::vector<Submission> submissions;
    };
    // The mark of what is written now: taken before a view loads everything,
    // so that what is written meanwhile comes again with the next changes.
    virtual ViewMark MarkView() const { return {}; }
    // The changes since mark, which moves on past them. This storage
    // object's own writes come too: an installation's last write may be its
    // own and still follow another connection's that the view has not read.
    virtual ViewChanges ChangesSince(ViewMark& /*mark*/) const {
        ViewChanges everything;
        everything.everything = true;
        return everything;
    }

    // Keeps a program's uploaded icon (PNG bytes) unless one was uploaded
    // for it before: the first stays. Whether it was kept. The catalogue
    // entry of the program reads hasIcon true from then on, also after an
    // import that says false.
    virtual bool SaveIcon(const std::string& programName, const std::string& exeFilename,
                          const std::string& png) = 0;
    // The uploaded icon of a program; nothing when none was uploaded.
    virtual std::optional<std::string> LoadIcon(const std::string& programName,
                                                const std::string& exeFilename) const = 0;

    // Throws StorageError when an account of that name (letter case
    // ignored) exists.
    virtual void AddAccount(const Account& account) = 0;
    virtual std::optional<Account> FindAccount(const std::string& name) const = 0;
    // The account linked to an installation; nothing when none is.
    virtual std::optional<Account> FindAccountOf(const std::string& installation) const = 0;
    // In one transaction: the account linked to installation (not empty)
    // takes newName, spelt as given; it may differ from the account's name
    // in letter case only, or be no other account's name (letter case
    // ignored). previousName, unless empty, must be the linked account's
    // name (letter case ignored). With none linked, an account of that name
    // is made, linked to installation and without a password, whatever
    // previousName says: an installation that only ever posted notes under
    // an alias holds that alias as its account name, and the service never
    // had an account of it. Nothing changes unless Renamed or Created.
    virtual AccountRenaming RenameAccountOf(const std::string& installation,
                                            const std::string& previousName,
                                            const std::string& newName) = 0;
    // The account of that name (letter case ignored), and whether
    // installation is linked to it.
    virtual std::optional<Credentials> FindCredentials(const std::string& name,
                                                       const std::string& installation) const = 0;
    // In one transaction: with no account of that name, makes one with
    // passwordHash (not empty) and links installation to it; an account of
    // that name without a password that installation is linked to gets
    // passwordHash. The account's stored name when either happened, nothing
    // otherwise (nothing changes then).
    virtual std::optional<std::string> RegisterAccount(const std::string& installation,
                                                       const std::string& name,
                                                       const std::string& passwordHash) = 0;
    // In one transaction: when the account of that name still has
    // passwordHash (not empty; the one just verified, so that a password
    // changed meanwhile wins), links installation to it, unlinking it from
    // any other. The account's stored name when linked.
    virtual std::optional<std::string> LinkInstallation(const std::string& installation,
                                                        const std::string& name,
                                                        const std::string& passwordHash) = 0;
    // In one transaction: the account of that name, when installation is
    // linked to it, gets passwordHash (not empty). Whether it did.
    virtual bool SetPassword(const std::string& installation, const std::string& name,
                             const std::string& passwordHash) = 0;

    // A user's post, in one transaction: the note, the URL submission or
    // both (nothing for an absent one).
    virtual void SaveContribution(const std::optional<Note>& note,
                                  const std::optional<UrlSubmission>& urls) = 0;
    // A program's notes, newest first, at most limit of them.
    virtual std::vector<Note> LoadNotes(const std::string& programName,
                                        const std::string& exeFilename, size_t limit) const = 0;
    // The program names installations reported with an executable file
    // name (letter case ignored), the most reported first (then in key
    // order), at most limit of them, each in its first reported spelling.
    virtual std::vector<std::string> ReportedNames(const std::string& exeFilename,
                                                   size_t limit) const = 0;

    // Moderation. A version submission is pending while it is not rejected
    // and its version is above the catalogue's; a URL submission while no
    // moderator decided on it.
    // The highest pending version submission of a program whose padded
    // version is above aboveVersionX ("" for a program the catalogue lacks).
    virtual std::optional<Submission> HighestSubmission(const std::string& programName,
                                                        const std::string& exeFilename,
                                                        const std::string& aboveVersionX) const = 0;
    // How many different versions above aboveVersionX are pending for a
    // program.
    virtual size_t PendingVersionCount(const std::string& programName,
                                       const std::string& exeFilename,
                                       const std::string& aboveVersionX) const = 0;
    // The newest pending URL submission of a program.
    virtual std::optional<UrlSubmission> NewestUrls(const std::string& programName,
                                                    const std::string& exeFilename) const = 0;
    // How many URL submissions of a program are pending.
    virtual size_t PendingUrlCount(const std::string& programName,
                                   const std::string& exeFilename) const = 0;
    // In one transaction, when the catalogue's latest version of entry's
    // program is still previousVersion ("" : the catalogue lacks the
    // program) and, unless versionX is empty, the version submission
    // versionX is still the program's highest pending one: entry replaces the
    // catalogue's entry (as ImportCatalogue) and record joins the moderation
    // log. Whether it did; nothing changes otherwise.
    virtual bool ApproveVersion(const CatalogueEntry& entry, const std::string& previousVersion,
                                const std::string& versionX, const ModerationRecord& record) = 0;
    // In one transaction, when the URL submission urlsId is still the
    // program's newest pending one: entry replaces the catalogue's entry of
    // its program (as ImportCatalogue), urlsId is approved, the program's
    // older pending ones are superseded and record joins the moderation log.
    // Whether it did; nothing changes otherwise.
    virtual bool ApproveUrls(const CatalogueEntry& entry, int64_t urlsId,
                             const ModerationRecord& record) = 0;
    // In one transaction: the program's version submissions above
    // aboveVersionX and its pending URL submissions are rejected, and
    // record, its values completed with how many, joins the moderation log.
    // How many.
    virtual size_t RejectPending(const std::string& programName, const std::string& exeFilename,
                                 const std::string& aboveVersionX,
                                 const ModerationRecord& record) = 0;
    // The moderation log, oldest first, one row at a time.
    virtual void
    ForEachModeration(const std::function<void(const ModerationRecord&)>& each) const = 0;

    // The community lists. A filter is a key (KeyOf) that a row's program
    // name key or file name key must hold; an empty one holds every row.
    // Every catalogue program whose keys hold filter, in key order.
    virtual std::vector<ListedProgram> ListCatalogue(const std::string& filter) const = 0;
    // Notes of programs whose keys hold filter, newest first, at most limit.
    virtual std::vector<Note> LatestNotes(const std::string& filter, size_t limit) const = 0;
    // Versions submitted and not rejected, the most recently first
    // submitted first, at most limit.
    virtual std::vector<SubmittedVersion> LatestVersions(const std::string& filter,
                                                         size_t limit) const = 0;
    // URL submissions pending or approved (not superseded or rejected),
    // newest first, at most limit.
    virtual std::vector<UrlSubmission> LatestUrls(const std::string& filter,
                                                  size_t limit) const = 0;
    // Programs installations reported that the catalogue lacks or holds
    // without a product or a download URL, the most recently first
    // reported first, at most limit.
    virtual std::vector<ReportedProgram> ProgramsMissingUrls(const std::string& filter,
                                                             size_t limit) const = 0;

    // The download site's list. Adds the entries, replacing those with the
    // same id; links stay.
    virtual void ImportSiteEntries(const std::vector<SiteEntry>& entries) = 0;
    // Entries whose name key holds filter (a key), in name key order, at
    // most limit; those linked to a catalogue program only when
    // includeLinked.
    virtual std::vector<SiteEntry> ListSiteEntries(const std::string& filter, bool includeLinked,
                                                   size_t limit) const = 0;
    // In one transaction: links the catalogue program of that id to the
    // entry siteId, replacing any earlier link of either.
    virtual SiteLinking LinkSiteEntry(const std::string& siteId, int64_t programId) = 0;
    // The entry linked to a catalogue program; nothing when none is.
    virtual std::optional<SiteEntry> SiteEntryOf(const std::string& programName,
                                                 const std::string& exeFilename) const = 0;
    // What the programs send besides the check: crash reports and
    // feedback, kept as received (the id is given here, ignored on saving).
    // In one transaction: stores the item and, when more than keep (at
    // least 1) of its kind are then stored, drops the oldest down to keep.
    virtual void SaveCrashReport(const CrashReport& report, size_t keep) = 0;
    // Oldest first, one row at a time: never all of them in memory.
    virtual void ForEachCrashReport(const std::function<void(const CrashReport&)>& each) const = 0;
    virtual void SaveFeedback(const Feedback& feedback, size_t keep) = 0;
    virtual void ForEachFeedback(const std::function<void(const Feedback&)>& each) const = 0;
};

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write that collided with another connection's and was undone by the
// database (PostgreSQL broke a deadlock): the same write may succeed when
// tried again.
class StorageConflict : public StorageError {
public:
    using StorageError::StorageError;
};

} // namespace torvik::server
