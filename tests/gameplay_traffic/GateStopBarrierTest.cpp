// Gates open for a vehicle carrying a "gateOpener" collider and close when it leaves.
#include "TrafficTestSupport.h"
#include "gameplay/GateStopBarrier.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own world, gate and zone, so no gate motion carries over. The arm starts at
// local position zero with no turn, so Swing and Slide read as distance from closed.
struct Gate {
    TestWorld w{0.02f};
    GateStopBarrier* barrier = nullptr;
    SceneObject* arm = nullptr;  // the moving part, closed at its frame's origin

    // The 4-unit zone spans -2 to 2 on each axis. The closing tick runs the barrier once before
    // any vehicle exists.
    explicit Gate(bool swings, bool slides, float value) {
        RegisterTrafficForTests();
        BoxCollider* zone = Zone(w, "GateZone", "Untagged", {0, 0, 0}, {4, 4, 4});
        SceneObject* frame = w.Create("GateFrame");
        // The frame is offset and yawed 90 degrees so the arm's local x is not the world's x. An
        // arm moved along world x would show up in its local z and fail the checks there.
        frame->SetPosition({7, 1, 2});
        frame->SetEulerAngles({0, 90, 0});
        arm = w.Create("Arm", frame);
        barrier = zone->Object().AddComponent<GateStopBarrier>();
        barrier->GateToOpen = arm;
        barrier->isGateStoper = swings;
        barrier->isRailingGate = slides;
        barrier->Value = value;
        w.Tick();
    }

    // Parked at z = -20, the one-unit box ends at -19.5, well clear of the zone's edge at -2. The
    // default tag makes it an opener.
    Rigidbody* Vehicle(const std::string& name, const std::string& tag = "gateOpener") {
        return KinematicBox(w, name, tag, {0, 0, -20});
    }
    // In and Out only teleport the vehicle; the tests tick the world afterwards so that the gate
    // can react.
    static void In(Rigidbody* v) { v->Object().SetPosition({0, 0, 0}); }
    static void Out(Rigidbody* v) { v->Object().SetPosition({0, 0, -20}); }

    // The arm's turn about its local z, as a signed angle.
    float Swing() const { return Math::DeltaAngle(0.0f, arm->LocalEulerAngles().z); }
    // Signed, so a slide the wrong way would show as a negative number.
    float Slide() const { return arm->LocalPosition().x; }
};

}  // namespace

TEST(GateStopBarrierTest, OpensInOneSecondAndClosesInOneSecond) {
    struct Case {
        const char* name;
        bool swings, slides;
        float value;
        float openSwing, openSlide;
    } cases[] = {
        {"barrier arm", true, false, 80.0f, 80.0f, 0.0f},
        {"railing gate", false, true, 4.0f, 0.0f, 4.0f},
        {"both at once", true, true, 30.0f, 30.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate g(c.swings, c.slides, c.value);
        Rigidbody* bus = g.Vehicle("Bus");
        g.w.Tick();
        Gate::In(bus);
        // 25 ticks of 0.02 s make 0.5 s. The swing must then be clear of both ends by a degree,
        // which rules out a gate that snaps open.
        g.w.Ticks(25);  // half way
        if (c.swings) {
            EXPECT_GT(g.Swing(), 1.0f);
            EXPECT_LT(g.Swing(), c.value - 1.0f);
        }
        // 25 + 27 = 52 ticks, or 1.04 s: the full second plus two ticks of slack.
        g.w.Ticks(27);
        EXPECT_NEAR(g.Swing(), c.openSwing, 1e-3f);
        EXPECT_NEAR(g.Slide(), c.openSlide, 1e-4f);
        EXPECT_EQ(g.arm->LocalPosition().y, 0.0f) << "a sliding gate moves along its local x only";
        EXPECT_EQ(g.arm->LocalPosition().z, 0.0f);

        Gate::Out(bus);
        g.w.Ticks(52);
        EXPECT_NEAR(g.Swing(), 0.0f, 1e-3f);
        EXPECT_NEAR(g.Slide(), 0.0f, 1e-4f);
    }
}

TEST(GateStopBarrierTest, OtherCollidersDoNothing) {
    Gate g(true, true, 45.0f);
    Rigidbody* car = g.Vehicle("Car", "Traffic");
    Gate::In(car);
    // 1.2 s is longer than a full opening, so even a late start would show. The comparisons below
    // are exact because the arm must not move at all.
    g.w.Ticks(60);
    EXPECT_EQ(g.Swing(), 0.0f);
    EXPECT_EQ(g.arm->LocalPosition(), Vec3(0, 0, 0));
}

TEST(GateStopBarrierTest, TheFirstOpenerToLeaveClosesTheGate) {
    Gate g(true, false, 90.0f);
    Rigidbody* first = g.Vehicle("First");
    Rigidbody* second = g.Vehicle("Second");
    Gate::In(first);
    g.w.Ticks(10);
    Gate::In(second);
    // The check comes 60 ticks after the first entry and 50 after the second, so a second entry
    // that added to the swing would show as more than 90 degrees.
    g.w.Ticks(50);
    EXPECT_NEAR(g.Swing(), 90.0f, 1e-3f);
    Gate::Out(first);
    g.w.Ticks(55);
    EXPECT_NEAR(g.Swing(), 0.0f, 1e-3f) << "closed although the second opener is still inside";
    // The gate is already closed here; a second closing must not swing it past zero.
    Gate::Out(second);
    g.w.Ticks(55);
    EXPECT_NEAR(g.Swing(), 0.0f, 1e-3f);
}

TEST(GateStopBarrierTest, LeavingHalfWayTurnsBackFromWhereTheGateIs) {
    Gate g(false, true, 6.0f);
    Rigidbody* bus = g.Vehicle("Bus");
    Gate::In(bus);
    // 20 ticks are 0.4 s of the one-second opening, so 30 ticks of it are still to come when the
    // bus leaves.
    g.w.Ticks(20);
    const float atExit = g.Slide();
    ASSERT_GT(atExit, 0.5f);
    ASSERT_LT(atExit, 5.5f);
    Gate::Out(bus);
    g.w.Tick();
    // A 6-unit slide over 50 ticks averages 0.12 a tick, so 0.5 leaves room for one tick of
    // closing but not for a jump to either end.
    EXPECT_NEAR(g.Slide(), atExit, 0.5f) << "no jump: the closing starts where the gate is";
    EXPECT_LE(g.Slide(), atExit + 1e-4f) << "the opening does not go on";
    g.w.Ticks(50);
    EXPECT_NEAR(g.Slide(), 0.0f, 1e-4f);
    // These 30 ticks match what was left of the opening, so one that had merely been put off would
    // show here.
    g.w.Ticks(30);
    EXPECT_NEAR(g.Slide(), 0.0f, 1e-4f) << "the earlier opening does not come back";
}

TEST(GateStopBarrierTest, AGateWithoutItsMovingPartIsReportedAndLeftAlone) {
    Gate g(true, true, 10.0f);
    // Cleared after the constructor's tick, so the missing part has to be noticed when the vehicle
    // enters.
    g.barrier->GateToOpen = nullptr;
    LogCapture log;
    Gate::In(g.Vehicle("Bus"));
    g.w.Ticks(5);
    EXPECT_TRUE(log.Contains("no GateToOpen"));
}
