// A spinning part turns by the frame time of its first frame times 500
// degrees on every frame; only the game's pause value of the time scale stops it.
#include "gameplay/WheelRotation.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// The part's turn about its local x axis, as a signed angle.
float Turn(const SceneObject& o) {
    const Quat q = o.LocalRotation();
    return 2.0f * std::atan2(q.x, q.w) * Math::Rad2Deg;
}
}  // namespace

TEST(WheelRotationTest, TurnsAFixedAmountPerFrame) {
    struct Case {
        const char* name;
        float timeScale;
        float frameTime;  // of the frames after the first
        float perFrame;   // degrees
    } cases[] = {
        {"running", 1.0f, 0.01f, 10.0f},
        {"the rate stays per frame whatever the frame time", 1.0f, 0.05f, 10.0f},
        {"slowed down: still the same per frame", 0.5f, 0.02f, 10.0f},
        {"the game's pause holds it", 0.000001f, 0.02f, 0.0f},
        {"a time scale of 0 does not", 0.0f, 0.02f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        auto* wheel = w.Add<WheelRotation>("Wheel");
        w.Tick(0.02f);  // starts on a frame of 0.02 s: 10 degrees a frame
        EXPECT_FLOAT_EQ(wheel->speed, 0.02f);
        const float before = Turn(wheel->Object());
        w.time().SetTimeScale(c.timeScale);
        w.Ticks(3, c.frameTime);
        EXPECT_NEAR(Math::DeltaAngle(before, Turn(wheel->Object())), 3 * c.perFrame, 1e-3f);
    }
}

TEST(WheelRotationTest, ADisabledPartStandsStill) {
    TestWorld w;
    auto* wheel = w.Add<WheelRotation>("Wheel");
    w.Tick(0.02f);
    wheel->SetEnabled(false);
    const Quat before = wheel->Object().LocalRotation();
    w.Ticks(10, 0.02f);
    EXPECT_EQ(wheel->Object().LocalRotation(), before);
}
