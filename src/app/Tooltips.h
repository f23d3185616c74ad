#pragma once
#include <windows.h>

#include <string>

namespace torvik::app {

// The hints of one window's controls: a tooltip that shows a control's
// text while the mouse rests on it. The tooltip goes with its owner.
class Tooltips {
public:
    // False when the tooltip window cannot be made (no hints then).
    bool Create(HWND owner);
    void Add(HWND control, const std::wstring& text);
    // The hint of a control; empty when it has none.
    std::wstring TextOf(HWND control) const;

private:
    HWND owner_ = nullptr;
    HWND tooltip_ = nullptr;
};

} // namespace torvik::app
