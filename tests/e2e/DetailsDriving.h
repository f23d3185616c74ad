#pragma once
// Driving the program details from a second process: selecting a program
// in the list, waiting for its details, and opening the contribution panel.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "UpdaterProcess.h"
#include "app/MainWindowIds.h"

namespace torvik::e2e {

constexpr DWORD kDetailsTimeoutMs = 20000;

// Waits until the control's text passes done; the last text seen.
inline std::wstring WaitForText(HWND control, const std::function<bool(const std::wstring&)>& done,
                                DWORD timeoutMs = kDetailsTimeoutMs) {
    std::wstring text = TextOf(control);
    for (DWORD waited = 0; waited < timeoutMs && !done(text); waited += 100) {
        ::Sleep(100);
        text = TextOf(control);
    }
    return text;
}

inline bool SelectProgram(HWND window, const std::wstring& name) {
    const HWND list = ControlById(window, app::kIdProgramList);
    for (DWORD waited = 0; waited < kDetailsTimeoutMs; waited += 200) {
        const auto rows = ListViewRows(list, 1);
        const auto it =
            std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row[0] == name; });
        if (it != rows.end()) {
            return SelectListRow(list, static_cast<int>(it - rows.begin()));
        }
        ::Sleep(200);
    }
    return false;
}

// Selects the program and waits until its details have come from the
// service (the comments box has left its placeholder).
inline std::wstring ShowDetails(HWND window, const std::wstring& name) {
    if (!SelectProgram(window, name)) {
        ADD_FAILURE() << name << " is not listed";
        return L"";
    }
    const HWND programName = ControlById(window, app::kIdDetailsProgramName);
    EXPECT_EQ(WaitForText(programName, [&](const std::wstring& t) { return t == name; }), name);
    return WaitForText(ControlById(window, app::kIdDetailsComments), [](const std::wstring& t) {
        return !t.empty() && t != L"-=downloading..=-";
    });
}

inline void ClickLink(HWND label) {
    const LPARAM inside = MAKELPARAM(2, 2);
    ::PostMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    ::PostMessageW(label, WM_LBUTTONUP, 0, inside);
}

// "Write new comment": the program details panel in front.
inline HWND OpenCommentPanel(HWND window) {
    ClickLink(ControlById(window, app::kIdWriteComment));
    return WaitForPanel(window, L"Program details", kDetailsTimeoutMs);
}

inline void SetText(HWND window, int id, const std::wstring& text) {
    ::SendMessageW(ControlById(window, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

} // namespace torvik::e2e
