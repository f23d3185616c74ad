#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/Window.h"

namespace torvik::app {

// The files of one folder as large icons, each of which the user can drag
// out into a folder of their choice (an OLE drag of the file, as from
// Explorer). Subfolders are not shown.
class FolderFilesView : public Control {
public:
    bool Create(HWND parent, int id);
    // Lists the files of folder with their own icons.
    void ShowFolder(const std::wstring& folder);
    void Clear();
    // The full paths listed, in the order shown.
    const std::vector<std::wstring>& Files() const { return files_; }

    std::optional<LRESULT> OnNotify(NMHDR& header) override;

private:
    void SetImages(HIMAGELIST images);

    std::vector<std::wstring> files_;
};

} // namespace torvik::app
