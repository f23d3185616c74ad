// The community pages' "Latest URLs" list: a URL a moderator approved draws
// and acts as a link, one that waits for a moderator is plain text.
#include <windows.h>

#include <commctrl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "WinTestSupport.h"
#include "app/CommunityPages.h"
#include "app/MainWindowIds.h"
#include "app/TestHost.h"

namespace torvik::app {
namespace {

using ::testing::ElementsAre;

// The screenshot counts pixels of exactly this colour inside a cell. If the pages' link colour
// changes, this value must change with it.
constexpr COLORREF kLinkColour = RGB(0x1F, 0x4F, 0xBF);

// Hands the lists' notifications to the pages, as the main window does.
class PagesHost : public wintest::TestHost {
public:
    // Stays null until the test sets it. Any notification that arrives before then gets no result
    // from the pages.
    CommunityPages* pages = nullptr;

protected:
    std::optional<LRESULT> OnNotify(NMHDR& header) override {
        return pages != nullptr ? pages->OnNotify(header) : std::nullopt;
    }
};

// A please-wait view that shows nothing, so no wait window appears in the screenshot.
class NoWait : public PleaseWaitView {
public:
    void ShowPleaseWait(const std::wstring&) override {}
    void HidePleaseWait() override {}
};

// A cell's rectangle on the screen.
RECT CellOnScreen(HWND list, int row, int column) {
    // For LVM_GETSUBITEMRECT the list view reads the column index from top and the rectangle kind
    // from left. The fields are therefore set crosswise before the call overwrites them with the
    // result.
    RECT cell{};
    cell.top = column;
    cell.left = LVIR_LABEL;
    ::SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&cell));
    ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&cell), 2);
    return cell;
}

TEST(CommunityPagesTest, OnlyApprovedUrlsOfTheLatestUrlsDrawAndActAsLinks) {
    ASSERT_TRUE(wintest::ListViewClassesReady());
    PagesHost host;
    ASSERT_TRUE(host.Create(900, 300));
    CommunityPages pages;
    host.pages = &pages;
    // Every callback gets a do-nothing handler so that none is left empty while the pages run.
    pages.onQuery = [](CommunityList) {};
    pages.onListShown = [](CommunityList) {};
    pages.onProgramChosen = [](CommunityList) {};
    pages.onMerge = [] {};
    pages.onApproveVersion = [] {};
    pages.addressOf = [](EmbeddedPage) { return std::wstring(L"about:blank"); };
    // Row 0's URLs were approved, row 1's wait for a moderator.
    pages.linkAt = [](CommunityList list, int row, int column) -> std::optional<std::wstring> {
        // Only row 0's two URL columns, 3 and 4, give a link. Row 1 returns nullopt, which stands
        // for a URL still waiting for a moderator.
        if (list == CommunityList::LatestUrls && row == 0 && (column == 3 || column == 4)) {
            return L"https://approved.example/";
        }
        return std::nullopt;
    };
    std::vector<std::tuple<int, int>> clicks;
    // Records every click, link or not, so the test can show that plain cells are reported as
    // well.
    pages.onCellClicked = [&](CommunityList list, int row, int column) {
        EXPECT_EQ(list, CommunityList::LatestUrls);
        clicks.emplace_back(row, column);
    };
    NoWait wait;
    ASSERT_TRUE(pages.Create(host.Handle(), host.Handle(), wait));
    pages.LayOut(900, 300);
    pages.ShowPage(CommunityPages::kLatestUrls);
    // Seven columns per row. Columns 3 and 4 hold the URLs and column 0 the name.
    pages.SetRows(CommunityList::LatestUrls,
                  {{L"Approved App", L"a.exe", L"1.0.0 build:0", L"https://approved.example/",
                    L"https://approved.example/dl", L"2026-12-14 04:00:00", L"3"},
                   {L"Waiting App", L"w.exe", L"1.0.0 build:0", L"https://waiting.example/",
                    L"https://waiting.example/dl", L"2026-12-14 04:01:00", L"1"}});
    const HWND list = wintest::FindById(host.Handle(), kIdLatestUrlsList);
    ASSERT_NE(list, nullptr);

    // A single capture after layout and filling. It is also saved as an image for inspection.
    const wintest::WindowPixels shot = wintest::CaptureWindow(host.Handle());
    wintest::SaveShot(shot, L"community_latest_urls");
    // For each URL column, the approved row must contain some link-coloured pixels and the waiting
    // row none.
    for (const int column : {3, 4}) {
        EXPECT_GT(shot.Count(CellOnScreen(list, 0, column), kLinkColour), 0)
            << "approved, column " << column;
        EXPECT_EQ(shot.Count(CellOnScreen(list, 1, column), kLinkColour), 0)
            << "waiting, column " << column;
    }
    EXPECT_EQ(shot.Count(CellOnScreen(list, 0, 0), kLinkColour), 0) << "a name is no link";

    // Clicks on cells, as the mouse makes them.
    for (const auto& [row, column] : {std::pair{0, 3}, std::pair{1, 4}}) {
        // Mouse messages carry client coordinates, so the cell's screen centre is mapped back into
        // the list.
        const RECT cell = CellOnScreen(list, row, column);
        POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        ::ScreenToClient(list, &at);
        ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        // Pumps so that whatever the clicks posted reaches the host and then the pages before the
        // check.
        wintest::PumpMessages();
    }
    // Both clicks are reported in order, including the one on row 1, which has no link.
    EXPECT_THAT(clicks, ElementsAre(std::tuple{0, 3}, std::tuple{1, 4}))
        << "every click is told; the queries open only a link's address";
}

} // namespace
} // namespace torvik::app
