/*
 * Reads a check's reply, section by section, into the records of the temporary or live program
 * list and the counters shown above it. Lines of "[results]" and "[community_results]" are split
 * on "|" and matched to records by name and file name through the lists' index lookups. ApplyReply
 * clears every record's server version and notes first, so a record the reply leaves out ends as
 * "?" and NotInDatabase unless it is excluded, missing or without version info. CounterLabelOf,
 * HoldsCheckSections and MarkDetailsSent serve the caller around ApplyReply.
 */
#include "exchange/CheckReply.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "common/PathUtils.h"
#include "common/Text.h"
#include "inventory/VersionText.h"
#include "protocol/IniSections.h"
#include "protocol/Split.h"

namespace torvik {
namespace {

TProgramRecord* FindRecord(const ReplyTarget& target, const std::wstring& name,
                           const std::wstring& fileName) {
    // The temp flag picks both the lookup and, through Records(), the list the index points into,
    // so the two always agree.
    const std::optional<size_t> index = target.temp
                                            ? target.lists.GetProgramIdxTemp(name, fileName)
                                            : target.lists.GetProgramIdxLive(name, fileName);
    return index ? target.Records()[*index].get() : nullptr;
}

// The records of a section's lines that have exactly the given number of
// fields; other lines are ignored.
std::vector<std::vector<std::wstring>> Records(const std::vector<std::wstring>& lines,
                                               const std::wstring& section, size_t fields) {
    std::vector<std::vector<std::wstring>> records;
    for (const auto& line : GetIniSectionInternal(section, lines, false)) {
        auto record = _x_Split(line, L"|", true);
        // A line with a field count other than the one asked for is dropped; a "|" inside a name
        // gives one field too many, so that program gets no answer.
        if (record.size() == fields) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

} // namespace

CounterLabel CounterLabelOf(int64_t count) {
    // Emphasised only above 0; zero and negative counts show plain.
    return {IntToStrN(count), count > 0};
}

bool HoldsCheckSections(const std::vector<std::wstring>& lines) {
    static const wchar_t* const kHeaders[] = {L"[recheck_str]", L"[results]",
                                              L"[community_results]", L"[total_points]"};
    // True as soon as any line equals one of the four headers exactly; a reply with none of them
    // is treated as no answer.
    return std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
        return std::any_of(std::begin(kHeaders), std::end(kHeaders),
                           [&](const wchar_t* header) { return line == header; });
    });
}

void MarkDetailsSent(const std::vector<std::wstring>& executables, TCachedLibrary& cache,
                     ReplyView& view) {
    for (const auto& exe : executables) {
        // A null result means no valid row; every row found sets CacheModified so the cache gets
        // written.
        if (TCachedLibraryRecord* cached = cache.GetCachedRecordIdx(exe)) {
            cached->AlreadySentToServer = L"1";
            cache.CacheModified = true;
        } else {
            view.PopupMsg(L"program not found in cache: " + ExtractFileName(exe));
        }
    }
}

void ApplyReply(const std::vector<std::wstring>& lines, const ReplyTarget& target, ReplyView& view,
                std::wstring& recheckText) {
    // Returns before anything is cleared, so the records keep the previous reply's values.
    if (lines.empty()) {
        view.ShowMessage(L"No reply from server");
        return;
    }
    // Cleared so values from an earlier reply do not survive for programs this reply leaves out.
    for (const auto& record : target.Records()) {
        record->ServerVersion.clear();
        record->ReceivedNotes.clear();
    }
    recheckText = IniSectionValue(L"recheck_str", lines);

    // Field order: name, file name, version, extended version, URL, comments, status, icon flag
    // ("1" means needed).
    for (const auto& fields : Records(lines, L"[results]", 8)) {
        if (TProgramRecord* record = FindRecord(target, fields[0], fields[1])) {
            record->ServerVersion = fields[2];
            record->ServerVersionX = fields[3];
            record->ReceivedUrl = fields[4];
            record->ReceivedComments = fields[5];
            // A non-decimal status raises here; records filled by earlier lines keep their new
            // values.
            record->ReceivedStatus = StrToInt(fields[6]);
            record->IconNeeded = fields[7] == L"1";
        }
    }

    CheckCounters counters;
    std::vector<int32_t> unknownStatuses;
    for (const auto& record : target.Records()) {
        if (record->Status == ProgramStatus::Excluded || record->Status == ProgramStatus::Missing) {
            continue;
        }
        // A record without version info gets NoVersionInfo whatever the reply said about it.
        if (record->TargetExeVersion == L"--") {
            record->Status = ProgramStatus::NoVersionInfo;
        } else if (!record->ServerVersion.empty()) {
            ++counters.answered;
            record->Status = record->ReceivedStatus;
            switch (record->Status) {
            case ProgramStatus::NewerVersion:
                ++counters.newVersions;
                break;
            case ProgramStatus::UpToDate:
                ++counters.upToDate;
                break;
            case ProgramStatus::OwnSubmission:
                ++counters.submissions;
                break;
            // The record keeps the unknown status; each value is listed once, so two records with
            // 7 and one with 9 give "Unknown status: 7, 9".
            default:
                if (std::find(unknownStatuses.begin(), unknownStatuses.end(), record->Status) ==
                    unknownStatuses.end()) {
                    unknownStatuses.push_back(record->Status);
                }
                break;
            }
        } else {
            record->ServerVersion = L"?";
            record->Status = ProgramStatus::NotInDatabase;
        }
    }

    if (!unknownStatuses.empty()) {
        // One box for the whole reply: a service that speaks a newer
        // protocol would otherwise stack one modal box per program.
        std::wstring values;
        for (const int32_t status : unknownStatuses) {
            values += (values.empty() ? L"" : L", ") + std::to_wstring(status);
        }
        view.ShowMessage(L"Unknown status: " + values);
    }

    // Field order: name, file name, version, user count. Each match also counts as answered, so a
    // program in both sections is counted twice.
    for (const auto& fields : Records(lines, L"[community_results]", 4)) {
        if (TProgramRecord* record = FindRecord(target, fields[0], fields[1])) {
            ++counters.answered;
            std::wstring& notes = record->ReceivedNotes;
            if (!notes.empty()) {
                notes += L", ";
            }
            // Notes accumulate per record: a count "1" reads "1 user has …", "3" reads "3 users
            // have …", joined by ", ".
            notes += fields[3] + (fields[3] == L"1" ? L" user has " : L" users have ") +
                     VersionX_ToStr(fields[2]);
        }
    }
    view.RepaintProgramList();

    const std::wstring total = IniSectionValue(L"total_points", lines);
    // An absent total leaves the counter at 0; a total that does not parse also gives 0.
    if (!total.empty()) {
        counters.total = ParseDecimal(total).value_or(0);
    }
    view.ShowCounters(counters);
}

} // namespace torvik
