/*
 * Places windows on screen: centred in a work area, or brought back from a stored place that no
 * work area shows onto the nearest one. Rectangles are half-open, so two that only share an edge
 * do not overlap and lie at distance 0.
 */
#include "ui/ScreenPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace torvik {
namespace {

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// How far apart two rectangles lie, squared; 0 when they touch or overlap.
int64_t DistanceSquared(const ScreenRect& a, const ScreenRect& b) {
    // The gap along each axis is 0 when the spans meet; for example, a spanning 0..100 and b
    // spanning 150..200 gives dx = 50. The squares are taken in 64 bits.
    const int64_t dx = std::max({0, b.left - a.right, a.left - b.right});
    const int64_t dy = std::max({0, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}

// Shrinks to the area, then shifts as little as possible to lie inside it.
ScreenRect Inside(const ScreenRect& window, const ScreenRect& area) {
    const int width = std::min(window.Width(), area.Width());
    const int height = std::min(window.Height(), area.Height());
    // The clamp range is valid because width never exceeds the area's; for example, left 1900 and
    // width 800 in the area 0..1920 gives left 1120.
    const int left = std::clamp(window.left, area.left, area.right - width);
    const int top = std::clamp(window.top, area.top, area.bottom - height);
    return {left, top, left + width, top + height};
}

} // namespace

ScreenRect CentredInWorkArea(int width, int height, const ScreenRect& workArea) {
    const int w = std::clamp(width, 0, workArea.Width());
    const int h = std::clamp(height, 0, workArea.Height());
    const int left = workArea.left + (workArea.Width() - w) / 2;
    const int top = workArea.top + (workArea.Height() - h) / 2;
    return {left, top, left + w, top + h};
}

std::optional<ScreenRect> MovedOntoAScreen(const ScreenRect& window,
                                           const std::vector<ScreenRect>& workAreas) {
    const ScreenRect* nearest = nullptr;
    int64_t nearestDistance = std::numeric_limits<int64_t>::max();
    for (const ScreenRect& area : workAreas) {
        // Empty work areas are skipped, so they can never be the nearest.
        if (area.Width() <= 0 || area.Height() <= 0) {
            continue;
        }
        if (Overlap(window, area)) {
            // Any overlap ends the search at once, because the window is partly visible and keeps
            // its place.
            return std::nullopt;
        }
        const int64_t distance = DistanceSquared(window, area);
        if (distance < nearestDistance) {
            nearest = &area;
            nearestDistance = distance;
        }
    }
    if (nearest == nullptr) {
        return std::nullopt;
    }
    return Inside(window, *nearest);
}

} // namespace torvik
