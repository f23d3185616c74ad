/*
 * Shows a folder's files in a large-icon list view and starts an OLE drag of a file when the user
 * drags its item. ShowFolder clears the view, builds a new image list from each file's icon and
 * keeps files_ parallel to the items. An LVN_BEGINDRAG notification maps the item index back to
 * its path and hands it to DragFileOut.
 */
#include "app/FolderFilesView.h"

#include <commctrl.h>

#include "app/Controls.h"
#include "app/FileDrag.h"
#include "common/PathUtils.h"
#include "platform/win32/ShellIcons.h"
#include "platform/win32/Win32FileSystem.h"

namespace torvik::app {

bool FolderFilesView::Create(HWND parent, int id) {
    const HWND hwnd =
        CreateChild(WC_LISTVIEWW, LVS_ICON | LVS_SINGLESEL | LVS_AUTOARRANGE | WS_TABSTOP, parent,
                    L"", id, WS_EX_CLIENTEDGE);
    if (hwnd == nullptr) {
        return false;
    }
    Attach(hwnd);
    return true;
}

void FolderFilesView::SetImages(HIMAGELIST images) {
    // Without LVS_SHAREIMAGELISTS the control destroys the list it holds
    // when it goes; one it gives back is ours.
    const auto old = reinterpret_cast<HIMAGELIST>(
        ::SendMessageW(Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images)));
    // Null when no list was set before, for example on the first ShowFolder after Create.
    if (old != nullptr) {
        ImageList_Destroy(old);
    }
}

void FolderFilesView::Clear() {
    ListView_DeleteAllItems(Handle());
    // Passing null detaches the current image list, which SetImages then destroys.
    SetImages(nullptr);
    files_.clear();
}

void FolderFilesView::ShowFolder(const std::wstring& folder) {
    Clear();
    const int size = ::GetSystemMetrics(SM_CXICON);
    const HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 1, 1);
    for (const FindData& entry : win32::Win32FileSystem().FindFiles(folder, L"*")) {
        // Directories are skipped; only files get items.
        if (entry.IsDirectory()) {
            continue;
        }
        const std::wstring path = MakeFn(folder, entry.name);
        const win32::UniqueIcon icon = win32::FirstIconOfFile(path);
        // A file with no icon gets the stock application icon, so each item has an image. The
        // image list keeps its own copy of the image.
        const int image =
            ImageList_AddIcon(images, icon ? icon.get() : ::LoadIconW(nullptr, IDI_APPLICATION));
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        // Items are appended, so item index i always matches files_[i].
        item.iItem = static_cast<int>(files_.size());
        item.pszText = const_cast<wchar_t*>(entry.name.c_str());
        item.iImage = image;
        ListView_InsertItem(Handle(), &item);
        files_.push_back(path);
    }
    // The list is attached only after it is filled, and from then on the view's SetImages owns it.
    SetImages(images);
}

std::optional<LRESULT> FolderFilesView::OnNotify(NMHDR& header) {
    if (header.code != LVN_BEGINDRAG) {
        return std::nullopt;
    }
    const auto& list = reinterpret_cast<NMLISTVIEW&>(header);
    // The index is checked against files_ before use; an out-of-range index starts no drag.
    if (list.iItem >= 0 && static_cast<size_t>(list.iItem) < files_.size()) {
        DragFileOut(::GetParent(Handle()), files_[static_cast<size_t>(list.iItem)]);
    }
    // 0 marks LVN_BEGINDRAG as handled; other codes return nothing and are left to the caller.
    return 0;
}

} // namespace torvik::app
