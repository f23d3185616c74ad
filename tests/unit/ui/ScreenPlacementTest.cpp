/*
 * Checks the two placement rules for windows, with rectangles given as left, top, right, bottom.
 * The first centres a window of a given size in a monitor's work area and shrinks it to that area
 * where needed. The second moves a window that no work area shows onto the nearest one.
 */
#include <gtest/gtest.h>

#include "ui/ScreenPlacement.h"

namespace torvik {
namespace {

TEST(ScreenPlacement, AFirstWindowIsCentredInTheWorkAreaAndShrunkToIt) {
    const struct {
        int width, height;
        ScreenRect area, placed;
    } cases[] = {
        {1008, 811, {0, 0, 1920, 1040}, {456, 114, 1464, 925}},
        // A task bar at the top or left: the area does not start at 0.
        {1008, 811, {0, 40, 1920, 1080}, {456, 154, 1464, 965}},
        {1008, 811, {60, 0, 1980, 1040}, {516, 114, 1524, 925}},
        // A small screen: as large as the area, no larger.
        {1008, 811, {0, 0, 1280, 800}, {136, 0, 1144, 800}},
        {1008, 811, {0, 0, 800, 600}, {0, 0, 800, 600}},
        // A monitor left of the primary one.
        {400, 300, {-1280, 0, 0, 1024}, {-840, 362, -440, 662}},
    };
    for (const auto& c : cases) {
        // For example, 1008 by 811 in 1920 by 1040 gives left (1920 - 1008) / 2 = 456 and top
        // (1040 - 811) / 2 = 114, rounded down; right and bottom add the size back. In the
        // 800-pixel-high area the height is cut to 800 and the top becomes 0.
        EXPECT_EQ(CentredInWorkArea(c.width, c.height, c.area), c.placed)
            << c.area.left << "," << c.area.top << "," << c.area.right << "," << c.area.bottom;
    }
}

TEST(ScreenPlacement, AWindowNoScreenShowsIsMovedOntoTheNearestOne) {
    const ScreenRect primary{0, 0, 1920, 1040};
    const ScreenRect right{1920, 0, 3200, 984}; // a smaller second monitor
    const struct {
        const char* what;
        ScreenRect window;
        std::vector<ScreenRect> areas;
        std::optional<ScreenRect> moved;
    } cases[] = {
        {"on the primary", {100, 50, 1092, 804}, {primary}, std::nullopt},
        {"one pixel in sight", {1919, 1039, 2900, 1800}, {primary}, std::nullopt},
        {"on the second", {2000, 100, 2992, 854}, {primary, right}, std::nullopt},
        {"second monitor gone", {2000, 100, 2992, 854}, {primary}, ScreenRect{928, 100, 1920, 854}},
        {"far below", {100, 3000, 1092, 3754}, {primary, right}, ScreenRect{100, 286, 1092, 1040}},
        {"left of everything",
         {-3000, -500, -2008, 254},
         {primary, right},
         ScreenRect{0, 0, 992, 754}},
        {"nearer the second",
         {3300, 200, 4292, 954},
         {primary, right},
         ScreenRect{2208, 200, 3200, 954}},
        {"larger than the screen",
         {-5000, 0, -2000, 2000},
         {primary},
         ScreenRect{0, 0, 1920, 1040}},
        {"no screen known", {-5000, 0, -4000, 700}, {}, std::nullopt},
        {"an empty area is no screen", {-5000, 0, -4000, 700}, {{0, 0, 0, 0}}, std::nullopt},
    };
    for (const auto& c : cases) {
        // A window that overlaps any area by even one pixel stays put, giving nullopt. Otherwise
        // it is shifted into the nearest area by the least distance, keeping its size. For
        // example, 2000..2992 moves left until its right edge meets 1920, so its left becomes 928.
        // A window too large for the area takes the area's size, and an empty area counts as no
        // screen.
        EXPECT_EQ(MovedOntoAScreen(c.window, c.areas), c.moved) << c.what;
    }
}

} // namespace
} // namespace torvik
