// The community pages: their lists come from the service through the
// window's own WinHTTP client, and a chosen row's program goes to the
// details area as a selection in the program list would.
#include <windows.h>

#include "app/MainWindow.h"
#include "app/MainWindowIds.h"

namespace torvik::app {

void MainWindow::CreateCommunity() {
    communityQueries_ = std::make_unique<CommunityQueries>(
        CommunityServices{
            services_.dialogs, [this](const std::wstring& text) { PopupMsg(text); },
            [this] { return ShowRawReplies(); },
            [this](const std::wstring& name, const std::wstring& exeFilename) {
                lateSelect_->SelectProgram(name, exeFilename);
            },
            [this](const std::wstring& address) { shell_.ShellExecW(address, L"", L""); },
            MainThreadService()},
        community_);
    community_.onQuery = [this](CommunityList list) { communityQueries_->Query(list); };
    community_.onListShown = [this](CommunityList list) { communityQueries_->PageShown(list); };
    community_.onProgramChosen = [this](CommunityList list) {
        communityQueries_->ProgramChosen(list);
    };
    community_.onMerge = [this] { communityQueries_->Button6Click(); };
    community_.linkAt = [this](CommunityList list, int row, int column) {
        return communityQueries_->LinkAt(list, row, column);
    };
    community_.onCellClicked = [this](CommunityList list, int row, int column) {
        communityQueries_->CellClicked(list, row, column);
    };
    community_.onApproveVersion = [this] {
        contribution_->bCommunity_ApproveClick(community_.SelectedRow(CommunityList::MissingUrls));
    };
    community_.addressOf = [this](EmbeddedPage page) { return EmbeddedPageAddress(page, build_); };
    // The please-wait panel is the window's, whichever flow asks for it.
    community_.Create(communityPage_, Handle(), static_cast<ContributionView&>(*this));
}

void MainWindow::ShowCommunityPage() {
    ::SendMessageW(communityToggle_.Handle(), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(myProgramsToggle_.Handle(), BM_SETCHECK, BST_UNCHECKED, 0);
    pages_.ShowPage(1);
    ::RedrawWindow(communityPage_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    community_.Shown();
}

} // namespace torvik::app
