#pragma once
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/win32/Com.h"

namespace torvik::app {

// The shell's data object for a file (CF_HDROP and the shell's own
// formats), as Explorer hands out when its files are dragged; empty when
// the shell cannot describe the file. COM must be initialised.
win32::ComPtr<IDataObject> FileDataObject(HWND owner, const std::wstring& path);

// The paths a CF_HDROP handle lists, in order.
std::vector<std::wstring> DroppedPaths(HDROP drop);

// Lets the user drag the file out of the program into a folder or another
// program: runs the OLE drag loop until the drop or the cancel (Esc, or
// the mouse button released over nothing that takes it). Needs OLE on the
// calling thread. The effect the target carried out (DROPEFFECT_COPY,
// DROPEFFECT_MOVE) or DROPEFFECT_NONE.
DWORD DragFileOut(HWND owner, const std::wstring& path);

} // namespace torvik::app
