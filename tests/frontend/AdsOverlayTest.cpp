// The full-screen ad placeholder's counter: whole seconds that stop at the
// ad's length while its close control waits for the viewer.
#include "frontend/AdsOverlay.h"

#include <gtest/gtest.h>

TEST(AdsOverlayTest, TheCounterStopsAtTheAdsLength) {
    struct Case {
        double elapsed, duration, shown;
    } cases[] = {
        {0.0, 3.0, 0.0},  {1.7, 3.0, 1.0}, {3.0, 3.0, 3.0},
        {25.0, 3.0, 3.0}, {4.0, 2.5, 3.0}, {-1.0, 3.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdsOverlay::ShownSeconds(c.elapsed, c.duration), c.shown)
            << c.elapsed << " of " << c.duration;
}
