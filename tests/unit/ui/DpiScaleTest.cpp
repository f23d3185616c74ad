/*
 * Tests DpiScale: calling it maps a designed length to screen pixels at the given dots per inch,
 * with 96 or any non-positive value leaving lengths unchanged, and Designed maps back.
 */
#include <gtest/gtest.h>

#include "ui/DpiScale.h"

namespace torvik {
namespace {

TEST(DpiScaleTest, DesignedLengthsGrowWithTheScreensDotsPerInch) {
    // At 144 dpi lengths grow by half: 1 gives 2, -1 gives -2 and 3 gives 5, so halves round away
    // from zero.
    const struct {
        int dpi, designed, scaled;
    } cases[] = {
        {96, 992, 992}, {96, -7, -7}, {120, 24, 30},    {144, 24, 36},   {144, 1, 2},
        {144, -1, -2},  {144, 3, 5},  {168, 100, 175},  {192, 160, 320}, {0, 50, 50},
        {-96, 50, 50},  {120, 0, 0},  {144, 754, 1131},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.designed);
        EXPECT_EQ(DpiScale(c.dpi)(c.designed), c.scaled);
    }
}

TEST(DpiScaleTest, ScreenLengthsGoBackToTheDesignedOnes) {
    for (const int dpi : {96, 120, 144, 168, 192, 288}) {
        const DpiScale scale(dpi);
        for (int designed = -2000; designed <= 2000; ++designed) {
            ASSERT_EQ(scale.Designed(scale(designed)), designed) << dpi << " dpi";
        }
    }
    // 1000 × 96 / 144 is 666.67, rounded to 667.
    EXPECT_EQ(DpiScale(144).Designed(1000), 667) << "a measured length, rounded";
}

} // namespace
} // namespace torvik
