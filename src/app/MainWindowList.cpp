// The main window's program list: publishing into it, the filter box and
// the switches, the programs' icons and their upload, and the details page.
#include <windows.h>

#include <commctrl.h>

#include "app/MainWindow.h"
#include "app/MainWindowIds.h"
#include "app/ProgramIconUpload.h"
#include "common/Error.h"
#include "common/Text.h"
#include "protocol/ServiceHeader.h"

namespace torvik::app {

// Supplies the program list with icons and input. CreateIcons makes the shell icon cache, which
// posts kWmIconsArrived to the window as icons arrive. It also makes IconSync, which uploads a
// program's icon through UploadIcon and shows or hides the "Synchronizing Icons..." label.
// OnListCommand routes the filter box's edits and the hide-up-to-date switch to the list.
// ApplySwitches also folds in the Display Drivers setting. A repaint clears and refills the rows,
// saving the selection before the clear and restoring it after the resort.
void MainWindow::CreateIcons() {
    icons_ = std::make_unique<ShellIconCache>(
        services_.fs, inventory_->Links, PostOnArrival(Handle(), kWmIconsArrived),
        [this](const std::wstring& text) { services_.dialogs.ShowMessage(text); });
    // The upload lambda below captures this by value, so IconSync holds its own copy.
    IconUploadServices upload{internet_,
                              inventory_->Ansi,
                              services_.fs,
                              [this] { PumpMessages(); },
                              build_,
                              [] { return ServiceHeader(); },
                              [this] { return ServiceUrl(); },
                              Screening()};
    iconSync_ = std::make_unique<IconSync>(
        IconSyncServices{[upload](const IconUploadItem& program) { UploadIcon(program, upload); },
                         [this](bool visible) {
                             ::ShowWindow(syncingIcons_.Handle(), visible ? SW_SHOW : SW_HIDE);
                             ::UpdateWindow(syncingIcons_.Handle());
                         }});
}

void MainWindow::SyncIcons() {
    // Any exception is reported and stops here instead of leaving the message handler.
    try {
        iconSync_->Run(inventory_->Lists.ProgramList);
    } catch (...) {
        ReportError(CurrentExceptionText());
    }
}

bool MainWindow::OnListCommand(int id, int code) {
    if (id == kIdFilter && code == EN_CHANGE) {
        programList_.SetFilterText(filter_.Text());
        return true;
    }
    if (id == kIdHideUpToDate && code == BN_CLICKED) {
        ApplySwitches();
        return true;
    }
    return false;
}

void MainWindow::ApplySwitches() {
    // Starts from the list's current switches, so only the two read here change.
    ProgramFilterSwitches switches = programList_.Switches();
    switches.hideUpToDate = ::SendMessageW(hideUpToDate_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    switches.displayDrivers = IsChecked(L"cbDisplayDrivers");
    programList_.SetSwitches(switches);
}

void MainWindow::ShowBottomPage(int page) {
    ::ShowWindow(home_, page == 0 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(detailsPage_.Handle(), page == 1 ? SW_SHOW : SW_HIDE);
    // Home is navigated each time it is shown, not only once.
    if (page == 0) {
        NavigateHomePage();
    }
}

void MainWindow::RepaintProgramList() {
    // The reply may have come for TempProgramList while a check builds it;
    // the published records are what the list shows.
    ClearItems();
    RefillProgramList();
}

void MainWindow::BeginUpdate() {
    // The view freezes itself while it refills.
}

void MainWindow::ClearItems() {
    programList_.SaveSelection();
    programList_.ClearRows();
}

void MainWindow::RefillProgramList() {
    programList_.SetRecheckText(check_->RecheckText);
    programList_.Refill();
    programList_.Resort();
    programList_.RestoreSelection();
}

void MainWindow::EndUpdate() {
    ::InvalidateRect(programList_.Handle(), nullptr, TRUE);
}

} // namespace torvik::app
