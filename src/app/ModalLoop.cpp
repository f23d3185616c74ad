/*
 * Runs a nested message loop for a modal window and computes a centred screen position for one.
 * RunModal disables the owner, dispatches every message through the program's shared dispatcher
 * until the window is destroyed, then gives the owner back its input and the foreground.
 */
#include "app/ModalLoop.h"

#include "app/MessageLoop.h"

namespace torvik::app {

void RunModal(HWND window, HWND owner) {
    // Only an owner that was enabled before is touched, so a nested modal window does not
    // re-enable an owner that an outer one disabled.
    const bool ownerWasEnabled = owner != nullptr && ::IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        ::EnableWindow(owner, FALSE);
    }
    ::ShowWindow(window, SW_SHOW);
    MSG msg;
    while (::IsWindow(window)) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW returns 0 for WM_QUIT; it is posted again with its exit code so the outer
        // loop ends too.
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // -1 means GetMessageW failed; stopping avoids spinning on the same error.
        if (got == -1) {
            break;
        }
        DispatchWindowMessage(msg);
    }
    if (ownerWasEnabled) {
        // The system has given the activation away when the modal window
        // went: the owner takes it back.
        ::EnableWindow(owner, TRUE);
        ::SetForegroundWindow(owner);
    }
}

POINT CentredOnScreen(int width, int height) {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Example: a work area from 0 to 1920 and a width of 800 give x = (1920 - 800) / 2 = 560; a
    // window wider than the area gets a negative offset.
    return {work.left + (work.right - work.left - width) / 2,
            work.top + (work.bottom - work.top - height) / 2};
}

} // namespace torvik::app
