#pragma once
#include <functional>
#include <string>

#include "app/Controls.h"
#include "app/Window.h"
#include "platform/win32/UniqueHandle.h"

namespace torvik::app {

// The dialog of one crash report: the message above, the details (the
// stacks) in a fixed-pitch box below, "Copy" and "&OK". Modeless,
// resizable (at least 200 pixels wide), centred on the screen. Ctrl+C
// anywhere and "Copy" put the details on the clipboard; Ctrl+A in the
// details box selects them all; the details box has the focus, its caret at
// the start. Create it on the main thread only.
class CrashDialog : public Window {
public:
    // Run when the dialog is created and when it is destroyed, so that the
    // crash handling counts open dialogs.
    std::function<void()> onOpened, onClosed;

    bool Create(const std::wstring& message, const std::wstring& details);
    void Show();
    void CopyReportToClipboard();

    HWND DetailsMemo() const { return details_; }
    HWND TextMemo() const { return text_; }

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnSize(int width, int height) override;
    void OnDestroyed() override;

private:
    HWND side_ = nullptr;
    HWND text_ = nullptr;
    HWND details_ = nullptr;
    Button copy_, ok_;
    win32::UniqueFont fixedFont_;
    win32::UniqueBrush sideBrush_;
};

// The clipboard holds text afterwards; false when it could not be opened.
bool PutTextOnClipboard(HWND owner, const std::wstring& text);

} // namespace torvik::app
