/*
 * Turns a label's font into the fonts a markup layout needs and draws that layout with them.
 * MarkupFonts reads the label's LOGFONT once and keeps one GDI font for each MarkupStyle it is
 * asked for, so measuring and painting the same style reuse the same handle. GdiMeasurer gives run
 * widths and line heights by selecting those fonts into its device context. PaintMarkup then draws
 * each laid-out run at the origin plus its offset and draws the horizontal rules under it.
 */
#include "app/MarkupPainter.h"

#include <algorithm>
#include <cstdlib>

#include "app/Controls.h"

namespace torvik::app {

MarkupFonts::MarkupFonts(HDC dc, HFONT labelFont) {
    // A null label font, or a GetObjectW call that does not fill the whole LOGFONTW, falls back to
    // the GUI font.
    if (labelFont == nullptr ||
        ::GetObjectW(labelFont, sizeof logFont_, &logFont_) != sizeof logFont_) {
        ::GetObjectW(GuiFont(), sizeof logFont_, &logFont_);
    }
    // Clamped to 1 so the point conversions below never divide by zero.
    pixelsPerInch_ = std::max(1, ::GetDeviceCaps(dc, LOGPIXELSY));
    // Base size in points: an lfHeight of -16 at 96 dpi gives 16*72/96 = 12 pt; at least 1.
    base_.size = std::max(1, ::MulDiv(std::abs(logFont_.lfHeight), 72, pixelsPerInch_));
}

HFONT MarkupFonts::For(const MarkupStyle& style) {
    // Linear search over the styles made so far; the cache owns each handle it returns, and a
    // handle lives as long as this object.
    const auto known = std::find_if(fonts_.begin(), fonts_.end(),
                                    [&style](const auto& font) { return font.first == style; });
    if (known != fonts_.end()) {
        return known->second.get();
    }
    LOGFONTW font = logFont_;
    // The label's own height stays exact; other sizes come from points.
    if (style.size != base_.size) {
        // Points to a negative character height: 10 pt at 96 dpi gives -MulDiv(10, 96, 72) = -13.
        font.lfHeight = -::MulDiv(style.size, pixelsPerInch_, 72);
    }
    font.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = style.italic ? TRUE : FALSE;
    font.lfUnderline = style.underline ? TRUE : FALSE;
    font.lfStrikeOut = style.strikeOut ? TRUE : FALSE;
    // A failed CreateFontIndirectW is cached and returned as a null handle too.
    fonts_.emplace_back(style, win32::UniqueFont(::CreateFontIndirectW(&font)));
    return fonts_.back().second.get();
}

int GdiMeasurer::Width(std::wstring_view text, const MarkupStyle& style) {
    // The run's font is selected into dc_ only for this measurement.
    const win32::SelectedObject selected(dc_, fonts_.For(style));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &extent);
    return extent.cx;
}

int GdiMeasurer::Height(const MarkupStyle& style) {
    const win32::SelectedObject selected(dc_, fonts_.For(style));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc_, &metrics);
    return metrics.tmHeight;
}

void PaintMarkup(HDC dc, const MarkupLayout& layout, MarkupFonts& fonts, POINT origin,
                 COLORREF textColor, bool disabledLook) {
    ::SetTextColor(dc, textColor);
    for (const auto& run : layout.runs) {
        const win32::SelectedObject selected(dc, fonts.For(run.style));
        ::SetBkMode(dc, run.background ? OPAQUE : TRANSPARENT);
        if (run.background) {
            ::SetBkColor(dc, *run.background);
        }
        ::TextOutW(dc, origin.x + run.x, origin.y + run.y, run.text.c_str(),
                   static_cast<int>(run.text.size()));
    }
    for (const auto& rule : layout.rules) {
        const win32::UniquePen pen(
            ::CreatePen(PS_SOLID, rule.thickness, disabledLook ? textColor : RGB(0, 0, 0)));
        const win32::SelectedObject selected(dc, pen.get());
        ::MoveToEx(dc, origin.x, origin.y + rule.y, nullptr);
        ::LineTo(dc, origin.x + rule.width, origin.y + rule.y);
    }
}

} // namespace torvik::app
