#pragma once
#include <functional>
#include <string>

#include "app/Window.h"
#include "ui/DpiScale.h"

namespace torvik::app {

// Floating panels lie over controls of the same parent: a control paints
// only what no sibling above it covers.
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// A visible child control of a standard class in the GUI font.
HWND CreateChild(const wchar_t* cls, DWORD style, HWND parent, const std::wstring& text, int id,
                 DWORD exStyle = 0);
// The text of any window.
std::wstring WindowText(HWND hwnd);
// Moves a control within its parent without repainting it: for laying out
// a panel's controls before the panel shows.
void Place(HWND control, int x, int y, int width, int height);
// MoveWindow (repainting) for a designed place: pixels at 96 dots per inch,
// scaled for the screen. A layout that gets its parent's size converts it
// first (ScreenScale().Designed).
void MoveDesigned(HWND control, int x, int y, int width, int height);
// Place for a designed place: pixels at 96 dots per inch, scaled for the
// screen (ScreenScale).
void PlaceDesigned(HWND control, int x, int y, int width, int height);
// The screen's scale for the designed pixel sizes, as the program's text is
// drawn: 96 dots per inch (no scaling) wherever Windows scales the program's
// windows itself.
DpiScale ScreenScale();
// The program's GUI font: the stock GUI font's face at 8 points on this
// screen. Windows keeps the stock font at its 96-DPI size for a program that
// declares DPI awareness, so the stock object itself would shrink the text
// in the scaled layouts. Lives as long as the process, as a stock object.
HFONT GuiFont();
// Runs an event handler that the owner may have left unset.
void RunIfSet(const std::function<void()>& handler);

// A push button whose click runs onClick.
class Button : public Control {
public:
    std::function<void()> onClick;
    // A push button unless style says otherwise (a check box, a toggle).
    bool Create(HWND parent, const std::wstring& caption, int id, DWORD style = BS_PUSHBUTTON);
    void SetCaption(const std::wstring& caption);
    std::wstring Caption() const;
    void Enable(bool enabled);
    bool OnCommand(int code) override;
};

// A line of text.
class Label : public Control {
public:
    bool Create(HWND parent, const std::wstring& text = L"", int id = 0);
    void SetText(const std::wstring& text);
    std::wstring Text() const;
};

} // namespace torvik::app
