/*
 * Provides a page with a button that scans a Program Files folder and a virtual list of the files
 * found. The ProgramFilesScan gets this page as the receiver of its results: ShowFoundFiles
 * replaces the rows and ShowScanError reports a failure. The list holds no texts itself; it asks
 * cellText for each row it draws, answered from rows_.
 */
#include "app/ProgramFilesScanPage.h"

#include <algorithm>

#include "app/Controls.h"

namespace torvik::app {
namespace {

// Indices of the columns in the order SetDesignedColumns gives them.
enum FoundFileColumn { kNameColumn, kFolderColumn };

} // namespace

bool ProgramFilesScanPage::Create(HWND page, std::wstring programFilesFolder,
                                  ProgramFilesScan::ListFiles listFiles) {
    // The scan holds a reference to this page, so the page must outlive it.
    scan_ = std::make_unique<ProgramFilesScan>(std::move(programFilesFolder), std::move(listFiles),
                                               *this);
    if (!button_.Create(page, L"Scan c:\\program files", 0) ||
        !files_.Create(page, 0, {.ownerData = true})) {
        return false;
    }
    button_.onClick = [this] { scan_->Run(); };
    files_.SetDesignedColumns({L"File name:220:L:0", L"Folder:520:L:1"});
    // A Program Files folder holds thousands of files: the list asks for
    // the rows it shows.
    files_.cellText = [this](int row, int column) {
        // A row outside rows_ gets empty text instead of an out-of-range read.
        if (row < 0 || static_cast<size_t>(row) >= rows_.size()) {
            return std::wstring();
        }
        const FoundFileRow& file = rows_[static_cast<size_t>(row)];
        return column == kNameColumn ? file.name : file.folder;
    };
    return true;
}

void ProgramFilesScanPage::LayOut(int width, int height) {
    const DpiScale px = ScreenScale();
    ::MoveWindow(button_.Handle(), px(6), px(4), px(160), px(24), TRUE);
    ::MoveWindow(files_.Handle(), px(6), px(32), std::max(0, width - px(12)),
                 std::max(0, height - px(36)), TRUE);
}

void ProgramFilesScanPage::ShowFoundFiles(const std::vector<FoundFileRow>& rows) {
    files_.ClearItems();
    rows_ = rows;
    // The count is set only after rows_ holds the new rows, so each cell the list asks for is
    // answered from them.
    files_.SetItemCount(static_cast<int>(rows_.size()));
}

void ProgramFilesScanPage::ShowScanError(const std::wstring& message) {
    ReportError(message);
}

} // namespace torvik::app
