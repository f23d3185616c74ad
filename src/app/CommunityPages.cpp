/*
 * Builds and drives the "Community" page's controls. Create fills a page control with eight pages,
 * gives each its filter boxes, order boxes, buttons and lists, and wires them to the owner's
 * callbacks. LayOut must run after the page control has its new size, because LayOutListPage reads
 * each list's parent page. PageShown, called by the page listener and by Shown, moves the focus,
 * loads an embedded page or reports the list shown. OnNotify turns the lists' clicks, double
 * clicks, right clicks and custom drawing into callbacks, menus and link-styled cells, and the
 * CommunityView overrides read the boxes and fill the lists.
 */
#include "app/CommunityPages.h"

#include <algorithm>

#include <commctrl.h>

#include "app/Controls.h"
#include "app/MainWindowIds.h"
#include "common/Text.h"
#include "platform/win32/UniqueHandle.h"

namespace torvik::app {
namespace {

// The colour of the lists' links, the one of the service's pages.
constexpr COLORREF kLinkColour = RGB(0x1F, 0x4F, 0xBF);

constexpr int kNavigationWidth = 150;
constexpr int kMargin = 6;
constexpr int kRowHeight = 24;
// The lists start below one row of controls: 6 + 24 + 4 = 34 designed pixels from the page's top.
constexpr int kListTop = kMargin + kRowHeight + 4;

// "Popularity", "Input Date", "Randomly": the order's index is what the
// query sends.
HWND CreateOrderBox(HWND page, int id) {
    const HWND box =
        CreateChild(L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, page, L"", id);
    // Added in this order, so their indices are 0, 1 and 2; selecting index 0 makes "Popularity"
    // the order until the user picks another.
    for (const wchar_t* order : {L"Popularity", L"Input Date", L"Randomly"}) {
        ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(order));
    }
    ::SendMessageW(box, CB_SETCURSEL, 0, 0);
    return box;
}

HWND CreateFilterBox(HWND page, int id) {
    return CreateChild(L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, page, L"", id, WS_EX_CLIENTEDGE);
}

// CB_GETCURSEL gives CB_ERR (-1) when nothing is selected; the max turns that into 0, the first
// order.
int OrderOf(HWND box) {
    return std::max(0, static_cast<int>(::SendMessageW(box, CB_GETCURSEL, 0, 0)));
}

// Only BST_CHECKED counts; the unchecked and indeterminate states both give false.
bool Checked(HWND box) {
    return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Room for what the service sends: names and comments, addresses, dates
// ("yyyy-mm-dd hh:nn:ss") and versions ("10.0.2 build:100").
int ColumnWidth(const std::wstring& caption) {
    // Exact captions are tested first, then substrings, so a caption holding both "URL" and "Date"
    // gets 200. For example, "Comments" is 180, "Last updated" is 130, "last_version" is 120 and
    // an unknown caption is 100.
    if (caption == L"Program name" || caption == L"Comments") {
        return 180;
    }
    if (caption.find(L"URL") != std::wstring::npos) {
        return 200;
    }
    if (caption.find(L"Date") != std::wstring::npos || caption == L"Last updated" ||
        caption == L"input_date" || caption == L"updated_dt") {
        return 130;
    }
    return caption == L"Version" || caption == L"last_version" ? 120 : 100;
}

// Each column is encoded as "caption:width:L:tag", with the tag counting up from 0 in layout
// order. For example, a second column "Comments" becomes "Comments:180:L:1"; that tag is the
// column passed to linkAt and onCellClicked.
std::vector<std::wstring> ColumnsOf(CommunityList list) {
    std::vector<std::wstring> columns;
    int tag = 0;
    for (const std::wstring& caption : LayoutOf(list).columns) {
        const int width = ColumnWidth(caption);
        columns.push_back(caption + L":" + std::to_wstring(width) + L":L:" +
                          std::to_wstring(tag++));
    }
    return columns;
}

// The list of a page, when the page shows one list.
std::optional<CommunityList> ListOfPage(int page) {
    switch (page) {
    case CommunityPages::kOnlineSearch:
        return CommunityList::OnlineSearch;
    case CommunityPages::kLatestComments:
        return CommunityList::LatestComments;
    case CommunityPages::kLatestUpdates:
        return CommunityList::LatestUpdates;
    case CommunityPages::kLatestUrls:
        return CommunityList::LatestUrls;
    case CommunityPages::kMissingUrls:
        return CommunityList::MissingUrls;
    default:
        return std::nullopt;
    }
}

} // namespace

// pleaseWait is kept as a pointer and used by ShowPleaseWait and HidePleaseWait, so it must
// outlive this object. Only the page control's creation can make Create return false.
bool CommunityPages::Create(HWND page, HWND menuOwner, PleaseWaitView& pleaseWait) {
    menuOwner_ = menuOwner;
    pleaseWait_ = &pleaseWait;
    // A placeholder size; LayOut gives the real one.
    if (!pages_.Create(page, kNavigationWidth, 0, 100, 100)) {
        return false;
    }
    // The captions must follow the Page enum's order, because pages_.Page(kX) and ShowPage pick
    // pages by that index.
    for (const wchar_t* caption :
         {L"Online Search", L"Latest Comments", L"Latest Updates", L"Latest URLs", L"Missing URLs",
          L"_Web Comments", L"_Web Updates", L"_FileHippo Updates"}) {
        pages_.AddPage(caption);
    }
    // These need the pages above, as they create their controls on pages_.Page(...).
    CreateOnlineSearch();
    CreateLatestLists();
    CreateMissingUrls();
    webComments_.Create(pages_.Page(kWebComments));
    webUpdates_.Create(pages_.Page(kWebUpdates));
    CreateDownloadSite();

    // Created after the pages so that it can list them.
    navigation_.Create(page, pages_, kIdCommunityNavigation);
    webCommentsButton_.Create(page, L"WebComments", kIdWebCommentsButton);
    webUpdatesButton_.Create(page, L"WebUpdates", kIdWebUpdatesButton);
    fileHippoButton_.Create(page, L"FileHippo", kIdFileHippoButton);
    // These buttons open the pages the bar does not list; they stay hidden until ShowMaintenance.
    webCommentsButton_.onClick = [this] { ShowPage(kWebComments); };
    webUpdatesButton_.onClick = [this] { ShowPage(kWebUpdates); };
    fileHippoButton_.onClick = [this] { ShowPage(kDownloadSite); };
    for (const Button* button : {&webCommentsButton_, &webUpdatesButton_, &fileHippoButton_}) {
        ::ShowWindow(button->Handle(), SW_HIDE);
    }
    // Registered only once every page's controls exist, so PageShown always finds them created.
    pages_.AddPageListener([this](int shown) { PageShown(shown); });
    return true;
}

// The list is captured by value, so each list's selection change reports its own CommunityList.
void CommunityPages::CreateList(CommunityList list, HWND page, int id) {
    ListViewEx& view = ListOf(list);
    view.Create(page, id);
    view.SetDesignedColumns(ColumnsOf(list));
    view.onSelectionChanged = [this, list](int) { RunIfSet([&] { onProgramChosen(list); }); };
}

void CommunityPages::CreateOnlineSearch() {
    const HWND page = pages_.Page(kOnlineSearch);
    searchFilter_ = CreateFilterBox(page, kIdOnlineSearchFilter);
    searchOrderLabel_ = CreateChild(L"STATIC", SS_LEFT, page, L"Order by", 0);
    searchOrder_ = CreateOrderBox(page, kIdOnlineSearchOrder);
    search_.Create(page, L"Search", kIdOnlineSearchButton);
    search_.onClick = [this] { onQuery(CommunityList::OnlineSearch); };
    searchMaxLabel_ = CreateChild(L"STATIC", SS_LEFT, page, L"Max results", 0);
    searchMax_.Create(page, 0);
    // Fixed at 200 and disabled: the limit shows but cannot be edited.
    searchMax_.SetValue(200);
    ::EnableWindow(searchMax_.Handle(), FALSE);
    CreateList(CommunityList::OnlineSearch, page, kIdOnlineSearchList);
}

void CommunityPages::CreateLatestLists() {
    // Binds each "Latest" page to its list, its refresh button (a member, held by reference) and
    // its control ids.
    const struct {
        Page page;
        CommunityList list;
        Button& refresh;
        int refreshId, listId;
    } pages[] = {
        {kLatestComments, CommunityList::LatestComments, refreshComments_, kIdLatestCommentsRefresh,
         kIdLatestCommentsList},
        {kLatestUpdates, CommunityList::LatestUpdates, refreshUpdates_, kIdLatestUpdatesRefresh,
         kIdLatestUpdatesList},
        {kLatestUrls, CommunityList::LatestUrls, refreshUrls_, kIdLatestUrlsRefresh,
         kIdLatestUrlsList},
    };
    for (const auto& latest : pages) {
        const HWND page = pages_.Page(latest.page);
        latest.refresh.Create(page, L" Refresh", latest.refreshId);
        // The list is copied into the lambda, because the table dies when this function returns.
        latest.refresh.onClick = [this, list = latest.list] { onQuery(list); };
        CreateList(latest.list, page, latest.listId);
    }
}

void CommunityPages::CreateMissingUrls() {
    const HWND page = pages_.Page(kMissingUrls);
    const wchar_t* help[] = {
        L"  Programs that users have installed and whose product or download address nobody "
        L"has given yet.  ",
        L"  Select one to see its details below; \"Submit new URL\" there sends its address.  ",
    };
    // Each help text's padding spaces are trimmed before it is shown.
    for (size_t i = 0; i < std::size(help); ++i) {
        missingHelp_[i] = CreateChild(L"STATIC", SS_LEFT, page, Trim(help[i]), 0);
    }
    communityFilter_ = CreateFilterBox(page, kIdCommunityFilter);
    communityOrderLabel_ = CreateChild(L"STATIC", SS_LEFT, page, L"Order by", 0);
    communityOrder_ = CreateOrderBox(page, kIdCommunityOrder);
    searchMissing_.Create(page, L"Search", kIdMissingUrlsSearch);
    searchMissing_.onClick = [this] { onQuery(CommunityList::MissingUrls); };
    approveVersion_.Create(page, L"Approve version", kIdApproveVersion);
    approveVersion_.onClick = [this] { RunIfSet(onApproveVersion); };
    ::ShowWindow(approveVersion_.Handle(), SW_HIDE);
    CreateList(CommunityList::MissingUrls, page, kIdMissingUrlsList);
}

void CommunityPages::CreateDownloadSite() {
    const HWND page = pages_.Page(kDownloadSite);
    catalogueFilter_ = CreateFilterBox(page, kIdCatalogueFilter);
    catalogueAll_ =
        CreateChild(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, page, L"search all", kIdCatalogueAll);
    searchCatalogue_.Create(page, L"Search", kIdCatalogueSearch);
    searchCatalogue_.onClick = [this] { onQuery(CommunityList::Catalogue); };
    merge_.Create(page, L"Merge", kIdMerge);
    merge_.onClick = [this] { RunIfSet(onMerge); };
    downloadSiteFilter_ = CreateFilterBox(page, kIdDownloadSiteFilter);
    downloadSiteAll_ = CreateChild(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, page, L"search all",
                                   kIdDownloadSiteAll);
    searchDownloadSite_.Create(page, L"Search", kIdDownloadSiteSearch);
    searchDownloadSite_.onClick = [this] { onQuery(CommunityList::DownloadSite); };
    // Their rows are no installed programs: choosing one selects nothing.
    for (const auto& [list, id] : {std::pair{CommunityList::Catalogue, kIdCatalogueList},
                                   std::pair{CommunityList::DownloadSite, kIdDownloadSiteList}}) {
        // Created directly rather than by CreateList, so these lists get no onSelectionChanged
        // handler.
        ListOf(list).Create(page, id);
        ListOf(list).SetDesignedColumns(ColumnsOf(list));
    }
}

// Indexes lists_ by the enum's value, so each CommunityList must lie below
// std::size(kCommunityLists).
ListViewEx& CommunityPages::ListOf(CommunityList list) {
    return lists_[static_cast<size_t>(list)];
}

void CommunityPages::LayOut(int screenWidth, int screenHeight) {
    // Laid out in designed pixels (96 dots per inch), scaled as they are moved.
    const DpiScale px = ScreenScale();
    const int width = px.Designed(screenWidth);
    const int height = px.Designed(screenHeight);
    // The bar leaves room for three 28-pixel rows at the bottom, even while the staff buttons are
    // hidden. For example, at a height of 600 the bar runs from 6 to 510 and the buttons sit at
    // 516, 544 and 572.
    MoveDesigned(navigation_.Handle(), kMargin, kMargin, kNavigationWidth - 2 * kMargin,
                 std::max(0, height - 3 * (kRowHeight + 4) - 2 * kMargin));
    int buttonTop = height - 3 * (kRowHeight + 4);
    for (const Button* button : {&webCommentsButton_, &webUpdatesButton_, &fileHippoButton_}) {
        MoveDesigned(button->Handle(), kMargin, buttonTop, kNavigationWidth - 2 * kMargin,
                     kRowHeight);
        buttonTop += kRowHeight + 4;
    }
    const int pageWidth = std::max(0, width - kNavigationWidth);
    // Must be moved before any LayOutListPage call, which sizes each list from its page's client
    // area.
    MoveDesigned(pages_.Handle(), kNavigationWidth, 0, pageWidth, height);

    MoveDesigned(searchFilter_, kMargin, kMargin, 260, 22);
    MoveDesigned(searchOrderLabel_, 276, kMargin + 4, 56, 16);
    // For a drop-down list the 200 is the height of the open list, not of the closed box.
    MoveDesigned(searchOrder_, 334, kMargin, 120, 200);
    MoveDesigned(search_.Handle(), 462, kMargin, 80, kRowHeight);
    MoveDesigned(searchMaxLabel_, 556, kMargin + 4, 70, 16);
    MoveDesigned(searchMax_.Handle(), 628, kMargin, 50, 22);
    LayOutListPage(ListOf(CommunityList::OnlineSearch), kListTop);

    // The three "Latest" pages share the same coordinates, since each sits on its own page.
    for (const auto& [button, list] : {std::pair{&refreshComments_, CommunityList::LatestComments},
                                       std::pair{&refreshUpdates_, CommunityList::LatestUpdates},
                                       std::pair{&refreshUrls_, CommunityList::LatestUrls}}) {
        MoveDesigned(button->Handle(), kMargin, kMargin, 90, kRowHeight);
        LayOutListPage(ListOf(list), kListTop);
    }

    MoveDesigned(missingHelp_[0], kMargin, kMargin, pageWidth - 2 * kMargin, 16);
    MoveDesigned(missingHelp_[1], kMargin, kMargin + 18, pageWidth - 2 * kMargin, 16);
    // 46 designed pixels: below the two 16-pixel help lines at 6 and 24. The list then starts at
    // 46 + 28 = 74.
    const int missingRow = kMargin + 40;
    MoveDesigned(communityFilter_, kMargin, missingRow, 260, 22);
    MoveDesigned(communityOrderLabel_, 276, missingRow + 4, 56, 16);
    MoveDesigned(communityOrder_, 334, missingRow, 120, 200);
    MoveDesigned(searchMissing_.Handle(), 462, missingRow, 80, kRowHeight);
    MoveDesigned(approveVersion_.Handle(), 550, missingRow, 120, kRowHeight);
    LayOutListPage(ListOf(CommunityList::MissingUrls), missingRow + kRowHeight + 4);

    // The embedded web pages fill their whole page.
    for (WebPage* web : {&webComments_, &webUpdates_}) {
        MoveDesigned(web->Handle(), 0, 0, pageWidth, height);
    }

    // The service's programs on the left, the download site's on the right.
    const int half = std::max(0, (pageWidth - 3 * kMargin) / 2);
    // For example, with a pageWidth of 800: half = (800 - 18) / 2 = 391 and right = 403. The lists
    // span 6–397 and 403–794, leaving a 6-pixel margin at the right.
    const int right = 2 * kMargin + half;
    const int listHeight = std::max(0, height - kListTop - kMargin);
    MoveDesigned(catalogueFilter_, kMargin, kMargin, 150, 22);
    MoveDesigned(catalogueAll_, kMargin + 156, kMargin + 2, 80, 20);
    MoveDesigned(searchCatalogue_.Handle(), kMargin + 240, kMargin, 70, kRowHeight);
    MoveDesigned(merge_.Handle(), kMargin + 316, kMargin, 70, kRowHeight);
    MoveDesigned(ListOf(CommunityList::Catalogue).Handle(), kMargin, kListTop, half, listHeight);
    MoveDesigned(downloadSiteFilter_, right, kMargin, 150, 22);
    MoveDesigned(downloadSiteAll_, right + 156, kMargin + 2, 80, 20);
    MoveDesigned(searchDownloadSite_.Handle(), right + 240, kMargin, 70, kRowHeight);
    MoveDesigned(ListOf(CommunityList::DownloadSite).Handle(), right, kListTop, half, listHeight);
}

// The list fills its page's width minus both margins, and the height from top down to one margin
// above the bottom. The client size is in screen pixels, so it is turned into designed pixels
// first.
void CommunityPages::LayOutListPage(ListViewEx& list, int top) {
    // The pages have taken the page control's new size by now.
    RECT client{};
    ::GetClientRect(::GetParent(list.Handle()), &client);
    const DpiScale px = ScreenScale();
    MoveDesigned(list.Handle(), kMargin, top, std::max(0, px.Designed(client.right) - 2 * kMargin),
                 std::max(0, px.Designed(client.bottom) - top - kMargin));
}

// Replays PageShown for the current page, because switching to the "Community" page does not
// change pages_' active page.
void CommunityPages::Shown() {
    PageShown(pages_.ActivePage());
}

// The web pages navigate every time they come to the front. The online search only takes the focus
// and does not report onListShown. The download site's page does nothing.
void CommunityPages::PageShown(int page) {
    switch (page) {
    case kOnlineSearch:
        ::SetFocus(searchFilter_);
        return;
    case kWebComments:
        webComments_.Navigate(addressOf(EmbeddedPage::WebComments));
        return;
    case kWebUpdates:
        webUpdates_.Navigate(addressOf(EmbeddedPage::WebUpdates));
        return;
    default:
        if (const auto list = ListOfPage(page)) {
            onListShown(*list);
        }
        return;
    }
}

// A null focus never matches, so a box that is still null before Create cannot be mistaken for it.
bool CommunityPages::EnterPressed(HWND focus) {
    const std::pair<HWND, CommunityList> boxes[] = {
        {searchFilter_, CommunityList::OnlineSearch},
        {communityFilter_, CommunityList::MissingUrls},
        {downloadSiteFilter_, CommunityList::DownloadSite},
        {catalogueFilter_, CommunityList::Catalogue},
    };
    for (const auto& [box, list] : boxes) {
        if (focus != nullptr && focus == box) {
            onQuery(list);
            return true;
        }
    }
    return false;
}

// Also switches straight to the merge lists, which no other control opens except the FileHippo
// button.
void CommunityPages::ShowMaintenance() {
    for (const Button* button : {&webCommentsButton_, &webUpdatesButton_, &fileHippoButton_}) {
        ::ShowWindow(button->Handle(), SW_SHOW);
    }
    ShowPage(kDownloadSite);
}

// Only the latest-URLs list gets cell drawing and cell clicks. Only the online-search and
// missing-URLs lists get double clicks and menus. Every other sender gets nullopt, so the caller
// handles it.
std::optional<LRESULT> CommunityPages::OnNotify(NMHDR& header) {
    const HWND urls = ListOf(CommunityList::LatestUrls).Handle();
    if (header.hwndFrom == urls && header.code == NM_CUSTOMDRAW) {
        return DrawCell(CommunityList::LatestUrls, reinterpret_cast<NMLVCUSTOMDRAW&>(header));
    }
    if (header.hwndFrom == urls && header.code == NM_CLICK) {
        CellClicked(CommunityList::LatestUrls, reinterpret_cast<const NMITEMACTIVATE&>(header));
        return 0;
    }
    const HWND online = ListOf(CommunityList::OnlineSearch).Handle();
    const HWND missing = ListOf(CommunityList::MissingUrls).Handle();
    if (header.hwndFrom != online && header.hwndFrom != missing) {
        return std::nullopt;
    }
    const CommunityList list =
        header.hwndFrom == online ? CommunityList::OnlineSearch : CommunityList::MissingUrls;
    if (header.code == NM_DBLCLK) {
        onProgramChosen(list);
        return TRUE;
    }
    // A right click that leaves no row selected opens no menu.
    if (header.code != NM_RCLICK || !SelectedRow(list)) {
        return std::nullopt;
    }
    // The list selects the row under the mouse before it tells of the click.
    POINT at = reinterpret_cast<const NMITEMACTIVATE&>(header).ptAction;
    ::ClientToScreen(header.hwndFrom, &at);
    // The online search offers notes and the website; the missing-URLs list offers details only.
    if (list == CommunityList::OnlineSearch) {
        OpenMenu(
            at, {{kMenuCommunityNotes, L"Community notes"}, {kMenuVisitWebsite, L"Visit website"}});
    } else {
        OpenMenu(at, {{kMenuMissingUrlDetails, L"Details..."}});
    }
    return TRUE;
}

// Asks for item and then subitem notifications, so each cell can pick link or plain styling
// through linkAt. Any other stage draws by default.
std::optional<LRESULT> CommunityPages::DrawCell(CommunityList list, NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const ListViewEx& view = ListOf(list);
        const int row = static_cast<int>(draw.nmcd.dwItemSpec);
        const bool link = linkAt && linkAt(list, row, view.ColumnTag(draw.iSubItem)).has_value();
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(view.Handle(), WM_GETFONT, 0, 0));
        // Built once, lazily, from the list's font (or DEFAULT_GUI_FONT when the list has none),
        // and then reused from linkFont_ for every later link cell.
        if (link && !linkFont_) {
            LOGFONTW underlined{};
            ::GetObjectW(font != nullptr ? static_cast<HGDIOBJ>(font)
                                         : ::GetStockObject(DEFAULT_GUI_FONT),
                         sizeof underlined, &underlined);
            underlined.lfUnderline = TRUE;
            linkFont_.reset(::CreateFontIndirectW(&underlined));
        }
        // Every cell says its colour and font: the control keeps the last
        // ones for the cells after it.
        draw.clrText = link ? kLinkColour : ::GetSysColor(COLOR_WINDOWTEXT);
        ::SelectObject(draw.nmcd.hdc, link && linkFont_ ? linkFont_.get()
                                      : font != nullptr
                                          ? font
                                          : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
        // CDRF_NEWFONT makes the control use the colour and font just set for this cell.
        return CDRF_NEWFONT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

// LVM_SUBITEMHITTEST takes the click point in the list's client coordinates. A miss, a point below
// the rows or a point off the item ends here without a callback.
void CommunityPages::CellClicked(CommunityList list, const NMITEMACTIVATE& click) {
    const ListViewEx& view = ListOf(list);
    LVHITTESTINFO hit{};
    hit.pt = click.ptAction;
    if (::SendMessageW(view.Handle(), LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 ||
        hit.iItem < 0 || (hit.flags & LVHT_ONITEM) == 0) {
        return;
    }
    RunIfSet([&] {
        if (onCellClicked) {
            onCellClicked(list, hit.iItem, view.ColumnTag(hit.iSubItem));
        }
    });
}

void CommunityPages::OpenMenu(POINT at,
                              std::initializer_list<std::pair<UINT, const wchar_t*>> items) {
    // UniqueMenu destroys the menu when this function returns, after TrackPopupMenu has finished.
    const win32::UniqueMenu menu(::CreatePopupMenu());
    for (const auto& [command, caption] : items) {
        ::AppendMenuW(menu.get(), MF_STRING, command, caption);
    }
    // The chosen entry reaches the owner as a menu command, after the menu
    // has closed.
    ::TrackPopupMenu(menu.get(), TPM_RIGHTBUTTON, at.x, at.y, 0, menuOwner_, nullptr);
}

// Every list not named here, the "Latest" lists included, reads the missing-URLs page's filter
// box.
std::wstring CommunityPages::FilterText(CommunityList list) {
    switch (list) {
    case CommunityList::OnlineSearch:
        return WindowText(searchFilter_);
    case CommunityList::DownloadSite:
        return WindowText(downloadSiteFilter_);
    case CommunityList::Catalogue:
        return WindowText(catalogueFilter_);
    default:
        return WindowText(communityFilter_);
    }
}

// Every list but the online search reads the missing-URLs page's order box.
int CommunityPages::OrderIndex(CommunityList list) {
    return OrderOf(list == CommunityList::OnlineSearch ? searchOrder_ : communityOrder_);
}

// Every list but the download site's reads the catalogue's "search all" box.
bool CommunityPages::SearchAll(CommunityList list) {
    return Checked(list == CommunityList::DownloadSite ? downloadSiteAll_ : catalogueAll_);
}

// Redrawing is off while rows are added, so the list paints once. InvalidateRect makes that
// repaint happen after redrawing is turned back on. An empty rows vector just clears the list.
void CommunityPages::SetRows(CommunityList list,
                             const std::vector<std::vector<std::wstring>>& rows) {
    ListViewEx& view = ListOf(list);
    ::SendMessageW(view.Handle(), WM_SETREDRAW, FALSE, 0);
    view.ClearItems();
    for (const auto& row : rows) {
        view.AddRange(row);
    }
    ::SendMessageW(view.Handle(), WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(view.Handle(), nullptr, TRUE);
}

// No selection (index -1) gives nullopt; otherwise the row's cells come back in column order.
std::optional<std::vector<std::wstring>> CommunityPages::SelectedRow(CommunityList list) {
    const ListViewEx& view = ListOf(list);
    const int row = view.SelectedIndex();
    if (row < 0) {
        return std::nullopt;
    }
    return view.GetLVLineAr(row);
}

} // namespace torvik::app
