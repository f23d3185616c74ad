/*
 * Builds the multipart forms for posting a program note, for the custom program search and for a
 * moderator's verdict, and reads the replies to the note and the search. Each function stands
 * alone: the forms are posted elsewhere, and each reply reader takes the reply's lines and reads
 * one named value through IniSectionValue.
 */
#include "exchange/Contributions.h"

#include "common/PathUtils.h"
#include "common/Text.h"
#include "protocol/IniSections.h"
#include "service/ServiceTransport.h"

namespace torvik {
namespace {

// Maps each verdict to the form's "mode" text; the final return is reached only by a value outside
// the three listed.
const wchar_t* ModeOf(ModerationAction action) {
    switch (action) {
    case ModerationAction::ApproveVersion:
        return L"community_approve_app";
    case ModerationAction::ApproveUrl:
        return L"community_approve_app_url";
    case ModerationAction::TakeOffline:
        return L"community_reject_app";
    }
    return L"";
}

} // namespace

// Built field by field so that the order is exactly the header's, with "username" before "mode";
// every field goes in even when empty.
MultipartFields CommunityPostNoteRequest(const std::wstring& build, const std::wstring& header,
                                         const std::wstring& programName,
                                         const std::wstring& exeFilename, const ProgramNote& note) {
    MultipartFields form;
    form.AddText(L"build", build);
    form.AddText(L"header", header);
    form.AddText(L"username", note.alias);
    form.AddText(L"mode", L"community_post_note");
    form.AddText(L"program_name", programName);
    form.AddText(L"exe_filename", exeFilename);
    form.AddText(L"comment", note.comment);
    form.AddText(L"tags", note.tags);
    form.AddText(L"product_url", note.productUrl);
    form.AddText(L"download_url", note.downloadUrl);
    return form;
}

bool PostNoteAccepted(const std::vector<std::wstring>& replyLines) {
    // No trimming or case folding is done here before the comparison.
    return IniSectionValue(L"reply", replyLines) == L"ok";
}

MultipartFields CustomProgramSearchRequest(const std::wstring& build, const std::wstring& header,
                                           const std::wstring& exeFile,
                                           const std::vector<std::wstring>& detailsLines) {
    // For exeFile "C:\Apps\tool.exe" the form gets "tool.exe" and "C:\Apps\"; the details lines
    // travel as one text value.
    MultipartFields form = NewServiceRequest(build, header, L"custom_program_search");
    form.AddText(L"program_exe_fn", ExtractFileName(exeFile));
    form.AddText(L"program_exe_path", ExtractFilePath(exeFile));
    form.AddText(L"program_details", JoinLines(detailsLines));
    return form;
}

std::wstring CustomProgramSearchResult(const std::vector<std::wstring>& replyLines) {
    return IniSectionValue(L"search_result", replyLines);
}

MultipartFields ModerationRequest(const std::wstring& build, const std::wstring& header,
                                  ModerationAction action, const std::wstring& programName,
                                  const std::wstring& exeFilename,
                                  const std::optional<std::wstring>& shownSubmission) {
    MultipartFields form = NewServiceRequest(build, header, ModeOf(action));
    form.AddText(L"program_name", programName);
    form.AddText(L"exe_filename", exeFilename);
    // The shown submission goes in only for an approval and is dropped for TakeOffline even when
    // given: ApproveUrl with "17" adds urls_id = "17", ApproveVersion with "2.1" adds version =
    // "2.1".
    if (shownSubmission && action != ModerationAction::TakeOffline) {
        form.AddText(action == ModerationAction::ApproveVersion ? L"version" : L"urls_id",
                     *shownSubmission);
    }
    return form;
}

} // namespace torvik
