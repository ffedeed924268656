// The driving scene's UI while the bus drives: the frame's layout does the
// work of what changed, not a layout of the whole UI on every frame.
#include "GamePlayWorld.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

TEST(UiLayoutSceneTest, DrivingFramesLayOutTheWholeUiOnlyWhenSomethingChanged) {
    GamePlayWorld g(1, 0);
    ASSERT_TRUE(g.loaded) << g.error;
    UISystem& ui = g.w.engine().GetSystem<UISystem>();
    g.w.RunSeconds(3.0f);

    // Standing at the start: the speed, the countdown and the minimap change
    // nothing of the layout.
    const uint64_t before = ui.FullLayouts();
    g.w.Ticks(30);
    EXPECT_EQ(ui.FullLayouts(), before);
    EXPECT_LE(ui.ElementsLaidOut(), 2u) << "at most a moved marker or icon";

    // Driving into the departure stop, where the route list opens: a few
    // changes (panels shown, the comfort bar), never one on every frame.
    const uint64_t full = ui.FullLayouts();
    const int64_t start = g.w.time().FrameCount();
    ASSERT_TRUE(g.DriveIntoDepartureStop()) << g.error;
    const int64_t frames = g.w.time().FrameCount() - start;
    EXPECT_LE(static_cast<int64_t>(ui.FullLayouts() - full) * 10, frames)
        << "something on the driving screen changes the layout on most frames (a field set every frame?)";
}
