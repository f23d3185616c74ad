#pragma once
#include <functional>
#include <string>

#include "app/Controls.h"
#include "app/LinkLabel.h"
#include "app/Tooltips.h"
#include "app/Window.h"
#include "platform/win32/UniqueHandle.h"

namespace torvik::app {

// The dialog of one crash report: a dark red side panel with its picture,
// the message above, the details (the stacks) in a fixed-pitch box below,
// the maker's web address, "Copy" and "&OK". Modeless, resizable (at least
// 200 pixels wide), centred on the screen. Ctrl+C anywhere and "Copy" put
// the details on the clipboard; Ctrl+A in the details box selects them all;
// the details box has the focus, its caret at the start. Create it on the
// main thread only; the program's pictures must be among its resources.
class CrashDialog : public Window {
public:
    // Run when the dialog is created and when it is destroyed, so that the
    // crash handling counts open dialogs.
    std::function<void()> onOpened, onClosed;
    // The web address the link shows, and what a click on it does.
    std::wstring website;
    std::function<void(const std::wstring& address)> openAddress;

    bool Create(const std::wstring& message, const std::wstring& details);
    void Show();
    void CopyReportToClipboard();

    HWND DetailsMemo() const { return details_; }
    HWND TextMemo() const { return text_; }
    HWND Picture() const { return picture_; }
    HWND Website() const { return website_.Handle(); }
    HWND CopyButton() const { return copy_.Handle(); }
    const Tooltips& Hints() const { return hints_; }

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnSize(int width, int height) override;
    void OnDestroyed() override;

private:
    HWND side_ = nullptr;
    HWND picture_ = nullptr;
    HWND text_ = nullptr;
    HWND details_ = nullptr;
    LinkLabel website_;
    Button copy_, ok_;
    Tooltips hints_;
    win32::UniqueFont fixedFont_;
    win32::UniqueBrush sideBrush_;
    win32::UniqueBitmap pictureBitmap_;
};

// The clipboard holds text afterwards; false when it could not be opened.
bool PutTextOnClipboard(HWND owner, const std::wstring& text);

} // namespace torvik::app
