/*
 * Shows a row of counters, each a centred caption over a centred number, in a container window of
 * its own. Create measures every caption in the control's font. PreferredWidth and Move use those
 * widths, so each column is at least as wide as its caption. SetCounter records whether a number
 * is emphasised and swaps its font between a bold copy and GuiFont. HandleMessage reads that flag
 * to choose the number's text colour when it paints.
 */
#include "app/CountersPanel.h"

#include <algorithm>
#include <cwchar>

#include "app/Controls.h"

namespace torvik::app {
namespace {

// Indexed the same way as the numbers and the Counter values.
constexpr const wchar_t* kCaptions[CountersPanel::kCount] = {
    L"New versions", L"From community", L"Up-to-date", L"My submissions", L"My Total submissions",
};
// Space on either side of a caption, and the rows' places.
constexpr int kColumnPadding = 6;
constexpr int kCaptionTop = 5;
// Numbers sit 17 designed pixels below the captions; both rows are 16 tall.
constexpr int kNumberTop = 22;
constexpr int kRowHeight = 16;

// Measures in the font the control was given at creation, selected into a window DC and then
// restored, so the widths are screen pixels.
int TextWidth(HWND control, const wchar_t* text) {
    const win32::WindowDc dc(control);
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ old = ::SelectObject(dc.get(), font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc.get(), text, static_cast<int>(std::wcslen(text)), &size);
    ::SelectObject(dc.get(), old);
    return size.cx;
}

} // namespace

bool CountersPanel::Create(HWND parent, int id, const std::array<int, kCount>& numberIds) {
    background_.reset(::CreateSolidBrush(kBackground));
    if (!ContainerWindow::Create(parent, L"TorvikCountersPanel", background_.get())) {
        return false;
    }
    ::SetWindowLongPtrW(Handle(), GWLP_ID, id);
    LOGFONTW font{};
    ::GetObjectW(GuiFont(), sizeof font, &font);
    // Same face and size as GuiFont, only bold, for emphasised numbers.
    font.lfWeight = FW_BOLD;
    bold_.reset(::CreateFontIndirectW(&font));
    for (size_t i = 0; i < kCount; ++i) {
        captions_[i] = CreateChild(L"STATIC", SS_CENTER | SS_NOPREFIX, Handle(), kCaptions[i], 0);
        // Numbers start at "0" and take the caller's ids; captions get id 0.
        numbers_[i] = CreateChild(L"STATIC", SS_CENTER | SS_NOPREFIX, Handle(), L"0", numberIds[i]);
        captionWidths_[i] = TextWidth(captions_[i], kCaptions[i]);
    }
    return true;
}

void CountersPanel::SetCounter(Counter counter, const CounterLabel& label) {
    const HWND number = numbers_[counter];
    // Kept for WM_CTLCOLORSTATIC, which picks the text colour at paint time.
    emphasised_[counter] = label.emphasised;
    const HGDIOBJ font = label.emphasised ? static_cast<HGDIOBJ>(bold_.get()) : GuiFont();
    ::SendMessageW(number, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SetWindowTextW(number, label.text.c_str());
    ::InvalidateRect(number, nullptr, TRUE);
}

int CountersPanel::CaptionsWidth() const {
    int width = 0;
    for (const int caption : captionWidths_) {
        width += caption;
    }
    return width;
}

int CountersPanel::PreferredWidth() const {
    // Example at 96 DPI: captions totalling 400 pixels give 400 + 2 × 6 × kCount, which is 460
    // when kCount is 5.
    return CaptionsWidth() + 2 * ScreenScale()(kColumnPadding) * static_cast<int>(kCount);
}

void CountersPanel::Move(int x, int y, int width, int height) {
    ::MoveWindow(Handle(), x, y, width, height, TRUE);
    // What the captions leave goes to the columns in equal parts, the
    // last taking the remainder, so that the columns fill the panel.
    const DpiScale px = ScreenScale();
    // Clamped at 0, so a panel narrower than its captions gives every column just its caption's
    // width.
    const int spare = std::max(0, width - CaptionsWidth());
    const int share = spare / static_cast<int>(kCount);
    int left = 0;
    for (size_t i = 0; i < kCount; ++i) {
        // Example with kCount 5 and spare 103: each column gets a share of 20 and the last gets 3
        // more, so the columns add up to the full width.
        const int column =
            captionWidths_[i] + share + (i + 1 == kCount ? spare % static_cast<int>(kCount) : 0);
        ::MoveWindow(captions_[i], left, px(kCaptionTop), column, px(kRowHeight), TRUE);
        ::MoveWindow(numbers_[i], left, px(kNumberTop), column, px(kRowHeight), TRUE);
        left += column;
    }
}

LRESULT CountersPanel::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CTLCOLORSTATIC) {
        const auto control = reinterpret_cast<HWND>(lParam);
        bool emphasised = false;
        for (size_t i = 0; i < kCount; ++i) {
            // Only number controls can be emphasised; captions always get black text.
            emphasised = emphasised || (control == numbers_[i] && emphasised_[i]);
        }
        ::SetTextColor(reinterpret_cast<HDC>(wParam), emphasised ? kEmphasis : RGB(0, 0, 0));
    }
    // The message still goes on to ContainerWindow, whose return value is the one passed back.
    return ContainerWindow::HandleMessage(msg, wParam, lParam);
}

} // namespace torvik::app
