#pragma once
#include <string>
#include <vector>

#include "protocol/Multipart.h"

namespace torvik {

// The lists of the community pages, each one request and one reply section.
enum class CommunityList {
    OnlineSearch,   // "search_programs": the service's program database
    LatestComments, // "get_latest_comments"
    LatestUpdates,  // "get_latest_updates"
    LatestUrls,     // "get_latest_urls"
    MissingUrls,    // "get_pending_programs": programs nobody gave a URL yet
    DownloadSite,   // "get_hippo_right": the download site's programs (staff)
    Catalogue,      // "get_hippo_left": the service's programs to merge (staff)
};
inline constexpr CommunityList kCommunityLists[] = {
    CommunityList::OnlineSearch, CommunityList::LatestComments, CommunityList::LatestUpdates,
    CommunityList::LatestUrls,   CommunityList::MissingUrls,    CommunityList::DownloadSite,
    CommunityList::Catalogue,
};

// How a list's reply fills its view.
struct CommunityListLayout {
    std::wstring mode;
    std::wstring section;
    // Column captions, in the view's order.
    std::vector<std::wstring> columns;
    // The reply field (1 = the first) each column shows.
    std::vector<int> fields;
    // The column shown through TrimUrl; -1 for none.
    int urlColumn = -1;
    // The columns whose web addresses are links, and the reply field that
    // says whether a row's are: only a row whose field is "approved" has
    // links (a URL users proposed is followed only once a moderator took
    // it); 0 for a list without links.
    std::vector<int> linkColumns{};
    int linkStateField = 0;
};
const CommunityListLayout& LayoutOf(CommunityList list);

// What the user asked for above a list.
struct CommunityListQuery {
    std::wstring filter;
    int order = 0;          // "Popularity", "Input Date", "Randomly": 0, 1, 2
    bool searchAll = false; // the merge lists' "search all"
};

// "build", "header", "mode", then "filter" and "order" (the merge lists:
// "search_all" instead, "1" or "0"). The online search sends its filter
// trimmed, the other lists send it as typed.
MultipartFields CommunityListRequest(const std::wstring& build, const std::wstring& header,
                                     CommunityList list, const CommunityListQuery& query);

// The rows of the list's section: one per line, the caption first, then the
// sub-items, each the trimmed reply field its column shows. A line with
// fewer fields than the list needs leaves the missing cells empty. No
// section: no rows.
std::vector<std::vector<std::wstring>> CommunityListRows(CommunityList list,
                                                         const std::vector<std::wstring>& lines);

// Per row of CommunityListRows, whether its link columns are links.
std::vector<bool> CommunityListLinkRows(CommunityList list, const std::vector<std::wstring>& lines);

// "Merge": "build", "header", "hippo_id" (the download site's row),
// "torvik_id" (the service's row), then "mode" = "merge_hippo".
MultipartFields MergeHippoRequest(const std::wstring& build, const std::wstring& header,
                                  const std::wstring& hippoId, const std::wstring& torvikId);
// Whether the reply's whole text (its lines joined), trimmed and
// lower-cased, is "ok": the merge was done.
bool MergeAccepted(const std::wstring& replyText);

} // namespace torvik
