#pragma once
#include <windows.h>

#include <commctrl.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Controls.h"
#include "app/ListViewEx.h"
#include "app/NavigationBar.h"
#include "app/NumericEdit.h"
#include "app/PageControl.h"
#include "app/WebPage.h"
#include "platform/win32/UniqueHandle.h"
#include "ui/CommunityQueries.h"
#include "ui/EmbeddedPages.h"

namespace torvik::app {

// The "Community" page: a navigation bar beside the community pages (the
// online search, the latest comments, updates and URLs, the programs
// without URLs) and the staff's pages that the bar does not list (the two
// embedded web pages and the download site's merge lists). It shows what
// the queries give it and passes the user's actions on.
class CommunityPages : public CommunityView {
public:
    // The pages, in the page control's order.
    enum Page {
        kOnlineSearch,
        kLatestComments,
        kLatestUpdates,
        kLatestUrls,
        kMissingUrls,
        kWebComments,
        kWebUpdates,
        kDownloadSite,
    };

    // Set by the owner before Create.
    std::function<void(CommunityList)> onQuery;         // "Search", " Refresh", Enter
    std::function<void(CommunityList)> onListShown;     // its page came to the front
    std::function<void(CommunityList)> onProgramChosen; // selection, double click
    std::function<void()> onMerge;
    std::function<void()> onApproveVersion;
    // The embedded pages' addresses.
    std::function<std::wstring(EmbeddedPage)> addressOf;
    // A cell of a list's rows (its column by the layout's order) that is a
    // link: its address. Such cells draw as links; the others as text.
    std::function<std::optional<std::wstring>(CommunityList, int row, int column)> linkAt;
    // A click on a cell (its column by the layout's order).
    std::function<void(CommunityList, int row, int column)> onCellClicked;

    // Creates the controls on page (the main window's "Community" page);
    // the please-wait panel is the main window's. menuOwner receives the
    // lists' context menu commands.
    bool Create(HWND page, HWND menuOwner, PleaseWaitView& pleaseWait);
    void LayOut(int width, int height);
    // The "Community" page came to the front: the page it shows acts as if
    // shown now.
    void Shown();
    void ShowPage(Page page) { pages_.ShowPage(page); }
    int ActivePage() const { return pages_.ActivePage(); }
    // Enter in one of the filter boxes runs its list's query; false when
    // focus is none of them.
    bool EnterPressed(HWND focus);
    // The debug shortcut: the staff's buttons under the bar, and the merge
    // lists.
    void ShowMaintenance();
    // The moderators' "Approve version" on the missing-URLs page.
    void ShowApproveVersion() { ::ShowWindow(approveVersion_.Handle(), SW_SHOW); }
    // The lists' right clicks, double clicks, clicks on cells and the
    // drawing of their link cells: the notification's result when it was
    // theirs.
    std::optional<LRESULT> OnNotify(NMHDR& header);

    // CommunityView
    std::wstring FilterText(CommunityList list) override;
    int OrderIndex(CommunityList list) override;
    bool SearchAll(CommunityList list) override;
    int RowCount(CommunityList list) override { return ListOf(list).Count(); }
    void SetRows(CommunityList list, const std::vector<std::vector<std::wstring>>& rows) override;
    std::optional<std::vector<std::wstring>> SelectedRow(CommunityList list) override;
    void ShowPleaseWait(const std::wstring& text) override { pleaseWait_->ShowPleaseWait(text); }
    void HidePleaseWait() override { pleaseWait_->HidePleaseWait(); }

private:
    ListViewEx& ListOf(CommunityList list);
    void CreateOnlineSearch();
    void CreateLatestLists();
    void CreateMissingUrls();
    void CreateDownloadSite();
    void CreateList(CommunityList list, HWND page, int id);
    void PageShown(int page);
    void OpenMenu(POINT at, std::initializer_list<std::pair<UINT, const wchar_t*>> items);
    void LayOutListPage(ListViewEx& list, int top);
    std::optional<LRESULT> DrawCell(CommunityList list, NMLVCUSTOMDRAW& draw);
    void CellClicked(CommunityList list, const NMITEMACTIVATE& click);

    HWND menuOwner_ = nullptr;
    PleaseWaitView* pleaseWait_ = nullptr;
    PageControl pages_;
    NavigationBar navigation_; // after the pages it listens to: goes first
    Button webCommentsButton_, webUpdatesButton_, fileHippoButton_;
    std::array<ListViewEx, std::size(kCommunityLists)> lists_;

    HWND searchFilter_ = nullptr, searchOrder_ = nullptr, searchOrderLabel_ = nullptr;
    HWND searchMaxLabel_ = nullptr;
    NumericEdit searchMax_;
    Button search_;
    Button refreshComments_, refreshUpdates_, refreshUrls_;
    HWND missingHelp_[2] = {};
    HWND communityFilter_ = nullptr, communityOrder_ = nullptr, communityOrderLabel_ = nullptr;
    Button searchMissing_, approveVersion_;
    WebPage webComments_, webUpdates_;
    HWND downloadSiteFilter_ = nullptr, downloadSiteAll_ = nullptr;
    HWND catalogueFilter_ = nullptr, catalogueAll_ = nullptr;
    Button searchDownloadSite_, searchCatalogue_, merge_;
    // The lists' font, underlined: the link cells'.
    win32::UniqueFont linkFont_;
};

} // namespace torvik::app
