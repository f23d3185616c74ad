/*
 * Wraps the system file and folder pickers and a path edit box with a "..." button that runs one
 * of them. Create builds the box and the button and points the button's click at Browse. Browse
 * passes the box's text to the chooseFile callback and writes back any path it returns.
 */
#include "app/FileEdit.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

namespace torvik::app {

std::optional<std::wstring> ChooseFileToOpen(HWND owner, const std::wstring& current) {
    // The longest path the wide functions take.
    std::vector<wchar_t> path(32768, L'\0');
    // A current path too long for the buffer is left out, so the dialog starts empty. The buffer
    // is zero-filled, so a copied path stays null-terminated.
    if (current.size() < path.size()) {
        current.copy(path.data(), current.size());
    }
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // Filter pairs are separated by nulls and the list ends with a double null; the literal's own
    // terminator supplies the second one.
    dialog.lpstrFilter = L"All files (*.*)\0*.*\0";
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    // OFN_NOCHANGEDIR leaves the process's current directory as it was before the dialog.
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // A cancel and a dialog error both return nothing.
    if (!::GetOpenFileNameW(&dialog)) {
        return std::nullopt;
    }
    return std::wstring(path.data());
}

namespace {

// Folder dialog callback. start is the lParam set by ChooseFolder, the characters of the current
// path, or 0.
int CALLBACK StartFolderDialogAt(HWND dialog, UINT msg, LPARAM, LPARAM start) {
    // On BFFM_INITIALIZED the dialog selects start. A wParam of TRUE says lParam is a path string
    // rather than an item id list.
    if (msg == BFFM_INITIALIZED && start != 0) {
        ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
    }
    return 0;
}

} // namespace

std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& current) {
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = StartFolderDialogAt;
    // The pointer is only read during the modal call, while current is still held by the caller.
    info.lParam = reinterpret_cast<LPARAM>(current.c_str());
    const PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
    if (chosen == nullptr) {
        return std::nullopt;
    }
    // The folder dialog offers no folder of a longer path.
    wchar_t path[MAX_PATH] = {};
    // This fails for items that are not file-system folders. The id list is freed either way
    // before the result is checked.
    const bool named = ::SHGetPathFromIDListW(chosen, path) != FALSE;
    ::CoTaskMemFree(chosen);
    if (!named) {
        return std::nullopt;
    }
    return std::wstring(path);
}

// The button is a sibling of the box inside parent and takes id + 1. A false return from the
// button can leave the box already created.
bool FileEdit::Create(HWND parent, int id) {
    const HWND hwnd =
        CreateChild(L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, parent, L"", id, WS_EX_CLIENTEDGE);
    if (hwnd == nullptr) {
        return false;
    }
    Attach(hwnd);
    if (!browse_.Create(parent, L"...", id + 1)) {
        return false;
    }
    browse_.onClick = [this] { Browse(); };
    return true;
}

void FileEdit::Move(int x, int y, int width, int height) {
    // The button is a square with sides equal to the height, and the box gets the rest less a
    // 2-pixel gap, or zero when too narrow. Width 200 and height 22 give a box 176 wide and the
    // button at x + 178.
    const int button = height;
    ::MoveWindow(Handle(), x, y, width > button + 2 ? width - button - 2 : 0, height, TRUE);
    ::MoveWindow(browse_.Handle(), x + width - button, y, button, height, TRUE);
}

std::wstring FileEdit::Text() const {
    return WindowText(Handle());
}

void FileEdit::SetText(const std::wstring& text) {
    ::SetWindowTextW(Handle(), text.c_str());
}

// Does nothing without a chooser. The dialog is owned by the box's parent, and a cancel leaves the
// text unchanged.
void FileEdit::Browse() {
    if (!chooseFile) {
        return;
    }
    if (const auto path = chooseFile(::GetParent(Handle()), Text())) {
        SetText(*path);
    }
}

} // namespace torvik::app
