/*
 * Describes each community list the service offers (request mode, reply section, column titles,
 * and which 1-based reply field fills each column), then builds its request and reads its rows
 * from that layout. The download-site and catalogue lists send a "search_all" flag where the
 * others send an order. MergeHippoRequest and MergeAccepted send a merge of two ids and judge the
 * service's answer.
 */
#include "exchange/CommunityLists.h"

#include "common/Text.h"
#include "inventory/UrlText.h"
#include "protocol/IniSections.h"
#include "protocol/Split.h"
#include "service/ServiceTransport.h"

namespace torvik {
namespace {

const CommunityListLayout kOnlineSearch{
    L"search_programs",
    L"results",
    {L"Program name", L"Filename", L"Version", L"Popularity", L"Last updated", L"URL"},
    {1, 2, 3, 5, 4, 6},
    5};
const CommunityListLayout kLatestComments{
    L"get_latest_comments",
    L"latest_comments",
    {L"Program name", L"Executable", L"Version", L"Comments", L"Submission Date", L"Popularity"},
    {1, 2, 3, 4, 5, 6}};
const CommunityListLayout kLatestUpdates{
    L"get_latest_updates",
    L"latest_updates",
    {L"Program name", L"Executable", L"Version", L"URL", L"Submission Date", L"Popularity"},
    {1, 2, 3, 4, 5, 6}};
const CommunityListLayout kLatestUrls{L"get_latest_urls",
                                      L"latest_urls",
                                      {L"Program name", L"Executable", L"Version", L"Product URL",
                                       L"Download URL", L"Submission Date", L"Popularity"},
                                      {1, 2, 3, 4, 5, 6, 7},
                                      -1,
                                      {3, 4},
                                      8};
const CommunityListLayout kMissingUrls{
    L"get_pending_programs",
    L"programs_missing_url",
    {L"Program name", L"Executable", L"Version", L"Status", L"Popularity"},
    {1, 2, 3, 4, 5}};
const CommunityListLayout kDownloadSite{
    L"get_hippo_right",
    L"hippo_right",
    {L"ID", L"Program name", L"Program URL", L"program_name_and_ver", L"input_date", L"updated_dt"},
    {1, 2, 3, 4, 5, 6}};
const CommunityListLayout kCatalogue{L"get_hippo_left",
                                     L"hippo_left",
                                     {L"ID", L"Program name", L"exe_filename", L"last_version",
                                      L"input_date", L"updated_dt", L"Popularity"},
                                     {1, 2, 3, 4, 5, 6, 7}};

// The two lists whose requests carry "search_all" instead of "order".
bool IsMergeList(CommunityList list) {
    return list == CommunityList::DownloadSite || list == CommunityList::Catalogue;
}

} // namespace

const CommunityListLayout& LayoutOf(CommunityList list) {
    switch (list) {
    case CommunityList::OnlineSearch:
        return kOnlineSearch;
    case CommunityList::LatestComments:
        return kLatestComments;
    case CommunityList::LatestUpdates:
        return kLatestUpdates;
    case CommunityList::LatestUrls:
        return kLatestUrls;
    case CommunityList::MissingUrls:
        return kMissingUrls;
    case CommunityList::DownloadSite:
        return kDownloadSite;
    case CommunityList::Catalogue:
        return kCatalogue;
    }
    // A value outside the named lists gets the online search layout.
    return kOnlineSearch;
}

MultipartFields CommunityListRequest(const std::wstring& build, const std::wstring& header,
                                     CommunityList list, const CommunityListQuery& query) {
    MultipartFields form = NewServiceRequest(build, header, LayoutOf(list).mode);
    form.AddText(L"filter",
                 list == CommunityList::OnlineSearch ? Trim(query.filter) : query.filter);
    if (IsMergeList(list)) {
        form.AddText(L"search_all", query.searchAll ? L"1" : L"0");
    } else {
        form.AddText(L"order", std::to_wstring(query.order));
    }
    return form;
}

std::vector<std::vector<std::wstring>> CommunityListRows(CommunityList list,
                                                         const std::vector<std::wstring>& lines) {
    const CommunityListLayout& layout = LayoutOf(list);
    std::vector<std::vector<std::wstring>> rows;
    for (const std::wstring& line : GetIniSectionInternal(layout.section, lines, false)) {
        const std::vector<std::wstring> fields = _x_Split(line, L"|", true);
        std::vector<std::wstring> row;
        row.reserve(layout.fields.size());
        for (const int field : layout.fields) {
            // Layout fields are 1-based; a line with fewer fields leaves the missing columns
            // empty, so 4 fields in a 6-column layout give two empty cells.
            const size_t index = static_cast<size_t>(field - 1);
            row.push_back(index < fields.size() ? fields[index] : std::wstring());
        }
        // A negative column means the list has no URL column to trim.
        if (layout.urlColumn >= 0) {
            row[static_cast<size_t>(layout.urlColumn)] =
                TrimUrl(row[static_cast<size_t>(layout.urlColumn)]);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<bool> CommunityListLinkRows(CommunityList list,
                                        const std::vector<std::wstring>& lines) {
    const CommunityListLayout& layout = LayoutOf(list);
    std::vector<bool> links;
    // One entry per section line, in the same order as CommunityListRows, so the two index alike;
    // a list without a state field gets false for every row, and a row is true only when its state
    // is exactly "approved".
    for (const std::wstring& line : GetIniSectionInternal(layout.section, lines, false)) {
        const std::vector<std::wstring> fields = _x_Split(line, L"|", true);
        const auto state = static_cast<size_t>(layout.linkStateField - 1);
        links.push_back(layout.linkStateField > 0 && state < fields.size() &&
                        fields[state] == L"approved");
    }
    return links;
}

MultipartFields MergeHippoRequest(const std::wstring& build, const std::wstring& header,
                                  const std::wstring& hippoId, const std::wstring& torvikId) {
    // Built field by field here rather than through NewServiceRequest, with the mode after the
    // ids.
    MultipartFields form;
    form.AddText(L"build", build);
    form.AddText(L"header", header);
    form.AddText(L"hippo_id", hippoId);
    form.AddText(L"torvik_id", torvikId);
    form.AddText(L"mode", L"merge_hippo");
    return form;
}

bool MergeAccepted(const std::wstring& replyText) {
    // Letter case and surrounding blanks are ignored, so "OK" is accepted and "okay" is not.
    return LowerCaseAscii(Trim(replyText)) == L"ok";
}

} // namespace torvik
