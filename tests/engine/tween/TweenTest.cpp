#include "engine/tween/Tween.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float kFrame = 0.05f;

struct TweenFixture : ::testing::Test {
    TestWorld w{kFrame};
    SceneObject* obj = w.Create("Leaf");
    // Frames until `seconds` of game time have passed (rounded to the nearest frame).
    void Run(float seconds) { w.Ticks(static_cast<int>(seconds / kFrame + 0.5f)); }
};

MATCHER_P2(Near3, expected, tolerance, "") {
    return std::abs(arg.x - expected.x) <= tolerance && std::abs(arg.y - expected.y) <= tolerance &&
           std::abs(arg.z - expected.z) <= tolerance;
}

TEST_F(TweenFixture, ARelativeMoveWaitsItsDelayThenMovesAndCompletesOnce) {
    obj->SetLocalPosition({1, 0, 0});
    int completed = 0;
    Tween t = Tween::LocalMove(obj, {-10, 0, 0}, 1.0f)
                  .SetDelay(0.5f)
                  .SetRelative()
                  .SetLoops(1)
                  .SetEase(Ease::Linear)
                  .OnComplete([&] { ++completed; });
    // Moved elsewhere during the delay: the start is wherever the object is when the delay ends.
    obj->SetLocalPosition({2, 0, 0});
    Run(0.5f);
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(2, 0, 0), 1e-4f));
    EXPECT_TRUE(t.IsPlaying());
    Run(0.5f);
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(-3, 0, 0), 1e-3f));  // halfway, linear
    EXPECT_EQ(completed, 0);
    Run(0.5f);
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(-8, 0, 0), 1e-5f));  // exactly the end
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_FALSE(t.IsActive());
    Run(1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tween::ActiveCount(w.engine()), 0u);
}

TEST_F(TweenFixture, TheDefaultEaseSlowsDownTowardsTheEnd) {
    Tween::LocalMove(obj, {10, 0, 0}, 1.0f);
    Run(0.5f);
    const float x = obj->LocalPosition().x;
    EXPECT_GT(x, 5.5f);  // an ease-out is past the middle at half time
    EXPECT_LT(x, 10.0f);
}

TEST_F(TweenFixture, RewindInTheMiddlePutsTheTargetBackAndHolds) {
    Tween t = Tween::LocalMove(obj, {0, 4, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(0.25f);
    Run(0.75f);
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(0, 2, 0), 1e-3f));
    t.Rewind();
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(0, 0, 0), 1e-6f));
    EXPECT_FALSE(t.IsPlaying());
    Run(1.0f);
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(0, 0, 0), 1e-6f));
    // Played again, it waits its delay again and runs from the start.
    t.Play();
    Run(0.25f);
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(0, 0, 0), 1e-6f));
    Run(0.5f);
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(0, 2, 0), 1e-3f));
}

TEST_F(TweenFixture, RewindDuringTheDelayLeavesTheTargetAndACompletedTweenIsGone) {
    // A slide rewound while it still waits its delay: nothing moved, nothing moves back.
    Tween slide = Tween::LocalMove(obj, {-10, 0, 0}, 1.0f).SetDelay(0.5f).SetRelative().SetEase(Ease::Linear);
    Run(0.3f);
    obj->SetLocalPosition({1, 1, 1});
    slide.Rewind();
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(1, 1, 1), 1e-6f));
    // A completed tween is killed: rewinding it does not undo it.
    Tween snap = Tween::LocalMove(obj, {5, 0, 0}, 0.0f).SetRelative();
    w.Tick();
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(6, 1, 1), 1e-6f));
    snap.Rewind();
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(6, 1, 1), 1e-6f));
}

TEST_F(TweenFixture, EachTweenStartsFromWhereverThePreviousOneLeftTheTarget) {
    // One after the other: two relative moves add up.
    Tween::LocalMove(obj, {3, 0, 0}, 0.5f).SetRelative().SetEase(Ease::Linear).OnComplete([this] {
        Tween::LocalMove(obj, {3, 0, 0}, 0.5f).SetRelative().SetEase(Ease::Linear);
    });
    Run(2.0f);
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(6, 0, 0), 1e-4f));

    // A gate closed while it still opens: the closing starts from the half-open
    // angle (as it stands when the closing takes its first step), goes only
    // down from there, and the opening's own end does not win.
    SceneObject* gate = w.Create("Gate");
    Tween::LocalRotate(gate, {0, 0, 90}, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    const float half = gate->LocalEulerAngles().z;
    EXPECT_NEAR(half, 45.0f, 0.5f);
    Tween::LocalRotate(gate, {0, 0, 0}, 1.0f).SetEase(Ease::Linear);
    w.Tick();
    float previous = gate->LocalEulerAngles().z;
    EXPECT_NEAR(previous, half, 3.0f);
    for (int i = 1; i < 20; ++i) {
        w.Tick();
        float z = gate->LocalEulerAngles().z;
        if (z > 180.0f) z -= 360.0f;
        EXPECT_LE(z, previous + 1e-3f) << "frame " << i;
        previous = z;
    }
    EXPECT_NEAR(previous, 0.0f, 1e-3f);
}

TEST_F(TweenFixture, RotationModes) {
    struct Case {
        RotateMode mode;
        bool relative;
        Vec3 by;
        int frames;       // of 0.05 s, of a one-second linear tween
        float expectedY;  // yaw read back, in [0, 360)
    } cases[] = {
        {RotateMode::Shortest, false, {0, 270, 0}, 10, 315.0f},  // 270 is -90 the short way
        {RotateMode::EulerAdd, false, {0, 270, 0}, 10, 135.0f},  // literally towards 270
        {RotateMode::EulerAdd, true, {0, 720, 0}, 5, 180.0f},    // two turns: a quarter in, a half turn done
        {RotateMode::Shortest, true, {0, 90, 0}, 20, 100.0f},    // relative to the start yaw of 10
    };
    for (const Case& c : cases) {
        TestWorld world{kFrame};
        SceneObject* o = world.Create("o");
        if (c.relative && c.by.y == 90) o->SetLocalEulerAngles({0, 10, 0});
        Tween::LocalRotate(o, c.by, 1.0f, c.mode).SetRelative(c.relative).SetEase(Ease::Linear);
        world.Ticks(c.frames);
        const float y = o->LocalEulerAngles().y;
        EXPECT_NEAR(y, c.expectedY, 0.05f) << "mode " << static_cast<int>(c.mode) << " by " << c.by.y;
    }
}

TEST_F(TweenFixture, ALeafTurnedOpenAndClosedByRelativeTurnsComesBackToRest) {
    struct Case {
        Vec3 start;
        Vec3 by;
    } cases[] = {
        {{0, 0, 0}, {0, 90, 0}},     // a hinged passenger door
        {{0, 0, 0}, {-100, 0, 0}},   // a luggage flap lifted past upright
        {{0, 180, 0}, {120, 0, 0}},  // a flap on the far side
        {{10, 20, 30}, {0, 0, -75}},
    };
    for (const Case& c : cases) {
        TestWorld world{kFrame};
        SceneObject* leaf = world.Create("Leaf");
        leaf->SetLocalEulerAngles(c.start);
        const Quat rest = leaf->LocalRotation();
        Tween::LocalRotate(leaf, c.by, 0.5f).SetRelative().SetEase(Ease::Linear);
        world.Ticks(12);
        EXPECT_LT(Math::Angle(leaf->LocalRotation(), Math::Euler(c.start + c.by)), 0.05f);
        Tween::LocalRotate(leaf, -c.by, 0.5f).SetRelative().SetEase(Ease::Linear);
        world.Ticks(12);
        EXPECT_LT(Math::Angle(leaf->LocalRotation(), rest), 0.05f)
            << c.by.x << "," << c.by.y << "," << c.by.z;
    }
}

TEST_F(TweenFixture, LoopsRestartAndEndlessLoopsNeverComplete) {
    int done = 0;
    Tween::LocalMove(obj, {2, 0, 0}, 0.5f).SetLoops(3).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    Run(1.25f);  // two and a half passes: halfway through the third
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(1, 0, 0), 1e-3f));
    Run(0.25f);
    EXPECT_EQ(done, 1);
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(2, 0, 0), 1e-6f));

    SceneObject* spinner = w.Create("Spinner");
    Tween forever =
        Tween::LocalMove(spinner, {1, 0, 0}, 0.5f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear);
    Run(10.25f);
    EXPECT_TRUE(forever.IsPlaying());
    EXPECT_NEAR(spinner->LocalPosition().x, 0.5f, 1e-2f);
    Run(0.25f);  // 21 passes, an odd count: at the far end
    EXPECT_NEAR(spinner->LocalPosition().x, 1.0f, 1e-2f);
    Run(0.5f);  // and back
    EXPECT_NEAR(spinner->LocalPosition().x, 0.0f, 1e-2f);
}

TEST_F(TweenFixture, TweensRunOnScaledTimeAndDieWithTheirTarget) {
    Tween t = Tween::LocalMove(obj, {1, 0, 0}, 1.0f);
    w.time().SetTimeScale(0.000001f);
    Run(5.0f);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_LT(obj->LocalPosition().x, 1e-3f);
    EXPECT_GT(obj->LocalPosition().x, 0.0f);  // almost still, not frozen
    w.time().SetTimeScale(1.0f);

    bool called = false;
    t.OnComplete([&] { called = true; });
    w.scene().Destroy(obj);
    w.Tick();
    w.Tick();
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(called);
    EXPECT_EQ(Tween::ActiveCount(w.engine()), 0u);
    // Every call on a dead or empty handle is harmless.
    t.Rewind();
    t.Kill();
    Tween empty;
    empty.SetDelay(1).SetRelative().Rewind();
    EXPECT_FALSE(empty.IsPlaying());
    LogCapture log;
    EXPECT_FALSE(Tween::LocalMove(static_cast<SceneObject*>(nullptr), {1, 1, 1}, 1).IsActive());
    EXPECT_TRUE(log.Contains("missing"));
}

TEST_F(TweenFixture, ACallbackOfADestroyedOwnerIsSkipped) {
    struct Owner : Component {
        int calls = 0;
    };
    SceneObject* holder = w.Create("Holder");
    auto* owner = holder->AddComponent<Owner>();
    Ref<Owner> ref = owner;
    bool ran = false;
    Tween::LocalMove(obj, {1, 0, 0}, 0.5f).OnComplete(owner, [&] { ran = true; });
    w.scene().Destroy(holder);
    Run(1.0f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(ran);
    EXPECT_THAT(obj->LocalPosition(), Near3(Vec3(1, 0, 0), 1e-6f));  // the motion itself went on
}

TEST_F(TweenFixture, KillStopsWhereItIsOrCompletesAndFloatTweensDieWithTheirOwner) {
    Tween a = Tween::LocalMove(obj, {4, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    a.Kill();
    Run(1.0f);
    EXPECT_NEAR(obj->LocalPosition().x, 2.0f, 1e-3f);

    int done = 0;
    Tween b = Tween::LocalScale(obj, {2, 2, 2}, 1.0f).OnComplete([&] { ++done; });
    b.Complete();
    EXPECT_EQ(done, 1);
    EXPECT_THAT(obj->LocalScale(), Near3(Vec3(2, 2, 2), 1e-6f));

    struct Fader : Component {
        float alpha = 1.0f;
    };
    auto* fader = w.Create("Fader")->AddComponent<Fader>();
    Tween f = Tween::Float(
                  fader, [fader] { return fader->alpha; }, [fader](float v) { fader->alpha = v; }, 0.0f, 1.0f)
                  .SetEase(Ease::Linear);
    Run(0.25f);
    EXPECT_NEAR(fader->alpha, 0.75f, 1e-3f);
    w.scene().Destroy(&fader->Object());
    Run(1.0f);
    EXPECT_FALSE(f.IsActive());
}

TEST_F(TweenFixture, ARestartedTweenKeptAfterCompletionRunsAgain) {
    Tween t = Tween::LocalMove(obj, {1, 0, 0}, 0.5f).SetAutoKill(false).SetEase(Ease::Linear);
    Run(1.0f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    t.Rewind();
    EXPECT_NEAR(obj->LocalPosition().x, 0.0f, 1e-6f);
    t.Restart();
    Run(0.25f);
    EXPECT_NEAR(obj->LocalPosition().x, 0.5f, 1e-3f);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenFixture, GameCodeThatStartsAndKillsTweensWhileTheyStepIsSafe) {
    struct Owner : Component {};
    auto* owner = w.Create("Owner")->AddComponent<Owner>();
    SceneObject* victimObject = w.Create("Victim");
    Tween victim = Tween::LocalMove(victimObject, {1, 0, 0}, 5.0f);
    std::vector<Tween> started;
    float value = 0.0f;
    int setterCalls = 0;
    Tween::Float(
        owner, [&] { return value; },
        [&](float v) {
            value = v;
            if (++setterCalls < 20) started.push_back(Tween::LocalMove(obj, {0, 0, 1}, 0.1f).SetRelative());
        },
        1.0f, 0.5f)
        .SetEase(Ease::Linear)
        .OnComplete([&] {
            started.back().Rewind();  // made by the setter in this same step: not started yet
            for (int i = 0; i < 64; ++i) started.push_back(Tween::LocalScale(obj, {2, 2, 2}, 0.1f));
            victim.Kill(true);
        });
    Run(1.0f);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_FALSE(victim.IsActive());
    EXPECT_NEAR(victimObject->LocalPosition().x, 1.0f, 1e-6f);  // killed at its end
    Run(1.0f);
    const size_t bySetter = started.size() - 64;
    EXPECT_EQ(bySetter, static_cast<size_t>(setterCalls));  // one per step, the last one's included
    for (size_t i = 0; i < started.size(); ++i)
        EXPECT_EQ(started[i].IsActive(), i == bySetter - 1) << i;  // only the rewound one is held
}

}  // namespace
