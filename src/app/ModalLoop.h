#pragma once
#include <windows.h>

namespace torvik::app {

// Shows window as a modal window of owner: the owner is disabled, messages
// are dispatched as everywhere in the program until the window is
// destroyed, then the owner is enabled and brought forward again. A WM_QUIT
// that arrives meanwhile ends the loop and is posted again for the loop
// outside.
void RunModal(HWND window, HWND owner);

// The position that centres a window of that size on the primary screen's
// work area.
POINT CentredOnScreen(int width, int height);

} // namespace torvik::app
