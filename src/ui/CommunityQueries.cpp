/*
 * Runs the community list queries and the actions on their rows. Each request goes through Post,
 * which shows the please-wait panel only around the service call and then screens the reply; when
 * screening yields no lines, the calling action stops without a word. Query stores each list's
 * rows and link flags in shown_, and LinkAt reads them back so that a click opens only approved
 * links. The view's selected rows feed the merge, the program choice and the website visit.
 */
#include "ui/CommunityQueries.h"

#include <algorithm>

#include "common/Text.h"
#include "inventory/UrlText.h"
#include "ui/LinkAddress.h"

namespace torvik {

std::optional<std::vector<std::wstring>> CommunityQueries::Post(const MultipartFields& form) {
    const ServiceAccess& service = services_.service;
    ServiceReply reply;
    {
        // The block ends before screening, so the panel is already hidden when a screening error
        // propagates.
        PleaseWaitShown wait(view_);
        reply = service.Post(form);
    }
    return ScreenedLines(reply, service.screening);
}

void CommunityQueries::Query(CommunityList list) {
    const CommunityListQuery query{view_.FilterText(list), view_.OrderIndex(list),
                                   view_.SearchAll(list)};
    const ServiceAccess& service = services_.service;
    const auto lines = Post(CommunityListRequest(service.build, service.header(), list, query));
    if (!lines) {
        return;
    }
    // The hook may be unset, so it is tested before it is called.
    if (services_.showRawReplies && services_.showRawReplies()) {
        services_.dialogs.ShowMessage(JoinLines(*lines));
    }
    // Rows and link flags are replaced together, so that LinkAt's row index fits both vectors.
    ShownRows& shown = shown_[list];
    shown = {CommunityListRows(list, *lines), CommunityListLinkRows(list, *lines)};
    view_.SetRows(list, shown.rows);
}

std::optional<std::wstring> CommunityQueries::LinkAt(CommunityList list, int row,
                                                     int column) const {
    const auto shown = shown_.find(list);
    const std::vector<int>& columns = LayoutOf(list).linkColumns;
    // Nothing is returned for an unqueried list, a row outside the stored rows (row 3 of 3 rows
    // fails), an unapproved row, or a column that is not a link column.
    if (shown == shown_.end() || row < 0 || static_cast<size_t>(row) >= shown->second.rows.size() ||
        !shown->second.links[static_cast<size_t>(row)] ||
        std::find(columns.begin(), columns.end(), column) == columns.end()) {
        return std::nullopt;
    }
    const std::vector<std::wstring>& cells = shown->second.rows[static_cast<size_t>(row)];
    // A row with fewer cells than the column also gives nothing.
    return static_cast<size_t>(column) < cells.size()
               ? AddressToOpen(cells[static_cast<size_t>(column)])
               : std::nullopt;
}

void CommunityQueries::CellClicked(CommunityList list, int row, int column) {
    if (const auto address = LinkAt(list, row, column)) {
        services_.openAddress(*address);
    }
}

void CommunityQueries::PageShown(CommunityList list) {
    if (view_.RowCount(list) == 0) {
        Query(list);
    }
}

void CommunityQueries::Button6Click() {
    const auto hippo = view_.SelectedRow(CommunityList::DownloadSite);
    const auto torvik = view_.SelectedRow(CommunityList::Catalogue);
    // Each list must have a selection with a caption, since the two captions are what is sent.
    if (!hippo || !torvik || hippo->empty() || torvik->empty()) {
        return;
    }
    const ServiceAccess& service = services_.service;
    const auto lines =
        Post(MergeHippoRequest(service.build, service.header(), hippo->front(), torvik->front()));
    if (!lines) {
        return;
    }
    const std::wstring text = JoinLines(*lines);
    if (MergeAccepted(text)) {
        services_.popupMsg(text);
    } else {
        services_.dialogs.ShowMessage(text);
    }
}

void CommunityQueries::ProgramChosen(CommunityList list) {
    if (list == CommunityList::DownloadSite || list == CommunityList::Catalogue) {
        return;
    }
    const auto row = view_.SelectedRow(list);
    if (!row || row->empty()) {
        return;
    }
    // A row with only a caption passes an empty executable name.
    services_.selectProgram(row->front(), row->size() > 1 ? (*row)[1] : std::wstring());
}

void CommunityQueries::VisitWebsite() {
    const auto row = view_.SelectedRow(CommunityList::OnlineSearch);
    const auto column = static_cast<size_t>(LayoutOf(CommunityList::OnlineSearch).urlColumn);
    // A row too short to hold the URL column opens nothing.
    if (!row || row->size() <= column) {
        return;
    }
    if (const auto address = AddressToOpen(TrimUrl((*row)[column]))) {
        services_.openAddress(*address);
    }
}

} // namespace torvik
