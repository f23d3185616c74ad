/*
 * Builds the "check_for_updates" request: each record that may be sent becomes one "|"-joined
 * line, and the lines are compressed into one file part of the form. ExecutablesWithDetails
 * applies the same Status test and the same FlagSendDetailsToServer test that decides the details
 * field, so its list names exactly the records whose lines carry details.
 */
#include "exchange/CheckRequest.h"

#include "common/DateText.h"
#include "common/PathUtils.h"
#include "common/Text.h"
#include "protocol/Compression.h"
#include "protocol/Split.h"
#include "service/ServiceTransport.h"

namespace torvik {
namespace {

std::wstring DetailsField(const std::wstring& details) {
    // CR LF is replaced first so it becomes one "<br>"; a lone CR or LF then becomes one "<br>"
    // too, so "a\r\nb" gives "a<br>b", not "a<br><br>b".
    return ReplaceAll(ReplaceAll(ReplaceAll(details, L"\r\n", L"<br>"), L"\r", L"<br>"), L"\n",
                      L"<br>");
}

} // namespace

std::wstring ProgramLine(const TProgramRecord& record, const std::wstring& programFilesFolder) {
    // Twelve fields in the order the service reads them; the last is empty when details may not be
    // sent.
    const std::wstring fields[] = {
        record.ProgramName,
        _x_StringReplace_IC(record.TargetExePath, programFilesFolder, L""),
        record.TargetExeFilename,
        record.TargetExeVersion,
        record.TargetExeVersionX,
        std::to_wstring(record.TargetExeVersion1),
        std::to_wstring(record.TargetExeVersion2),
        std::to_wstring(record.TargetExeVersion3),
        std::to_wstring(record.TargetExeVersionB),
        DateTimeToStrX_noms(record.TargetExeDateM),
        std::to_wstring(record.TargetExeSize),
        record.FlagSendDetailsToServer ? DetailsField(record.TargetExeDetails) : std::wstring(),
    };
    std::wstring line;
    for (const auto& field : fields) {
        // Comparing addresses finds the first field, so a "|" goes before every later field and
        // none leads the line.
        if (&field != &fields[0]) {
            line += L'|';
        }
        line += field;
    }
    return line;
}

std::vector<std::wstring> CheckProgramLines(const ProgramLists::RecordList& programs,
                                            const std::wstring& programFilesFolder) {
    std::vector<std::wstring> lines;
    for (const auto& record : programs) {
        // Only records with Status New or above go out.
        if (record->Status >= ProgramStatus::New) {
            lines.push_back(ProgramLine(*record, programFilesFolder));
        }
    }
    return lines;
}

std::vector<std::wstring> ExecutablesWithDetails(const ProgramLists::RecordList& programs) {
    std::vector<std::wstring> executables;
    for (const auto& record : programs) {
        if (record->Status >= ProgramStatus::New && record->FlagSendDetailsToServer) {
            executables.push_back(MakeFn(record->TargetExePath, record->TargetExeFilename));
        }
    }
    return executables;
}

MultipartFields CheckForUpdatesRequest(const std::wstring& build, const std::wstring& header,
                                       const std::vector<std::wstring>& programLines) {
    MultipartFields form = NewServiceRequest(build, header, L"check_for_updates");
    // Sent with an empty file name as the part's file name.
    form.AddBinary(L"programs_list_zlib_UTF8_nouu", L"",
                   ZlibCompressText(LinesToText(programLines)));
    return form;
}

} // namespace torvik
