/*
 * Handles the community request modes. AddTo registers each mode name with a handler bound to this
 * object. Each handler checks its fields against the configured length limits with FieldFault,
 * rejects blank program names, calls CommunityService and renders the answer with ReplyText or as
 * an error reply. The three moderation modes share Moderate, which calls the CommunityService
 * member it is given and maps the Moderated outcome to a reply. PostNote and Moderate turn a
 * StorageError into a retry message.
 */
#include "server/CommunityModes.h"

#include "server/ProgramLines.h"
#include "server/ProgramPageId.h"
#include "server/ReplyText.h"

namespace torvik::server {
namespace {

// The program of a request, both names given; nothing when a name is
// blank. The fields were checked to be there.
bool NamesProgram(const FormFields& fields) {
    // Field is dereferenced unchecked, because callers run FieldFault on both names first. A name
    // of only whitespace counts as blank.
    return !Trim(*Field(fields, "program_name")).empty() &&
           !Trim(*Field(fields, "exe_filename")).empty();
}
constexpr const char* kNoProgram = "the program name or file name is empty";

// The client splits a note's line at the first ">>>": none may come
// before the separator, nor after it (the text would be cut there).
std::string WithoutSeparator(std::string text) {
    // A space goes in after the second ">" of each match. The search resumes at the same position,
    // which no longer matches, so ">>>>" becomes ">> >>".
    for (size_t at = text.find(">>>"); at != std::string::npos; at = text.find(">>>", at)) {
        text.insert(at + 2, " ");
    }
    return text;
}

std::string NoteLine(const Note& note) {
    std::string heading = WithoutSeparator(NoteHeading(note));
    if (heading.back() == '>') {
        heading += ' '; // or the separator would begin a character early
    }
    // Line breaks in the comment become <br> before the separator is broken, so each note stays on
    // one reply line.
    return ReplyLineText(heading + ">>>" + WithoutSeparator(LineBreaksAs(note.comment, "<br>")));
}

} // namespace

CommunityModes::CommunityModes(CommunityService& community, CommunityLimits limits)
    : community_(community), limits_(limits) {}

// The handlers capture this, so they must not be called after this object is gone.
void CommunityModes::AddTo(std::map<std::string, ModeHandler>& modes) {
    modes["community_get_notes"] = [this](const FormFields& f) { return GetNotes(f); };
    modes["community_post_note"] = [this](const FormFields& f) { return PostNote(f); };
    modes["custom_program_search"] = [this](const FormFields& f) { return Search(f); };
    modes["community_approve_app"] = [this](const FormFields& f) { return ApproveVersion(f); };
    modes["community_approve_app_url"] = [this](const FormFields& f) { return ApproveUrls(f); };
    modes["community_reject_app"] = [this](const FormFields& f) { return Reject(f); };
}

std::string CommunityModes::GetNotes(const FormFields& fields) {
    if (const auto fault =
            FieldFault(fields, {{"program_name", limits_.name}, {"exe_filename", limits_.name}})) {
        return ErrorReply(*fault);
    }
    if (!NamesProgram(fields)) {
        return ErrorReply(kNoProgram);
    }
    // The names are trimmed before the lookup, and a missing installation is passed as empty text.
    const auto details = community_.ProgramDetails(
        std::string(Trim(*Field(fields, "program_name"))),
        std::string(Trim(*Field(fields, "exe_filename"))), InstallationField(fields).value_or(""));
    ReplyText reply;
    reply.Section("community_notes");
    for (const Note& note : details.notes) {
        reply.Line(NoteLine(note));
    }
    reply.ValueSection("product_url", details.entry ? details.entry->productUrl : "");
    reply.ValueSection("download_url", details.entry ? details.entry->downloadUrl : "");
    // The download site's page and version, once a moderator linked the
    // program to its entry there.
    reply.ValueSection("filehippo_url", details.site ? details.site->programUrl : "");
    reply.ValueSection("filehippo_version", details.site ? details.site->version : "");
    // Built from the names details returns, not from the request's fields.
    reply.ValueSection("program_id_enc", ProgramPageId(details.programName, details.exeFilename));
    reply.Section("new_versions");
    for (const VersionCount& count : details.newer) {
        reply.Line(NewerVersionText(count));
    }
    reply.ValueSection("popularity", PopularityText(details.installations));
    // For moderators: the submissions their approvals name.
    if (details.pendingVersion) {
        reply.ValueSection("pending_version", *details.pendingVersion);
    }
    if (details.pendingUrls) {
        reply.ValueSection("pending_urls", *details.pendingUrls);
    }
    return std::move(reply).Take();
}

std::string CommunityModes::PostNote(const FormFields& fields) {
    // The installation is checked before the field limits, so a post without one gets kNoUserId
    // whatever else it holds.
    const std::optional<std::string> installation = InstallationField(fields);
    if (!installation) {
        return ErrorReply(kNoUserId);
    }
    if (const auto fault = FieldFault(fields, {{"username", limits_.alias},
                                               {"program_name", limits_.name},
                                               {"exe_filename", limits_.name},
                                               {"comment", limits_.comment},
                                               {"tags", limits_.tags},
                                               {"product_url", limits_.url},
                                               {"download_url", limits_.url}})) {
        return ErrorReply(*fault);
    }
    if (!NamesProgram(fields)) {
        return ErrorReply(kNoProgram);
    }
    try {
        // The fields are passed untrimmed, unlike the names in GetNotes and Moderate. Contribute
        // returning false means there was nothing to store.
        if (!community_.Contribute({.installation = *installation,
                                    .alias = *Field(fields, "username"),
                                    .programName = *Field(fields, "program_name"),
                                    .exeFilename = *Field(fields, "exe_filename"),
                                    .comment = *Field(fields, "comment"),
                                    .tags = *Field(fields, "tags"),
                                    .productUrl = *Field(fields, "product_url"),
                                    .downloadUrl = *Field(fields, "download_url")})) {
            return ErrorReply("nothing to store: the comment and both URLs are empty");
        }
    } catch (const StorageError&) {
        return ErrorReply("the post could not be recorded; please try again later");
    }
    return ValueReply("reply", "ok");
}

std::string CommunityModes::Search(const FormFields& fields) {
    if (const auto fault = FieldFault(fields, {{"program_exe_fn", limits_.name},
                                               {"program_exe_path", limits_.name},
                                               {"program_details", limits_.details}})) {
        return ErrorReply(*fault);
    }
    // Only the file name must be non-blank; the path and the details may be empty.
    const std::string exe(Trim(*Field(fields, "program_exe_fn")));
    if (exe.empty()) {
        return ErrorReply("the field program_exe_fn is empty");
    }
    const std::optional<std::string> name = community_.FindProgramName(
        exe, *Field(fields, "program_exe_path"), *Field(fields, "program_details"));
    ReplyText reply;
    // One name at most: the client takes the section's whole value as the
    // name of the program it adds.
    reply.ValueSection("search_result", name.value_or(""));
    return std::move(reply).Take();
}

std::string CommunityModes::ApproveVersion(const FormFields& fields) {
    // The "version" field, when present, names the submission the moderator saw.
    return Moderate(fields, &CommunityService::ApproveVersion, "approve versions", "version");
}

std::string CommunityModes::ApproveUrls(const FormFields& fields) {
    return Moderate(fields, &CommunityService::ApproveUrls, "approve URLs", "urls_id");
}

std::string CommunityModes::Reject(const FormFields& fields) {
    // Reject names no submission: with nullptr, Moderate passes an empty optional.
    return Moderate(fields, &CommunityService::Reject, "take submissions offline", nullptr);
}

std::string CommunityModes::Moderate(const FormFields& fields, Decision decision, const char* what,
                                     const char* named) {
    if (const auto fault =
            FieldFault(fields, {{"program_name", limits_.name}, {"exe_filename", limits_.name}})) {
        return ErrorReply(*fault);
    }
    // Absent in the requests of older programs, which cannot name one.
    std::optional<std::string> submission;
    // The named field is length-checked only when present; when it is absent, submission stays
    // empty and the service decides without it.
    if (const std::string* value = named == nullptr ? nullptr : Field(fields, named)) {
        if (const auto fault = FieldFault(fields, {{named, limits_.submission}})) {
            return ErrorReply(*fault);
        }
        submission = *value;
    }
    if (!NamesProgram(fields)) {
        return ErrorReply(kNoProgram);
    }
    // A request without an installation is passed on as empty text.
    const std::optional<std::string> installation = InstallationField(fields);
    try {
        // Calls the member that the caller chose, on community_, with the trimmed names.
        switch ((community_.*decision)(
            installation.value_or(""), std::string(Trim(*Field(fields, "program_name"))),
            std::string(Trim(*Field(fields, "exe_filename"))), submission)) {
        case CommunityService::Moderated::Done:
            // The client only screens the reply.
            return "";
        case CommunityService::Moderated::NotModerator:
            return ErrorReply(std::string("only moderators may ") + what);
        case CommunityService::Moderated::NothingPending:
            return ErrorReply("nothing of this program is waiting for approval");
        case CommunityService::Moderated::NotInCatalogue:
            return ErrorReply("the program is not in the catalogue; approve a version first");
        case CommunityService::Moderated::NotTheOneNamed:
            return ErrorReply("the submission shown is no longer the one waiting for approval; "
                              "look at the program again");
        case CommunityService::Moderated::Ambiguous:
            return ErrorReply("more than one submission of this program is waiting for approval; "
                              "update the program to approve the one it shows");
        }
    } catch (const StorageError&) {
    }
    // Reached after a StorageError, and also when the outcome matches none of the cases above.
    return ErrorReply("the decision could not be recorded; please try again later");
}

} // namespace torvik::server
