// Tweened door leaves: a hinged leaf swings in 0.5 s; a sliding leaf steps
// out, waits and slides (2 s with the defaults), and closes in reverse.
#include "cabin/PassengerAndLagguageDoorAnimation.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// Hangs one door leaf on a turned bus and compares its local pose with the place where it was put,
// frame by frame at 0.02 s. DoorAnimation toggles the leaf: isOpened changes at once, while temp
// stays false until the motion has ended and further requests are dropped meanwhile. Each test
// notes the game time at a toggle, uses RunTo to reach a moment after it, and reads Offset for a
// sliding leaf or Swing for a hinged one.
struct Leaf {
    TestWorld w{0.02f};
    SceneObject* leaf = nullptr;
    PassengerAndLagguageDoorAnimation* door = nullptr;
    const Vec3 home{1.0f, 0.5f, 0.0f};

    explicit Leaf(bool hinged) {
        SceneObject* bus = w.Create("Bus");
        bus->SetEulerAngles({0, 90, 0});  // the leaf moves in its local axes, wherever the bus stands
        leaf = w.Create("Leaf", bus);
        leaf->SetTag("Door");
        leaf->SetLocalPosition(home);
        door = leaf->AddComponent<PassengerAndLagguageDoorAnimation>();
        door->isHinged = hinged;
        if (hinged) {
            door->ValueY = 80.0f;
        } else {
            door->ValueX = 0.1f;   // out
            door->ValueZ = -0.8f;  // along the body
        }
        // One frame, so that the component has started with the leaf at home before the first
        // toggle.
        w.Tick();
    }
    // Runs until `seconds` of game time have passed since `from`.
    void RunTo(double from, double seconds) {
        while (w.time().GameTime() < from + seconds - 1e-6) w.Tick();
    }
    Vec3 Offset() const { return leaf->LocalPosition() - home; }
    // The signed angle from zero, so a small swing the other way reads as -10 and not as 350.
    float Swing() const { return Math::DeltaAngle(0.0f, leaf->LocalEulerAngles().y); }
};

}  // namespace

TEST(DoorLeafTest, ASlidingLeafStepsOutWaitsAndSlidesInTwoSeconds) {
    Leaf l(false);
    const double t0 = l.w.time().GameTime();
    l.door->DoorAnimation();
    EXPECT_TRUE(l.door->isOpened) << "the state changes when the motion starts";
    EXPECT_FALSE(l.door->temp);

    // Stepping out takes 0.5 s, the wait another 0.5 s and the slide 1 s. At 0.26 s the leaf is
    // 0.26 / 0.5 of the way out, 0.052 of 0.1; at 1.52 s it is about half way along, -0.4 of -0.8.
    struct Point {
        double at;
        float x, z;
        bool ready;
    } opening[] = {
        {0.26, 0.052f, 0.0f, false},                              // stepping out
        {0.52, 0.1f, 0.0f, false},                                // out; the slide waits half a second
        {0.98, 0.1f, 0.0f, false},   {1.52, 0.1f, -0.4f, false},  // half way along the body
        {1.96, 0.1f, -0.75f, false}, {2.1, 0.1f, -0.8f, true},
    };
    for (const Point& p : opening) {
        l.RunTo(t0, p.at);
        SCOPED_TRACE(testing::Message() << "opening at " << p.at);
        // The tolerances leave room for a frame more or less: in 0.02 s the leaf moves 0.004
        // outwards or 0.016 along the body.
        EXPECT_NEAR(l.Offset().x, p.x, 0.006f);
        EXPECT_NEAR(l.Offset().z, p.z, 0.03f);
        EXPECT_EQ(l.Offset().y, 0.0f);
        EXPECT_EQ(l.door->temp, p.ready);
    }

    const double t1 = l.w.time().GameTime();
    l.door->DoorAnimation();
    EXPECT_FALSE(l.door->isOpened);
    // The same times in reverse: a wait until 0.5 s, the slide back until 1.5 s and the step in
    // until 2 s. At 1.52 s the leaf has barely begun to move in, so x still reads about 0.1.
    Point closing[] = {
        {0.48, 0.1f, -0.8f, false},  // the slide back waits first
        {1.02, 0.1f, -0.4f, false},
        {1.52, 0.1f, 0.0f, false},  // along the body, then in
        {2.1, 0.0f, 0.0f, true},
    };
    for (const Point& p : closing) {
        l.RunTo(t1, p.at);
        SCOPED_TRACE(testing::Message() << "closing at " << p.at);
        EXPECT_NEAR(l.Offset().x, p.x, 0.006f);
        EXPECT_NEAR(l.Offset().z, p.z, 0.03f);
        EXPECT_EQ(l.door->temp, p.ready);
    }
    EXPECT_NEAR(Math::Distance(l.leaf->LocalPosition(), l.home), 0.0f, 1e-5f) << "closed where it was placed";
}

TEST(DoorLeafTest, AHingedLeafSwingsInHalfASecond) {
    Leaf l(true);
    const double t0 = l.w.time().GameTime();
    l.door->DoorAnimation();
    // Frames of 0.02 s do not hit 0.25 s, so the run stops at 0.26 s, where the swing is 41.6
    // degrees and within the tolerance.
    l.RunTo(t0, 0.25);
    EXPECT_NEAR(l.Swing(), 40.0f, 2.0f) << "linear";
    EXPECT_FALSE(l.door->temp);
    l.RunTo(t0, 0.52);
    EXPECT_NEAR(l.Swing(), 80.0f, 1e-3f);
    EXPECT_TRUE(l.door->temp);
    const double t1 = l.w.time().GameTime();
    l.door->DoorAnimation();
    l.RunTo(t1, 0.52);
    EXPECT_NEAR(l.Swing(), 0.0f, 1e-3f);
    EXPECT_TRUE(l.door->temp);
    EXPECT_FALSE(l.door->isOpened);
}

TEST(DoorLeafTest, AToggleDuringTheMotionIsIgnored) {
    for (bool hinged : {true, false}) {
        SCOPED_TRACE(hinged ? "hinged" : "sliding");
        Leaf l(hinged);
        const double t0 = l.w.time().GameTime();
        l.door->DoorAnimation();
        // 0.3 s falls inside both motions, the swing of 0.5 s and the slide of 2 s.
        l.RunTo(t0, 0.3);
        l.door->DoorAnimation();  // dropped
        // Closing and opening are also called directly, because they must drop a request during
        // the motion just as the toggle does.
        l.door->CloseDoorAnimation();
        l.door->OpenDoorAnimation();
        EXPECT_TRUE(l.door->isOpened) << "already says where the leaf will end";
        EXPECT_FALSE(l.door->temp);
        l.RunTo(t0, 2.1);
        EXPECT_TRUE(l.door->temp);
        if (hinged) {
            EXPECT_NEAR(l.Swing(), 80.0f, 1e-3f);
        } else {
            EXPECT_NEAR(l.Offset().z, -0.8f, 1e-4f);
        }
        // Ready again: the next toggle closes it.
        const double t1 = l.w.time().GameTime();
        l.door->DoorAnimation();
        l.RunTo(t1, 2.1);
        EXPECT_NEAR(Math::Distance(l.leaf->LocalPosition(), l.home), 0.0f, 1e-4f);
        EXPECT_NEAR(l.Swing(), 0.0f, 1e-3f);
    }
}

TEST(DoorLeafTest, TheTweensStandAlmostStillWhileTheGameIsPaused) {
    Leaf l(false);
    l.door->DoorAnimation();
    l.w.Tick();
    const Vec3 at = l.leaf->LocalPosition();
    // At this scale ten seconds move the tween by only about 0.00001 s, far too little to see or
    // to finish the motion.
    l.w.time().SetTimeScale(0.000001f);
    l.w.RunSeconds(10.0f);
    EXPECT_NEAR(Math::Distance(l.leaf->LocalPosition(), at), 0.0f, 1e-5f);
    EXPECT_FALSE(l.door->temp);
}
