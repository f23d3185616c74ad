// The main window's menu: navigation, the settings panel's pages, help.
#include <windows.h>

#include "app/MainWindow.h"
#include "app/MainWindowIds.h"
#include "service/Endpoints.h"

namespace torvik::app {
namespace {

// Builds the menu bar from three popups and dispatches commands by id. PopupOf turns a list of
// entries into a popup, with a command of 0 as a separator and a false enabled flag as a greyed
// item. OnMenuCommand also handles the context-menu ids of the program list and the community
// lists. It returns false for any other id so the caller can pass the command on. The settings
// entries open pages 0, 1 and 2, which CreateSettingsPanel adds as Custom Programs, Exclusions and
// Other Settings.
struct MenuEntry {
    UINT command; // 0: a separator
    const wchar_t* caption;
    bool enabled; // the windows of some entries come later
};

HMENU PopupOf(std::initializer_list<MenuEntry> entries) {
    const HMENU popup = ::CreatePopupMenu();
    for (const auto& e : entries) {
        if (e.command == 0) {
            ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuW(popup, MF_STRING | (e.enabled ? 0 : MF_GRAYED), e.command, e.caption);
        }
    }
    return popup;
}

} // namespace

void MainWindow::CreateMainMenu() {
    // The menu bar owns its popups and goes with the window.
    const HMENU bar = ::CreateMenu();
    ::AppendMenuW(bar, MF_POPUP,
                  reinterpret_cast<UINT_PTR>(PopupOf({{kMenuMyPrograms, L"My Programs", true},
                                                      {kMenuCommunity, L"Community", true},
                                                      {0, nullptr, false},
                                                      {kMenuMyAccount, L"My account", true},
                                                      {0, nullptr, false},
                                                      {kMenuExit, L"Exit", true}})),
                  L"&File");
    ::AppendMenuW(
        bar, MF_POPUP,
        reinterpret_cast<UINT_PTR>(PopupOf({{kMenuAddCustomProgram, L"Add custom program", true},
                                            {kMenuProgramExclusions, L"Program exclusions", true},
                                            {kMenuOtherSettings, L"Other settings...", true}})),
        L"&Settings");
    ::AppendMenuW(
        bar, MF_POPUP,
        reinterpret_cast<UINT_PTR>(PopupOf({{kMenuFeedback, L"Feedback", true},
                                            {kMenuSupportForums, L"Support forums", true},
                                            {kMenuCheckForUpdates, L"Check for Updates...", true},
                                            {kMenuAbout, L"About", true}})),
        L"&Help");
    ::SetMenu(Handle(), bar);
}

bool MainWindow::OnMenuCommand(UINT command) {
    switch (command) {
    case kMenuMyPrograms:
        ShowMyProgramsPage();
        return true;
    case kMenuCommunity:
        ShowCommunityPage();
        return true;
    // The online-search notes and the missing-URL details share ProgramChosen and differ only in
    // which community list is named.
    case kMenuCommunityNotes:
        communityQueries_->ProgramChosen(CommunityList::OnlineSearch);
        return true;
    case kMenuVisitWebsite:
        communityQueries_->VisitWebsite();
        return true;
    case kMenuMissingUrlDetails:
        communityQueries_->ProgramChosen(CommunityList::MissingUrls);
        return true;
    // Posted rather than sent, so closing runs through the window's own close path after this
    // handler returns.
    case kMenuExit:
        ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
        return true;
    case kMenuMyAccount:
        account_->bMyAccountClick();
        return true;
    case kMenuAddCustomProgram:
        ShowSettingsPanel(0);
        return true;
    case kMenuProgramExclusions:
        ShowSettingsPanel(1);
        return true;
    case kMenuOtherSettings:
        ShowSettingsPanel(2);
        return true;
    case kMenuExcludeProgram:
        programListMenu_->ExcludeSelected();
        return true;
    case kMenuAddCommentUrl:
        // Tells the flow whether a program row is selected at the moment of the click.
        contribution_->pi_CommunityNotesClick(programList_.SelectedRecord() != nullptr);
        return true;
    case kMenuFeedback:
        ShowFeedbackWindow();
        return true;
    case kMenuAbout:
        ShowAboutWindow();
        return true;
    case kMenuCheckForUpdates:
        // The upgrade URL is rebuilt from ServiceUrl on each check.
        upgrade_->UpgradeUrl = UpgradeCheckUrl(ServiceUrl());
        upgrade_->Execute(Handle(), true, L"");
        return true;
    case kMenuSupportForums:
        shell_.ShellExecW(SitePage(L"ForumThreads.aspx?AppId=14"), L"", L"");
        return true;
    default:
        return false;
    }
}

} // namespace torvik::app
