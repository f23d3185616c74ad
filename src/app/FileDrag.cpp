/*
 * Connects files to OLE drag and drop. FileDataObject asks the shell for a path's data object: it
 * parses the path to an item id list, binds to the parent folder and requests IDataObject for the
 * last item. DragFileOut runs the OLE drag loop over that object with a DropSource on its own
 * stack. DroppedPaths reads the paths out of a CF_HDROP handle that came in from elsewhere.
 */
#include "app/FileDrag.h"

#include <shellapi.h>
#include <shlobj.h>

namespace torvik::app {
namespace {

// Ends the drag when the button that started it is released (drop) or Esc
// is pressed (cancel). It lives on the stack of DragFileOut: the drag loop
// holds its references only until it returns.
class DropSource final : public IDropSource {
public:
    // Only IUnknown and IDropSource are answered; any other interface nulls the out pointer and
    // returns E_NOINTERFACE, as COM requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDropSource) {
            *out = static_cast<IDropSource*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed and nothing is ever deleted: the object's lifetime is its enclosing
    // scope, not its reference count.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keys) override {
        if (escapePressed) {
            return DRAGDROP_S_CANCEL;
        }
        // The drop happens once both the left and the right button are up, so a right-button drag
        // also drops on release.
        return (keys & (MK_LBUTTON | MK_RBUTTON)) == 0 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// An item id list the shell allocated.
struct ItemIdList {
    // The destructor frees this with CoTaskMemFree, which accepts null, so a failed parse leaves
    // nothing to free.
    PIDLIST_ABSOLUTE pidl = nullptr;
    ItemIdList() = default;
    ~ItemIdList() { ::CoTaskMemFree(pidl); }
    // Copying is deleted so that the list is freed exactly once.
    ItemIdList(const ItemIdList&) = delete;
    ItemIdList& operator=(const ItemIdList&) = delete;
};

} // namespace

win32::ComPtr<IDataObject> FileDataObject(HWND owner, const std::wstring& path) {
    win32::ComPtr<IDataObject> data;
    ItemIdList item;
    if (FAILED(::SHParseDisplayName(path.c_str(), nullptr, &item.pidl, 0, nullptr))) {
        return data;
    }
    win32::ComPtr<IShellFolder> folder;
    PCUITEMID_CHILD child = nullptr;
    // child points inside item.pidl rather than into a separate allocation, so item must stay
    // alive through GetUIObjectOf.
    if (FAILED(::SHBindToParent(item.pidl, IID_IShellFolder, reinterpret_cast<void**>(folder.put()),
                                &child))) {
        return data;
    }
    // The HRESULT is not read; callers judge success by whether data holds an object.
    folder->GetUIObjectOf(owner, 1, &child, IID_IDataObject, nullptr,
                          reinterpret_cast<void**>(data.put()));
    return data;
}

std::vector<std::wstring> DroppedPaths(HDROP drop) {
    std::vector<std::wstring> paths;
    // An index of 0xFFFFFFFF makes DragQueryFileW return the number of files instead of a name.
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The sizing call returns the length without the terminator, so +1 leaves room for it: a
        // 10-character path gets 11 wide characters.
        std::wstring path(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        // The copying call returns the characters copied without the null, so the resize drops the
        // terminator.
        path.resize(::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(std::move(path));
    }
    return paths;
}

DWORD DragFileOut(HWND owner, const std::wstring& path) {
    const auto data = FileDataObject(owner, path);
    if (!data) {
        return DROPEFFECT_NONE;
    }
    DropSource source;
    DWORD effect = DROPEFFECT_NONE;
    // Copy or move is offered. Any result other than a drop, cancel included, reports
    // DROPEFFECT_NONE whatever effect holds.
    if (::DoDragDrop(data.get(), &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect) !=
        DRAGDROP_S_DROP) {
        return DROPEFFECT_NONE;
    }
    return effect;
}

} // namespace torvik::app
