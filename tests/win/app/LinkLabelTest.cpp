/*
 * Tests LinkLabel controls hosted in a plain top-level window. SetUp creates four labels: a link,
 * plain text, a markup-rich note and a disabled one. It sizes three of them to 1×1 so that
 * auto-size alone decides their size, and gives the note a fixed 200×80. The tests send mouse,
 * cursor and click messages straight to the labels, then read back IsLink, TextColor, MeasuredSize
 * and client sizes. The last test counts colours in a capture of the whole window. TearDown
 * destroys the window, which takes its child labels with it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "WinTestSupport.h"
#include "app/Controls.h"
#include "app/LinkLabel.h"
#include "app/Window.h"

namespace torvik::app {
namespace {

// RGB packs red into the low byte, so these are plain red and plain blue values for comparison
// with TextColor and captured pixels.
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

class LabelWindow : public Window {
public:
    bool Create() {
        return Window::Create(L"TorvikLinkLabelTest", WS_OVERLAPPEDWINDOW, 0, L"Link labels", 40,
                              40, 360, 240, nullptr);
    }
};

class LinkLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.Create());
        // An empty href still makes a link: IsLink is true for this label.
        ASSERT_TRUE(back.Create(window.Handle(), L"<a href=><u>&lt;&lt; Back", 1));
        ASSERT_TRUE(plain.Create(window.Handle(), L"Plain text label", 2));
        ASSERT_TRUE(notes.Create(window.Handle(),
                                 L"<b>Torvik</b> Updater<align center><br>checks <i>your</i> "
                                 L"programs<br><font bgcolor=#80FFFF>for &quot;new&quot; "
                                 L"versions</font><br>&copy; 2026<hr size=2>",
                                 3));
        // The cursor test shows that this "<x>" caption also counts as a link. Disabling it then
        // changes only how it looks and reacts.
        ASSERT_TRUE(disabled.Create(window.Handle(), L"<x>Disabled link", 4));
        disabled.Enable(false);
        // White shows the plain label's bounds on the screenshot; the disabled
        // one lets the window show through.
        plain.SetBackground(RGB(255, 255, 255));
        disabled.SetBackground(std::nullopt);
        ::MoveWindow(back.Handle(), 10, 10, 1, 1, TRUE);
        ::MoveWindow(plain.Handle(), 10, 34, 1, 1, TRUE);
        // Auto-size is turned off first, so the following MoveWindow size sticks.
        notes.SetAutoSize(false);
        ::MoveWindow(notes.Handle(), 10, 60, 200, 80, TRUE);
        ::MoveWindow(disabled.Handle(), 10, 160, 1, 1, TRUE);
    }
    void TearDown() override { ::DestroyWindow(window.Handle()); }

    static SIZE ClientSize(const LinkLabel& label) {
        RECT r{};
        ::GetClientRect(label.Handle(), &r);
        // A client rectangle always starts at 0,0, so its right and bottom are the width and
        // height.
        return {r.right, r.bottom};
    }

    LabelWindow window;
    LinkLabel back, plain, notes, disabled;
};

TEST_F(LinkLabelTest, OnlyLinksShowTheHandCursor) {
    const HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    EXPECT_TRUE(back.IsLink());
    EXPECT_FALSE(plain.IsLink());
    EXPECT_TRUE(disabled.IsLink());

    ::SetCursor(arrow);
    // The LPARAM carries the hit-test code HTCLIENT and the triggering mouse message. A TRUE
    // result means the label set the cursor itself.
    EXPECT_TRUE(::SendMessageW(back.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(back.Handle()),
                               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), hand);

    ::SendMessageW(plain.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(plain.Handle()),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The cursor was set to the arrow beforehand, so the arrow still being current means the plain
    // label did not switch to the hand.
    EXPECT_EQ(::GetCursor(), arrow);
}

TEST_F(LinkLabelTest, LinksTurnRedUnderTheMouseAndBack) {
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    // Holds references to the fixture's labels. The disabled link stays blue while hovered, and
    // the plain label keeps the window text colour throughout.
    const struct {
        LinkLabel& label;
        COLORREF normal;
        COLORREF hovered;
    } cases[] = {
        {back, kBlue, kRed},
        {plain, text, text},
        {disabled, kBlue, kBlue},
    };
    for (const auto& c : cases) {
        const std::wstring name = c.label.Caption();
        EXPECT_EQ(c.label.TextColor(), c.normal) << name;
        ::SendMessageW(c.label.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        EXPECT_EQ(c.label.TextColor(), c.hovered) << name;
        ::SendMessageW(c.label.Handle(), WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(c.label.TextColor(), c.normal) << name;
    }
    // A link with a font of its own keeps its own colour.
    LinkLabel own;
    ASSERT_TRUE(own.Create(window.Handle(), L"x", 5));
    own.SetFont(static_cast<HFONT>(::GetStockObject(SYSTEM_FONT)));
    own.SetFontColor(RGB(0, 128, 0));
    // The font and colour are set before the link caption, and the colour set by SetFontColor
    // outlives the caption change.
    own.SetCaption(L"<a href=x>own</a>");
    EXPECT_EQ(own.TextColor(), RGB(0, 128, 0));
}

TEST_F(LinkLabelTest, AutoSizeTakesTheMeasuredSize) {
    // The plain label measured by hand: one line of the parent's font.
    const HFONT font = GuiFont();
    const HDC dc = ::GetDC(plain.Handle());
    const HGDIOBJ old = ::SelectObject(dc, font);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, L"Plain text label", 16, &extent);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(plain.Handle(), dc);
    EXPECT_EQ(ClientSize(plain).cx, extent.cx);
    // Auto-size adds one pixel to the font's height. With tmHeight 13, for example, the label is
    // 14 pixels high.
    EXPECT_EQ(ClientSize(plain).cy, metrics.tmHeight + 1);

    for (const LinkLabel* label : {&back, &plain, &disabled}) {
        EXPECT_EQ(ClientSize(*label).cx, label->MeasuredSize().cx) << label->Caption();
        EXPECT_EQ(ClientSize(*label).cy, label->MeasuredSize().cy) << label->Caption();
    }
    // Without auto-size the label keeps the size it was given.
    EXPECT_EQ(ClientSize(notes).cx, 200);
    EXPECT_EQ(ClientSize(notes).cy, 80);
    // The notes caption breaks into at least four lines, so its measured height passes three line
    // heights even though the window stays 80 high.
    EXPECT_GT(notes.MeasuredSize().cy, 3 * metrics.tmHeight);

    // A right-justified label grows to the left.
    plain.SetRightJustify(true);
    ::MoveWindow(plain.Handle(), 100, 34, 200, 20, TRUE); // right edge at 300
    plain.SetCaption(L"A longer <b>plain</b> text label");
    RECT bounds{};
    ::GetWindowRect(plain.Handle(), &bounds);
    ::MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&bounds), 2);
    // After the longer caption is measured, the right edge stays at 300 and the width becomes the
    // measured width, so only the left edge moves.
    EXPECT_EQ(bounds.right, 300);
    EXPECT_EQ(bounds.right - bounds.left, plain.MeasuredSize().cx);
    EXPECT_GT(plain.MeasuredSize().cx, extent.cx);
}

TEST_F(LinkLabelTest, AClickOnTheLabelRunsOnClick) {
    int clicks = 0;
    back.onClick = [&clicks] { ++clicks; };
    const LPARAM inside = MAKELPARAM(2, 2);
    ::SendMessageW(back.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, inside);
    ::SendMessageW(back.Handle(), WM_LBUTTONUP, 0, inside);
    // A click needs a press and a release inside the label.
    EXPECT_EQ(clicks, 1);
    // Released elsewhere, or with no press first: no click.
    ::SendMessageW(back.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, inside);
    ::SendMessageW(back.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(500, 2));
    ::SendMessageW(back.Handle(), WM_LBUTTONUP, 0, inside);
    // The release at x=500 lies outside the label and ends the press without a click. The
    // following lone release, with no press before it, adds nothing.
    EXPECT_EQ(clicks, 1);
}

TEST_F(LinkLabelTest, ScreenshotShowsEachLabelAsDrawn) {
    const wintest::WindowPixels shot = wintest::CaptureWindow(window.Handle());
    ASSERT_FALSE(shot.Empty());
    // Window rectangles are in screen coordinates, the same frame the capture's Count is given.
    const auto screenRect = [](const LinkLabel& label) {
        RECT r{};
        ::GetWindowRect(label.Handle(), &r);
        return r;
    };
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const struct {
        const char* what;
        const LinkLabel& label;
        COLORREF colour;
        bool shown;
    } cases[] = {
        {"the link is blue", back, kBlue, true},
        {"not red while the mouse is elsewhere", back, kRed, false},
        {"the plain label draws in the text colour", plain, text, true},
        {"on its white background", plain, RGB(255, 255, 255), true},
        {"and has no link colour", plain, kBlue, false},
        // bgcolor=#80FFFF, read in the platform's blue-green-red order.
        {"the notes' background colour", notes, RGB(0xFF, 0xFF, 0x80), true},
        {"the disabled link is embossed: highlight", disabled, highlight, true},
        {"and shadow", disabled, shadow, true},
        {"without the link colour", disabled, kBlue, false},
    };
    for (const auto& c : cases) {
        const int pixels = shot.Count(screenRect(c.label), c.colour);
        // Each case asks only whether any pixel of that colour lies within the label's rectangle,
        // not how many.
        EXPECT_EQ(pixels > 0, c.shown) << c.what << ": " << pixels << " pixels";
    }
    // Kept for a person to look at when the run names a folder.
    wintest::SaveShot(shot, L"link_label");
}

} // namespace
} // namespace torvik::app
