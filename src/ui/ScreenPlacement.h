#pragma once
#include <optional>
#include <vector>

namespace torvik {

// A rectangle in screen coordinates; right and bottom lie just outside.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

// Where a window of the given outer size goes when no place is stored: in
// the middle of the work area, shrunk to it where it is larger.
ScreenRect CentredInWorkArea(int width, int height, const ScreenRect& workArea);

// A stored place on a monitor that is gone (or whose screen shrank): when
// no work area shows any part of window, the window moved into the nearest
// one, shrunk to it where it is larger; nothing when one shows it, or when
// there is no work area to move it to.
std::optional<ScreenRect> MovedOntoAScreen(const ScreenRect& window,
                                           const std::vector<ScreenRect>& workAreas);

} // namespace torvik
