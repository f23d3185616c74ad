// The main window's regions: the top bar, the main pages (no tabs), the
// splitter, the bottom pages with tabs, and the status bar.
#include <windows.h>

#include <algorithm>

#include <commctrl.h>

#include "app/MainWindow.h"
#include "app/MainWindowIds.h"
#include "common/PathUtils.h"

namespace torvik::app {
namespace {

// Creates and positions the main window's regions. CreateLayout makes every control once with a
// placeholder size. LayOut then places them from the client width and height. LayOut also runs on
// each splitter drag with the current client size. Every designed length is at 96 dots per inch
// and is scaled through px. ColourStatic colours the user box and the two status labels.
// ShowBusyLabel and HideBusyLabel swap between the red busy label and the status bar's program
// count.
constexpr int kTopBarHeight = 50;
constexpr int kSplitterHeight = 4;
// Designed height of the tabbed bottom area at start; the splitter owns the height after that.
constexpr int kBottomHeight = 246; // until the user drags the splitter
// The pages keep room for the filter box and a few rows, the bottom area for
// its tabs and a few lines.
constexpr SplitLimits kSplitLimits{.minUpper = 100, .minLower = 60, .bar = kSplitterHeight};
constexpr COLORREF kSplitterColour = RGB(0xB5, 0xB5, 0xB5);
constexpr COLORREF kUserBoxColour = RGB(0xEE, 0xEE, 0xEE);
constexpr COLORREF kBusyColour = RGB(0xFF, 0x00, 0x00);
// The busy label turns blue instead of red while `detailsLoading_` is set.
constexpr COLORREF kDetailsLoadingColour = RGB(0x00, 0x00, 0xFF);
constexpr COLORREF kSyncingColour = RGB(0x00, 0x80, 0x00);

} // namespace

void MainWindow::CreateLayout() {
    const HWND bar = Handle();
    // WS_GROUP on the first toggle starts a radio group, so the two auto radio buttons uncheck
    // each other; BS_PUSHLIKE draws them as buttons.
    myProgramsToggle_.Create(bar, L" My programs", kIdMyProgramsPage,
                             BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_GROUP);
    communityToggle_.Create(bar, L" Community", kIdCommunityPage, BS_AUTORADIOBUTTON | BS_PUSHLIKE);
    ::SendMessageW(myProgramsToggle_.Handle(), BM_SETCHECK, BST_CHECKED, 0);
    myProgramsToggle_.onClick = [this] { ShowMyProgramsPage(); };
    communityToggle_.onClick = [this] { ShowCommunityPage(); };
    start_.Create(bar, L" Start", kIdStart);
    start_.onClick = [this] { check_->StartPressed(); };
    orgCaption_ = start_.Caption();
    busy_.Create(bar, L"", kIdBusyLabel);
    ::ShowWindow(busy_.Handle(), SW_HIDE);
    userLabel_.Create(bar, L"Username");
    userBox_ =
        CreateChild(L"EDIT", ES_READONLY | ES_AUTOHSCROLL, bar, L"", kIdUserName, WS_EX_CLIENTEDGE);
    accountButton_.Create(bar, L"..", kIdAccount);
    counters_.Create(
        bar, kIdCounters,
        {kIdNewVersions, kIdFromCommunity, kIdUpToDate, kIdMySubmissions, kIdTotalSubmissions});

    const DpiScale px = ScreenScale();
    // The 100 by 100 size is only a placeholder until LayOut gives the real size.
    pages_.Create(bar, 0, px(kTopBarHeight), 100, 100);
    const HWND myPrograms = pages_.AddPage(L"My programs");
    communityPage_ = pages_.AddPage(L"Community");
    pages_.AddPage(L"Other");
    settingsPage_ = pages_.AddPage(L"Settings"); // never shown
    pages_.ShowPage(0);
    filter_.Create(myPrograms, kIdFilter);
    hideUpToDate_ = CreateChild(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, myPrograms,
                                L"Hide up to date", kIdHideUpToDate);
    ::SendMessageW(hideUpToDate_, BM_SETCHECK, BST_CHECKED, 0);
    // When the last check was made, beside the switch its statuses depend on.
    lastCheck_.Create(myPrograms, L"", kIdLastCheck);
    programList_.Create(myPrograms, kIdProgramList, inventory_->Lists.ProgramList, textCompare_);
    // Returns no icon until CreateIcons has made `icons_`, so rows drawn before that have none.
    programList_.iconFor = [this](const TProgramRecord& record) {
        return icons_ ? icons_->IconFor(MakeFn(record.TargetExePath, record.TargetExeFilename))
                      : nullptr;
    };
    syncingIcons_.Create(bar, L"Synchronizing Icons...", kIdSyncingIcons);
    ::ShowWindow(syncingIcons_.Handle(), SW_HIDE);

    // The limits are scaled here, so the splitter works in screen pixels like LayOut.
    splitter_.Create(bar,
                     {.minUpper = px(kSplitLimits.minUpper),
                      .minLower = px(kSplitLimits.minLower),
                      .bar = px(kSplitLimits.bar)},
                     px(kBottomHeight), kSplitterColour);
    // A drag changes only the split, so the whole window is laid out again with its current client
    // size.
    splitter_.onMoved = [this] {
        RECT client{};
        ::GetClientRect(Handle(), &client);
        LayOut(client.right, client.bottom);
    };
    bottomTabs_ = CreateChild(WC_TABCONTROLW, WS_CLIPCHILDREN, bar, L"", 0);
    // Tab index 0 is Home and 1 is Program Details, the page numbers ShowBottomPage takes.
    for (const wchar_t* caption : {L"Home", L"Program Details"}) {
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<wchar_t*>(caption);
        TabCtrl_InsertItem(bottomTabs_, TabCtrl_GetItemCount(bottomTabs_), &tab);
    }
    // The home page stays empty where no browser control can be hosted.
    homePage_.Create(bottomTabs_);
    home_ = homePage_.Handle();
    // Hidden so that Home is the page showing first.
    detailsPage_.Create(bottomTabs_);
    ::ShowWindow(detailsPage_.Handle(), SW_HIDE);
    statusBar_ = CreateChild(STATUSCLASSNAMEW, SBARS_SIZEGRIP, bar, L"", 0);

    // Kept in a member because ColourStatic hands this brush back on every repaint of the user
    // box, so it must outlive each paint.
    userBoxBrush_.reset(::CreateSolidBrush(kUserBoxColour));
}

// Returns the brush and colours for a read-only or static control. nullopt means the control is
// not one of the three, and the default colouring applies.
std::optional<LRESULT> MainWindow::ColourStatic(HDC dc, HWND control) {
    if (control == userBox_) {
        ::SetBkColor(dc, kUserBoxColour);
        return reinterpret_cast<LRESULT>(userBoxBrush_.get());
    }
    if (control == syncingIcons_.Handle()) {
        ::SetTextColor(dc, kSyncingColour);
        ::SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    if (control == busy_.Handle()) {
        ::SetTextColor(dc, detailsLoading_ ? kDetailsLoadingColour : kBusyColour);
        ::SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    return std::nullopt;
}

// Order matters: the status bar sizes itself first, its height bounds what the splitter may split,
// and the bottom tabs then take the lower share. Counters example at 96 dots per inch with width
// 800: account is 640, the room for the counters is 640 - 6 - 320 = 314, so they get
// min(preferred, 314), never below 0.
void MainWindow::LayOut(int width, int height) {
    // Designed at 96 dots per inch: every constant length goes through px.
    const DpiScale px = ScreenScale();
    const int topBar = px(kTopBarHeight);
    ::MoveWindow(myProgramsToggle_.Handle(), px(6), px(4), px(100), px(24), TRUE);
    ::MoveWindow(communityToggle_.Handle(), px(110), px(4), px(100), px(24), TRUE);
    ::MoveWindow(start_.Handle(), px(224), px(4), px(90), px(24), TRUE);
    // Under the buttons: what is going on.
    ::MoveWindow(busy_.Handle(), px(6), px(32), px(164), px(16), TRUE);
    ::MoveWindow(syncingIcons_.Handle(), px(176), px(32), px(144), px(16), TRUE);
    // The account at the right edge, its caption above its box; the
    // counters between the buttons and the account.
    const int account = width - px(160);
    ::MoveWindow(userLabel_.Handle(), account, px(5), px(124), px(16), TRUE);
    ::MoveWindow(userBox_, account, px(23), px(124), px(21), TRUE);
    ::MoveWindow(accountButton_.Handle(), width - px(32), px(23), px(26), px(21), TRUE);
    counters_.Move(px(320), px(2),
                   std::max(0, std::min(counters_.PreferredWidth(), account - px(6) - px(320))),
                   topBar - px(4));

    ::SendMessageW(statusBar_, WM_SIZE, 0, 0);
    RECT status{};
    ::GetWindowRect(statusBar_, &status);
    const int statusHeight = status.bottom - status.top;
    const SplitHeights split = splitter_.Arrange(0, topBar, width, height - statusHeight - topBar);
    const int pagesHeight = split.upper;
    // The bottom area starts below the pages plus the scaled splitter bar.
    const int bottomTop = topBar + pagesHeight + px(kSplitterHeight);
    ::MoveWindow(pages_.Handle(), 0, topBar, width, pagesHeight, TRUE);
    ::MoveWindow(filter_.Handle(), px(6), px(4), px(260), px(21), TRUE);
    ::MoveWindow(hideUpToDate_, px(278), px(5), px(110), px(20), TRUE);
    ::MoveWindow(lastCheck_.Handle(), px(396), px(8), px(300), px(16), TRUE);
    ::MoveWindow(programList_.Handle(), px(6), px(30), width - px(12),
                 std::max(0, pagesHeight - px(34)), TRUE);
    otherPage_.LayOut(width, pagesHeight);
    community_.LayOut(width, pagesHeight);
    ::MoveWindow(bottomTabs_, 0, bottomTop, width, split.lower, TRUE);
    RECT inside{0, 0, width, split.lower};
    // With FALSE, the tab control's own rectangle is turned into its display area, so the pages
    // sit under the tab row.
    TabCtrl_AdjustRect(bottomTabs_, FALSE, &inside);
    ::MoveWindow(home_, inside.left, inside.top, inside.right - inside.left,
                 inside.bottom - inside.top, TRUE);
    detailsPage_.Move(inside.left, inside.top, inside.right - inside.left,
                      inside.bottom - inside.top);
}

void MainWindow::SetStatusText(const std::wstring& text) {
    ::SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void MainWindow::ShowMyProgramsPage() {
    ::SendMessageW(myProgramsToggle_.Handle(), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(communityToggle_.Handle(), BM_SETCHECK, BST_UNCHECKED, 0);
    pages_.ShowPage(0);
    ::SetFocus(filter_.Handle());
}

void MainWindow::ShowBusyLabel(const std::wstring& text) {
    // While a check runs, the please-wait panel speaks instead.
    if (!::IsWindowEnabled(start_.Handle())) {
        return;
    }
    detailsLoading_ = false;
    // An empty text shows "Please wait...". UpdateWindow paints the label at once, before long
    // main-thread work holds back the queue's paint.
    busy_.SetText(text.empty() ? L"Please wait..." : text);
    ::ShowWindow(busy_.Handle(), SW_SHOW);
    ::UpdateWindow(busy_.Handle());
}

void MainWindow::HideBusyLabel() {
    ::ShowWindow(busy_.Handle(), SW_HIDE);
    // What the scan found, whatever the filter and the switches show of it.
    const auto& programs = inventory_->Lists.ProgramList;
    // Example: three records, one of them Missing, gives "2 programs found.".
    const auto found = std::count_if(programs.begin(), programs.end(), [](const auto& record) {
        return record->Status != ProgramStatus::Missing;
    });
    SetStatusText(std::to_wstring(found) + L" programs found.");
}

} // namespace torvik::app
