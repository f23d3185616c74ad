/*
 * Keeps every table of a Storage in memory: maps keyed by KeyOf of the program name and KeyOf of
 * the exe filename, joined by a newline and sometimes prefixed by the installation or followed by
 * a version, plus vectors kept in the order rows arrive. Most methods hold one mutex for the whole
 * call. Approvals first check the current state and return false when it has moved, and then call
 * ImportCatalogue after the lock is released. Setting failWrites makes the writes that test it
 * throw StorageError before they change anything. The account methods and the two imports neither
 * lock nor test failWrites.
 */
#pragma once
#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "server/ModerationLog.h"
#include "server/ProgramLines.h"
#include "server/Storage.h"

namespace torvik::server::testing {

// Storage in memory, with a switch that makes every write fail, and a data
// version the test can move as another connection's commit would.
class FakeStorage : public Storage {
public:
    // Tested by SaveIcon, SaveCheck, SaveContribution, the approve and reject methods, the crash
    // report, feedback and build writes, LinkSiteEntry and RenameAccountOf. RenameAccountOf tests
    // it only after its NotPrevious and NameTaken checks, so those answers still come back while
    // writes fail.
    bool failWrites = false;
    // Returned by DataVersion exactly as set; nothing here changes it.
    int64_t dataVersion = 1;
    // Counts only SaveCheck calls that got past the failWrites throw.
    int saves = 0;

    // The catalogue row is replaced on reimport, but emplace keeps the program's first number.
    // Importing A and B gives 1 and 2, and approving a new version of A later keeps A at 1.
    // Numbers follow map size, so they stay unique only while no key is removed, and nothing here
    // removes one.
    void ImportCatalogue(const std::vector<CatalogueEntry>& entries) override {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries) {
            const std::string key = KeyOf(e.programName) + "\n" + KeyOf(e.exeFilename);
            catalogue_[key] = e;
            programIds_.emplace(key, static_cast<int64_t>(programIds_.size()) + 1);
        }
    }
    // Rows come in key order. hasIcon is true when the entry says so or SaveIcon stored an icon
    // under the same key.
    std::vector<CatalogueEntry> LoadCatalogue() const override {
        std::lock_guard lock(mutex_);
        std::vector<CatalogueEntry> out;
        for (const auto& [key, e] : catalogue_) {
            out.push_back(e);
            out.back().hasIcon = e.hasIcon || icons_.contains(key);
        }
        return out;
    }
    bool SaveIcon(const std::string& programName, const std::string& exeFilename,
                  const std::string& png) override {
        std::lock_guard lock(mutex_);
        if (failWrites) {
            throw StorageError("the disk is full");
        }
        // emplace keeps the first icon, so a second save for the same program returns false and
        // leaves the stored PNG as it was.
        return icons_.emplace(KeyOf(programName) + "\n" + KeyOf(exeFilename), png).second;
    }
    std::optional<std::string> LoadIcon(const std::string& programName,
                                        const std::string& exeFilename) const override {
        std::lock_guard lock(mutex_);
        const auto it = icons_.find(KeyOf(programName) + "\n" + KeyOf(exeFilename));
        return it == icons_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // The callback runs under the lock. Calling back into a locking method of this object from it
    // would block, because std::mutex is not recursive.
    void ForEachReport(const std::function<void(const Report&)>& each) const override {
        std::lock_guard lock(mutex_);
        for (const auto& [key, r] : reports_) {
            each(r);
        }
    }
    void ForEachSubmission(const std::function<void(const Submission&)>& each) const override {
        std::lock_guard lock(mutex_);
        for (const auto& [key, s] : submissions_) {
            each(s);
        }
    }
    // Reports are replaced per installation and program, and submissions per installation, program
    // and version. Details keep the first text stored for each exe and version. The returned
    // WriteStamp is a default value.
    WriteStamp SaveCheck(const std::vector<Report>& reports, const std::vector<DetailsRow>& details,
                         const std::vector<Submission>& submissions) override {
        std::lock_guard lock(mutex_);
        if (failWrites) {
            throw StorageError("disk full");
        }
        ++saves;
        for (const auto& r : reports) {
            reports_[r.installation + "\n" + KeyOf(r.programName) + "\n" + KeyOf(r.exeFilename)] =
                r;
        }
        for (const auto& d : details) {
            // The public details map, keyed by exe key and versionX. A later text for the same
            // pair is dropped.
            this->details.emplace(KeyOf(d.exeFilename) + "\n" + d.versionX, d.details);
        }
        for (const auto& s : submissions) {
            submissions_[s.installation + "\n" + KeyOf(s.programName) + "\n" +
                         KeyOf(s.exeFilename) + "\n" + s.versionX] = s;
        }
        return {};
    }
    int64_t DataVersion() const override { return dataVersion; }
    // Replaces any account whose name has the same key, so a name differing only in case
    // overwrites it.
    void AddAccount(const Account& account) override { accounts_[KeyOf(account.name)] = account; }
    std::optional<Account> FindAccount(const std::string& name) const override {
        const auto it = accounts_.find(KeyOf(name));
        return it == accounts_.end() ? std::nullopt : std::optional<Account>(it->second);
    }

    // Returns the first account, in name-key order, whose installation equals this one. An empty
    // installation never matches, so accounts with no installation are never found here.
    std::optional<Account> FindAccountOf(const std::string& installation) const override {
        for (const auto& [key, account] : accounts_) {
            if (!installation.empty() && account.installation == installation) {
                return account;
            }
        }
        return std::nullopt;
    }
    // The checks run in order. With a linked account named Bob, previousName Carl gives
    // NotPrevious. A newName held by another account gives NameTaken, but renaming Bob to bob
    // passes because the key is the linked account's own. With no linked account a new one is
    // created; otherwise the account is renamed.
    AccountRenaming RenameAccountOf(const std::string& installation,
                                    const std::string& previousName,
                                    const std::string& newName) override {
        std::optional<Account> linked = FindAccountOf(installation);
        if (linked && !previousName.empty() && KeyOf(linked->name) != KeyOf(previousName)) {
            return AccountRenaming::NotPrevious;
        }
        if (accounts_.contains(KeyOf(newName)) &&
            (!linked || KeyOf(linked->name) != KeyOf(newName))) {
            return AccountRenaming::NameTaken;
        }
        if (failWrites) {
            throw StorageError("writes fail in this test");
        }
        if (!linked) {
            // A new account tied to this installation; the middle field is set false.
            accounts_[KeyOf(newName)] = {newName, false, installation};
            return AccountRenaming::Created;
        }
        // The old key is erased before the new one is written, so a rename that only changes case
        // leaves exactly one entry.
        accounts_.erase(KeyOf(linked->name));
        linked->name = newName;
        accounts_[KeyOf(newName)] = *linked;
        return AccountRenaming::Renamed;
    }
    // One installation per account is enough for the tests of the other
    // modes; SqlStorage keeps many.
    std::optional<Credentials> FindCredentials(const std::string& name,
                                               const std::string& installation) const override {
        // The hash is empty when none was registered. linkedHere is true only for a non-empty
        // installation equal to the account's single stored one.
        const auto account = FindAccount(name);
        if (!account) {
            return std::nullopt;
        }
        const auto hash = hashes_.find(KeyOf(name));
        return Credentials{account->name, hash == hashes_.end() ? "" : hash->second,
                           !installation.empty() && account->installation == installation};
    }
    // Refuses a name that already has a password, or one linked to another installation. An
    // account linked here but without a password gets one. The name returned is the stored
    // spelling, so an existing account's case wins over the requested one.
    std::optional<std::string> RegisterAccount(const std::string& installation,
                                               const std::string& name,
                                               const std::string& passwordHash) override {
        const auto account = FindCredentials(name, installation);
        if (account && (!account->passwordHash.empty() || !account->linkedHere)) {
            return std::nullopt;
        }
        if (!account) {
            accounts_[KeyOf(name)] = {name, false, installation};
        }
        hashes_[KeyOf(name)] = passwordHash;
        return accounts_[KeyOf(name)].name;
    }
    // The hash must match exactly, so an account without a password accepts an empty hash. A match
    // moves the account to this installation, which unlinks the one it had.
    std::optional<std::string> LinkInstallation(const std::string& installation,
                                                const std::string& name,
                                                const std::string& passwordHash) override {
        const auto account = FindCredentials(name, installation);
        if (!account || account->passwordHash != passwordHash) {
            return std::nullopt;
        }
        accounts_[KeyOf(name)].installation = installation;
        return account->name;
    }
    // Only the installation the account is linked to may change its password.
    bool SetPassword(const std::string& installation, const std::string& name,
                     const std::string& passwordHash) override {
        const auto account = FindCredentials(name, installation);
        if (!account || !account->linkedHere) {
            return false;
        }
        hashes_[KeyOf(name)] = passwordHash;
        return true;
    }
    // URL rows start as pending, and their id is their 1-based position, so ids rise with each
    // save and are never reused.
    void SaveContribution(const std::optional<Note>& note,
                          const std::optional<UrlSubmission>& urls) override {
        std::lock_guard lock(mutex_);
        if (failWrites) {
            throw StorageError("the disk is full");
        }
        if (note) {
            notes_.push_back(*note);
        }
        if (urls) {
            urls_.push_back({*urls, "pending"});
            urls_.back().first.id = static_cast<int64_t>(urls_.size());
        }
    }
    // Walks from the newest note back and stops at limit matches; a limit of zero gives an empty
    // list.
    std::vector<Note> LoadNotes(const std::string& programName, const std::string& exeFilename,
                                size_t limit) const override {
        std::lock_guard lock(mutex_);
        std::vector<Note> out;
        for (auto it = notes_.rbegin(); it != notes_.rend() && out.size() < limit; ++it) {
            if (Same(*it, programName, exeFilename)) {
                out.push_back(*it);
            }
        }
        return out;
    }
    // One name per name key, in key order. When reports spell a name differently, the spelling met
    // first in report-key order is kept.
    std::vector<std::string> ReportedNames(const std::string& exeFilename,
                                           size_t limit) const override {
        std::lock_guard lock(mutex_);
        std::map<std::string, std::string> names;
        for (const auto& [key, r] : reports_) {
            if (KeyOf(r.exeFilename) == KeyOf(exeFilename)) {
                names.emplace(KeyOf(r.programName), r.programName);
            }
        }
        std::vector<std::string> out;
        for (auto it = names.begin(); it != names.end() && out.size() < limit; ++it) {
            out.push_back(it->second);
        }
        return out;
    }
    // versionX is compared as a string, so "1.10" orders below "1.9". Rejected keys are skipped,
    // and among equal versions the first in key order is kept.
    std::optional<Submission> HighestSubmission(const std::string& programName,
                                                const std::string& exeFilename,
                                                const std::string& aboveVersionX) const override {
        std::lock_guard lock(mutex_);
        std::optional<Submission> highest;
        for (const auto& [key, s] : submissions_) {
            if (Same(s, programName, exeFilename) && s.versionX > aboveVersionX &&
                !rejected_.contains(key) && (!highest || s.versionX > highest->versionX)) {
                highest = s;
            }
        }
        return highest;
    }
    // Returns the last pending URL row for the program; approved, superseded and rejected rows are
    // passed over.
    std::optional<UrlSubmission> NewestUrls(const std::string& programName,
                                            const std::string& exeFilename) const override {
        std::lock_guard lock(mutex_);
        for (auto it = urls_.rbegin(); it != urls_.rend(); ++it) {
            if (it->second == "pending" && Same(it->first, programName, exeFilename)) {
                return it->first;
            }
        }
        return std::nullopt;
    }
    // Counts distinct versions, so the same version sent from two installations counts once.
    size_t PendingVersionCount(const std::string& programName, const std::string& exeFilename,
                               const std::string& aboveVersionX) const override {
        std::lock_guard lock(mutex_);
        std::set<std::string> versions;
        for (const auto& [key, s] : submissions_) {
            if (Same(s, programName, exeFilename) && s.versionX > aboveVersionX &&
                !rejected_.contains(key)) {
                versions.insert(s.versionX);
            }
        }
        return versions.size();
    }
    size_t PendingUrlCount(const std::string& programName,
                           const std::string& exeFilename) const override {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(std::count_if(urls_.begin(), urls_.end(), [&](const auto& u) {
            return u.second == "pending" && Same(u.first, programName, exeFilename);
        }));
    }
    // Fails when the catalogue's latest version no longer equals previousVersion; an unknown
    // program counts as an empty one. A non-empty versionX must also equal the highest
    // non-rejected submission of any version. Only then is the record stored, its id being its
    // position.
    bool ApproveVersion(const CatalogueEntry& entry, const std::string& previousVersion,
                        const std::string& versionX, const ModerationRecord& record) override {
        if (failWrites) {
            throw StorageError("the disk is full");
        }
        {
            std::lock_guard lock(mutex_);
            const auto known =
                catalogue_.find(KeyOf(entry.programName) + "\n" + KeyOf(entry.exeFilename));
            if ((known == catalogue_.end() ? std::string() : known->second.latestVersion) !=
                previousVersion) {
                return false;
            }
            std::string highest;
            for (const auto& [key, s] : submissions_) {
                if (Same(s, entry.programName, entry.exeFilename) && !rejected_.contains(key)) {
                    highest = std::max(highest, s.versionX);
                }
            }
            if (!versionX.empty() && highest != versionX) {
                return false;
            }
            moderation_.push_back(record);
            moderation_.back().id = static_cast<int64_t>(moderation_.size());
        }
        // Runs outside the locked block because ImportCatalogue takes the mutex itself.
        ImportCatalogue({entry});
        return true;
    }
    // urlsId must be the newest pending id for the program. With pending ids 2 and 5, approving 5
    // marks 5 approved and 2 superseded, while approving 2 returns false and changes nothing.
    bool ApproveUrls(const CatalogueEntry& entry, int64_t urlsId,
                     const ModerationRecord& record) override {
        if (failWrites) {
            throw StorageError("the disk is full");
        }
        {
            std::lock_guard lock(mutex_);
            int64_t newest = 0;
            for (const auto& [urls, state] : urls_) {
                if (state == "pending" && Same(urls, entry.programName, entry.exeFilename)) {
                    newest = std::max(newest, urls.id);
                }
            }
            if (newest != urlsId) {
                return false;
            }
            for (auto& [urls, state] : urls_) {
                if (state == "pending" && urls.id <= urlsId &&
                    Same(urls, entry.programName, entry.exeFilename)) {
                    state = urls.id == urlsId ? "approved" : "superseded";
                }
            }
            moderation_.push_back(record);
            moderation_.back().id = static_cast<int64_t>(moderation_.size());
        }
        ImportCatalogue({entry});
        return true;
    }
    // Counts each submission key newly rejected, so one version sent from two installations adds
    // two, and keys already rejected add nothing. All pending URLs of the program are rejected
    // whatever the version. The record's values are overwritten with the two counts.
    size_t RejectPending(const std::string& programName, const std::string& exeFilename,
                         const std::string& aboveVersionX,
                         const ModerationRecord& record) override {
        std::lock_guard lock(mutex_);
        if (failWrites) {
            throw StorageError("the disk is full");
        }
        size_t versions = 0, urlsRejected = 0;
        for (const auto& [key, s] : submissions_) {
            if (Same(s, programName, exeFilename) && s.versionX > aboveVersionX) {
                versions += rejected_.insert(key).second;
            }
        }
        for (auto& [urls, state] : urls_) {
            if (state == "pending" && Same(urls, programName, exeFilename)) {
                state = "rejected";
                ++urlsRejected;
            }
        }
        moderation_.push_back(record);
        moderation_.back().id = static_cast<int64_t>(moderation_.size());
        moderation_.back().values = RejectedText(versions, urlsRejected);
        return versions + urlsRejected;
    }
    void
    ForEachModeration(const std::function<void(const ModerationRecord&)>& each) const override {
        std::lock_guard lock(mutex_);
        for (const auto& m : moderation_) {
            each(m);
        }
    }
    // Ids come from a counter that trimming does not reset. With keep 3, a fourth report leaves
    // ids 2, 3 and 4.
    void SaveCrashReport(const CrashReport& report, size_t keep) override {
        std::lock_guard lock(mutex_);
        if (failWrites) {
            throw StorageError("the disk is full");
        }
        crashReports_.push_back(report);
        crashReports_.back().id = ++lastCrashReport_;
        KeepNewest(crashReports_, keep);
    }
    void ForEachCrashReport(const std::function<void(const CrashReport&)>& each) const override {
        std::lock_guard lock(mutex_);
        for (const auto& r : crashReports_) {
            each(r);
        }
    }
    // Same as crash reports: ids keep rising while KeepNewest drops the oldest rows.
    void SaveFeedback(const Feedback& feedback, size_t keep) override {
        std::lock_guard lock(mutex_);
        if (failWrites) {
            throw StorageError("the disk is full");
        }
        feedback_.push_back(feedback);
        feedback_.back().id = ++lastFeedback_;
        KeepNewest(feedback_, keep);
    }
    void ForEachFeedback(const std::function<void(const Feedback&)>& each) const override {
        std::lock_guard lock(mutex_);
        for (const auto& f : feedback_) {
            each(f);
        }
    }

    // A build with the same file name is removed before the append, so the republished one becomes
    // the last, which LatestBuild returns.
    void PublishBuild(const PublishedBuild& build, const std::string& bytes) override {
        std::lock_guard lock(mutex_);
        if (failWrites) {
            throw StorageError("the disk is full");
        }
        std::erase_if(builds_, [&](const auto& b) { return b.first.fileName == build.fileName; });
        builds_.emplace_back(build, bytes);
    }
    std::optional<PublishedBuild> LatestBuild() const override {
        std::lock_guard lock(mutex_);
        if (builds_.empty()) {
            return std::nullopt;
        }
        return builds_.back().first;
    }
    std::optional<std::string> LoadBuildFile(const std::string& fileName) const override {
        std::lock_guard lock(mutex_);
        for (const auto& [build, bytes] : builds_) {
            if (build.fileName == fileName) {
                return bytes;
            }
        }
        return std::nullopt;
    }

    // The lists, without dates, as simply as they can be had.
    std::vector<ListedProgram> ListCatalogue(const std::string& filter) const override {
        std::lock_guard lock(mutex_);
        std::vector<ListedProgram> out;
        for (const auto& [key, e] : catalogue_) {
            if (Holds(e, filter)) {
                // at() cannot throw here, because ImportCatalogue adds an id for every key it adds
                // to catalogue_.
                const int64_t id = programIds_.at(key);
                out.push_back({.id = id,
                               .programName = e.programName,
                               .exeFilename = e.exeFilename,
                               .latestVersion = e.latestVersion,
                               .productUrl = e.productUrl,
                               .addedAt = "",
                               .updatedAt = "",
                               .linked = links_.contains(key)});
            }
        }
        return out;
    }
    // Newest first, up to limit notes whose name or exe key holds the filter.
    std::vector<Note> LatestNotes(const std::string& filter, size_t limit) const override {
        std::lock_guard lock(mutex_);
        std::vector<Note> out;
        for (auto it = notes_.rbegin(); it != notes_.rend() && out.size() < limit; ++it) {
            if (Holds(*it, filter)) {
                out.push_back(*it);
            }
        }
        return out;
    }
    // One row per program and version, ordered by that key and not by date. The submittedAt shown
    // is that of the first submission in key order.
    std::vector<SubmittedVersion> LatestVersions(const std::string& filter,
                                                 size_t limit) const override {
        std::lock_guard lock(mutex_);
        std::map<std::string, SubmittedVersion> versions;
        for (const auto& [key, s] : submissions_) {
            if (!rejected_.contains(key) && Holds(s, filter)) {
                versions.emplace(
                    KeyOf(s.programName) + "\n" + KeyOf(s.exeFilename) + "\n" + s.versionX,
                    SubmittedVersion{s.programName, s.exeFilename, s.versionX, s.submittedAt, ""});
            }
        }
        std::vector<SubmittedVersion> out;
        for (auto it = versions.begin(); it != versions.end() && out.size() < limit; ++it) {
            out.push_back(it->second);
        }
        return out;
    }
    // Newest first, pending and approved rows only; approved tells them apart.
    std::vector<UrlSubmission> LatestUrls(const std::string& filter, size_t limit) const override {
        std::lock_guard lock(mutex_);
        std::vector<UrlSubmission> out;
        for (auto it = urls_.rbegin(); it != urls_.rend() && out.size() < limit; ++it) {
            if ((it->second == "pending" || it->second == "approved") && Holds(it->first, filter)) {
                out.push_back(it->first);
                out.back().approved = it->second == "approved";
            }
        }
        return out;
    }
    // Reported programs outside the catalogue, or whose entry lacks a product or download URL.
    // There is one row per program, in key order, using the catalogue's spelling and URLs when the
    // program is known.
    std::vector<ReportedProgram> ProgramsMissingUrls(const std::string& filter,
                                                     size_t limit) const override {
        std::lock_guard lock(mutex_);
        std::map<std::string, ReportedProgram> programs;
        for (const auto& [key, r] : reports_) {
            const std::string program = KeyOf(r.programName) + "\n" + KeyOf(r.exeFilename);
            const auto entry = catalogue_.find(program);
            if (!Holds(r, filter) ||
                (entry != catalogue_.end() && !entry->second.productUrl.empty() &&
                 !entry->second.downloadUrl.empty())) {
                continue;
            }
            programs.emplace(
                program,
                entry == catalogue_.end()
                    ? ReportedProgram{r.programName, r.exeFilename, false, "", ""}
                    : ReportedProgram{entry->second.programName, entry->second.exeFilename, true,
                                      entry->second.productUrl, entry->second.downloadUrl});
        }
        std::vector<ReportedProgram> out;
        for (auto it = programs.begin(); it != programs.end() && out.size() < limit; ++it) {
            out.push_back(it->second);
        }
        return out;
    }
    void ImportSiteEntries(const std::vector<SiteEntry>& entries) override {
        std::lock_guard lock(mutex_);
        for (const SiteEntry& e : entries) {
            // Replaces entries by id; none is ever removed.
            site_[e.id] = e;
        }
    }
    // The filter is matched against the program name key only, not the exe key. An entry counts as
    // linked when any program link points at its id.
    std::vector<SiteEntry> ListSiteEntries(const std::string& filter, bool includeLinked,
                                           size_t limit) const override {
        std::lock_guard lock(mutex_);
        std::vector<SiteEntry> out;
        for (const auto& [id, e] : site_) {
            const bool linked = std::any_of(links_.begin(), links_.end(),
                                            [&](const auto& link) { return link.second == id; });
            if (out.size() < limit && KeyOf(e.programName).find(filter) != std::string::npos &&
                (includeLinked || !linked)) {
                out.push_back(e);
            }
        }
        return out;
    }
    // Checks the site entry, then the program number, then failWrites. A site entry ends up linked
    // to one program only: earlier links to it are erased, and the program's own earlier link is
    // overwritten.
    SiteLinking LinkSiteEntry(const std::string& siteId, int64_t programId) override {
        std::lock_guard lock(mutex_);
        if (!site_.contains(siteId)) {
            return SiteLinking::NoSiteEntry;
        }
        const auto program = std::find_if(programIds_.begin(), programIds_.end(),
                                          [&](const auto& p) { return p.second == programId; });
        if (program == programIds_.end()) {
            return SiteLinking::NoProgram;
        }
        if (failWrites) {
            throw StorageError("the disk is full");
        }
        std::erase_if(links_, [&](const auto& link) { return link.second == siteId; });
        links_[program->first] = siteId;
        return SiteLinking::Linked;
    }
    std::optional<SiteEntry> SiteEntryOf(const std::string& programName,
                                         const std::string& exeFilename) const override {
        std::lock_guard lock(mutex_);
        const auto link = links_.find(KeyOf(programName) + "\n" + KeyOf(exeFilename));
        // at() holds because link targets are checked on linking and site entries are never
        // removed.
        return link == links_.end() ? std::nullopt
                                    : std::optional<SiteEntry>(site_.at(link->second));
    }

    std::map<std::string, std::string> details;
    // Counts stored reports, one per installation and program.
    size_t ReportCount() const { return reports_.size(); }

private:
    // Drops rows from the front, which are the oldest; a keep of zero empties the vector.
    template <typename Row> static void KeepNewest(std::vector<Row>& rows, size_t keep) {
        if (rows.size() > keep) {
            rows.erase(rows.begin(), rows.end() - static_cast<std::ptrdiff_t>(keep));
        }
    }
    template <typename Row>
    static bool Same(const Row& row, const std::string& programName,
                     const std::string& exeFilename) {
        // Compares keys, so rows match however the names are cased.
        return KeyOf(row.programName) == KeyOf(programName) &&
               KeyOf(row.exeFilename) == KeyOf(exeFilename);
    }
    // Whether a row's keys hold a filter key.
    template <typename Row> static bool Holds(const Row& row, const std::string& filter) {
        return KeyOf(row.programName).find(filter) != std::string::npos ||
               KeyOf(row.exeFilename).find(filter) != std::string::npos;
    }

    // Mutable so const readers can lock it. It is not recursive, which is why the approvals
    // release it before calling ImportCatalogue.
    mutable std::mutex mutex_;
    std::vector<Note> notes_;
    // States are pending, approved, superseded and rejected. Only pending rows count in
    // NewestUrls, PendingUrlCount and the approvals.
    std::vector<std::pair<UrlSubmission, std::string>> urls_; // with its state
    std::set<std::string> rejected_;                          // keys of submissions_
    // Keyed by program name key and exe key, joined by a newline.
    std::map<std::string, CatalogueEntry> catalogue_;
    std::map<std::string, Report> reports_;
    std::map<std::string, Submission> submissions_;
    std::map<std::string, Account> accounts_;
    std::map<std::string, std::string> hashes_; // password hashes by name key
    std::map<std::string, std::string> icons_;
    std::map<std::string, int64_t> programIds_; // catalogue numbers by program key
    std::map<std::string, SiteEntry> site_;     // by id
    std::map<std::string, std::string> links_;  // site ids by program key
    std::vector<CrashReport> crashReports_;
    std::vector<Feedback> feedback_;
    std::vector<ModerationRecord> moderation_;
    // Last id handed out, so ids keep rising after old rows are dropped.
    int64_t lastCrashReport_ = 0;
    int64_t lastFeedback_ = 0;
    std::vector<std::pair<PublishedBuild, std::string>> builds_; // in order of publishing
};

} // namespace torvik::server::testing
