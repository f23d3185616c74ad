/*
 * Gives the controls of one window hover hints through a single tooltip window. Each control is a
 * tool keyed by its own handle, and the tooltip subclasses the control to see its mouse messages.
 * Create must succeed first; until then Add does nothing and TextOf returns empty.
 */
#include "app/Tooltips.h"

#include <commctrl.h>

namespace torvik::app {
namespace {

TTTOOLINFOW ToolOf(HWND owner, HWND control) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId the control's handle; TTF_SUBCLASS lets the tooltip take the
    // control's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    return tool;
}

} // namespace

bool Tooltips::Create(HWND owner) {
    owner_ = owner;
    // Topmost so a hint shows above other windows; TTS_NOPREFIX keeps an ampersand in a hint as it
    // is.
    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    return tooltip_ != nullptr;
}

void Tooltips::Add(HWND control, const std::wstring& text) {
    if (tooltip_ == nullptr) {
        return;
    }
    // The tooltip keeps a copy of the text.
    TTTOOLINFOW tool = ToolOf(owner_, control);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring Tooltips::TextOf(HWND control) const {
    if (tooltip_ == nullptr) {
        return L"";
    }
    // Room for 255 characters and the terminator.
    wchar_t text[256] = {};
    TTTOOLINFOW tool = ToolOf(owner_, control);
    tool.lpszText = text;
    ::SendMessageW(tooltip_, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return text;
}

} // namespace torvik::app
