// Traffic vehicles on a path stop for a blocker in their front volume and move
// on half a second after it has left.
#include "TrafficTestSupport.h"
#include "engine/core/Log.h"
#include "engine/spline/SplineMover.h"
#include "engine/spline/SplinePath.h"
#include "gameplay/FrontTrigger.h"
#include "gameplay/TrafficSignal.h"
#include "gameplay/WheelRotation.h"

#include <gtest/gtest.h>

namespace {

struct Vehicle : TrafficCar {
    bool Held() const { return mover->IsPaused() && body->IsKinematic() && !wheel->Enabled(); }
    bool Moving() const { return !mover->IsPaused() && !body->IsKinematic() && wheel->Enabled(); }
    float Z() const { return car->Position().z; }
};

// A straight road along +z with traffic driving at 5 units per second; one
// physics step per frame.
struct Road {
    TestWorld w{0.02f};
    SplinePath* path = nullptr;

    Road() {
        RegisterTrafficForTests();
        path = w.Add<SplinePath>("Road");
        path->points = {{0, 0, 0}, {0, 0, 500}};
    }

    // A traffic vehicle `distance` along the road (TrafficCar), stopping at the road's end.
    Vehicle Car(const std::string& name, float distance) {
        return {AddTrafficCar(w, path, name, distance, false)};
    }

    // A kinematic blocker of 1 x 1 x 1 right in front of `v` (inside its front volume).
    Rigidbody* InFront(const Vehicle& v, const std::string& tag, bool trigger = false) {
        return KinematicBox(w, "Blocker", tag, v.car->Position() + Vec3{0, 0, 3.5f}, {1, 1, 1}, trigger);
    }
    static void Away(Rigidbody* blocker) { blocker->Object().SetPosition({50, 0, -50}); }
};

}  // namespace

TEST(FrontTriggerTest, BlockedWhileTheBlockerStaysAndMovesOnHalfASecondAfterItLeft) {
    Road r;
    Vehicle v = r.Car("Car", 10.0f);
    r.w.Tick();
    ASSERT_TRUE(v.Moving());
    EXPECT_EQ(v.guard->delay, -1.0f);

    LogCapture log;
    Rigidbody* bus = r.InFront(v, "Player");
    r.w.Tick();
    EXPECT_TRUE(v.Held());
    const float stoppedAt = v.Z();
    r.w.Ticks(20);
    EXPECT_TRUE(v.Held());
    EXPECT_EQ(v.Z(), stoppedAt) << "the path mover holds the vehicle";
    EXPECT_EQ(log.Count("Insid"), 21) << "one line per physics step while the blocker stays";
    EXPECT_EQ(v.guard->delay, -1.0f) << "no countdown while blocked";

    // The blocker leaves: the countdown starts and runs in frame time.
    log.Clear();
    Road::Away(bus);
    r.w.Tick();
    EXPECT_NEAR(v.guard->delay, 0.48f, 1e-5f);
    int frames = 1;
    while (!v.Moving() && frames < 100) {
        EXPECT_TRUE(v.Held()) << "frame " << frames;
        r.w.Tick();
        ++frames;
    }
    EXPECT_GE(frames, 25) << "not before half a second";
    EXPECT_LE(frames, 26) << "on the first frame after the countdown ran out";
    EXPECT_EQ(v.guard->delay, -1.0f);
    EXPECT_GE(log.Count("Decrease time"), 24);
    EXPECT_EQ(log.Count("Insid"), 0);

    r.w.Ticks(10);
    EXPECT_NEAR(v.Z(), stoppedAt + 5.0f * 0.2f, 0.05f) << "driving again at its speed";
}

TEST(FrontTriggerTest, OnlyTheBusAndTrafficBodiesBlock) {
    struct Case {
        const char* tag;
        bool trigger;
        bool blocks;
    } cases[] = {
        {"Player", false, true},
        {"Traffic", false, true},
        {"Untagged", false, false},
        {"gateOpener", false, false},
        // Another vehicle's front volume is a trigger volume, not a vehicle in the way.
        {"Traffic", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << (c.trigger ? " trigger" : " body"));
        Road r;
        Vehicle v = r.Car("Car", 10.0f);
        r.w.Tick();
        LogCapture log;
        r.InFront(v, c.tag, c.trigger);
        r.w.Ticks(5);
        EXPECT_EQ(v.Held(), c.blocks);
        EXPECT_EQ(log.Count("Insid") > 0, c.blocks);
        EXPECT_EQ(v.Moving(), !c.blocks);
    }
}

TEST(FrontTriggerTest, AQueueStopsOnlyTheVehicleBehind) {
    Road r;
    Vehicle back = r.Car("Back", 0.0f);
    Vehicle front = r.Car("Front", 5.0f);  // its body reaches into the front volume of the one behind
    r.w.Tick();
    EXPECT_TRUE(back.Held());
    EXPECT_TRUE(front.Moving()) << "standing in the front volume behind it does not stop the vehicle ahead";

    bool frontEverHeld = false;
    for (int i = 0; i < 100; ++i) {
        r.w.Tick();
        frontEverHeld = frontEverHeld || !front.Moving();
    }
    EXPECT_FALSE(frontEverHeld);
    EXPECT_TRUE(back.Moving()) << "the gap opened and the one behind went on";
    EXPECT_GT(front.Z() - back.Z(), 6.0f);
}

TEST(FrontTriggerTest, ABlockerBackDuringTheWaitHoldsAgainButTheCountdownRunsOn) {
    Road r;
    Vehicle v = r.Car("Car", 10.0f);
    r.w.Tick();
    Rigidbody* bus = r.InFront(v, "Traffic");
    r.w.Tick();
    const Vec3 blockedAt = bus->Object().Position();
    Road::Away(bus);
    r.w.Ticks(5);  // 0.1 s of the countdown
    EXPECT_TRUE(v.Held());
    bus->Object().SetPosition(blockedAt);
    r.w.Tick();
    EXPECT_TRUE(v.Held());
    EXPECT_NEAR(v.guard->delay, 0.5f - 6 * 0.02f, 1e-4f) << "the countdown keeps running";

    // When it runs out the vehicle is let go for that frame, and the next step holds it again.
    int frames = 0;
    while (v.guard->delay != -1.0f && frames < 100) {
        r.w.Tick();
        ++frames;
    }
    EXPECT_TRUE(v.Moving());
    r.w.Tick();
    EXPECT_TRUE(v.Held());
    r.w.Ticks(60);
    EXPECT_TRUE(v.Held());
    EXPECT_EQ(v.guard->delay, -1.0f) << "no new countdown without a new exit";
}

TEST(FrontTriggerTest, CountdownsThatEndExactlyOnZeroOrFarPastItStillMoveOn) {
    struct Case {
        float frameTime;
        int framesToMoveOn;  // from the frame of the exit
    } cases[] = {
        {0.25f, 3},  // 0.5 -> 0.25 -> 0 exactly
        {0.1f, 7},   // five steps leave a hair above 0, the sixth goes below
        {1.5f, 2},   // one long frame: far below 0 at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame time " << c.frameTime);
        Road r;
        r.w.time().SetMaximumDeltaTime(2.0f);
        Vehicle v = r.Car("Car", 10.0f);
        r.w.Tick();
        Rigidbody* bus = r.InFront(v, "Player");
        r.w.Tick();
        ASSERT_TRUE(v.Held());
        Road::Away(bus);
        for (int i = 0; i < c.framesToMoveOn; ++i) {
            EXPECT_FALSE(v.Moving()) << "frame " << i;
            r.w.Tick(c.frameTime);
        }
        EXPECT_TRUE(v.Moving());
        EXPECT_EQ(v.guard->delay, -1.0f);
    }
}

TEST(FrontTriggerTest, KeepsThePitchAndRollOfTheStartAndTakesTheHeading) {
    TestWorld w;
    RegisterTrafficForTests();
    SceneObject* car = w.Create("Car");
    car->SetEulerAngles({4, 30, 3});
    auto* guard = car->AddComponent<FrontTrigger>();
    w.Tick();
    EXPECT_NEAR(guard->initRotation.x, 4.0f, 1e-3f);
    EXPECT_NEAR(guard->initRotation.z, 3.0f, 1e-3f);

    car->SetEulerAngles({20, 75, 10});  // tipped over and turned
    w.Tick();
    const Vec3 e = car->EulerAngles();
    EXPECT_NEAR(e.x, 4.0f, 1e-3f);
    EXPECT_NEAR(e.y, 75.0f, 1e-3f);
    EXPECT_NEAR(e.z, 3.0f, 1e-3f);
    EXPECT_NEAR(guard->initRotation.y, 75.0f, 1e-3f) << "the heading is kept in initRotation";
    EXPECT_NEAR(guard->initRotation.x, 4.0f, 1e-3f);
}

TEST(FrontTriggerTest, ACopyHoldsItsOwnPartsAndLostPartsAreSkipped) {
    Road r;
    Vehicle v = r.Car("Car", 10.0f);
    WheelRotation* hidden = r.w.Create("Spare", v.car)->AddComponent<WheelRotation>();
    hidden->Object().SetActive(false);
    r.w.Tick();
    // Held once, so the guard has looked up its parts.
    Rigidbody* blocker = r.InFront(v, "Player");
    r.w.Tick();
    ASSERT_TRUE(v.Held());
    EXPECT_TRUE(hidden->Enabled()) << "a hidden part is left as it is";
    Road::Away(blocker);
    r.w.Ticks(30);
    ASSERT_TRUE(v.Moving());

    // A copy on a road of its own: its guard holds the copy's parts, not the original's.
    SceneObject* copy = r.w.scene().Instantiate(*v.car, Vec3{20, 0, 30}, Quat{1, 0, 0, 0});
    auto* copyMover = copy->GetComponent<SplineMover>();
    copyMover->path = nullptr;
    auto* copyWheel = copy->Find("Wheel")->GetComponent<WheelRotation>();
    r.w.Tick();
    KinematicBox(r.w, "Blocker2", "Traffic", copy->Position() + Vec3{0, 0, 3.5f}, {1, 1, 1}, false);
    r.w.Tick();
    EXPECT_FALSE(copyWheel->Enabled());
    EXPECT_TRUE(copy->GetComponent<Rigidbody>()->IsKinematic());
    EXPECT_TRUE(v.Moving()) << "the original is not held by its copy's blocker";

    // A wheel destroyed after the look-up is skipped.
    r.w.scene().Destroy(&v.wheel->Object());
    r.w.Tick();
    r.InFront(v, "Player");
    r.w.Tick();
    EXPECT_TRUE(v.mover->IsPaused());
    EXPECT_TRUE(v.body->IsKinematic());
}

TEST(FrontTriggerTest, StopLinesTakeTurnsOnOneClock) {
    TrafficSignal x, z;
    z.alongZ = true;
    x.greenTime = z.greenTime = 6.0f;
    x.clearTime = z.clearTime = 3.0f;  // a cycle of 18 s: x goes, all wait, z goes, all wait
    struct Case {
        double t;
        bool xOpen, zOpen;
    } cases[] = {{0.0, true, false},   {5.9, true, false},  {6.0, false, false},  {8.9, false, false},
                 {9.0, false, true},   {14.9, false, true}, {15.0, false, false}, {18.0, true, false},
                 {-3.0, false, false}, {-9.0, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(x.OpenAt(c.t), c.xOpen) << c.t;
        EXPECT_EQ(z.OpenAt(c.t), c.zOpen) << c.t;
        EXPECT_FALSE(x.OpenAt(c.t) && z.OpenAt(c.t)) << "both ways at once at " << c.t;
    }
    x.offset = 9.0f;  // another junction's clock
    EXPECT_FALSE(x.OpenAt(0.0));
    EXPECT_TRUE(x.OpenAt(9.0));
}

TEST(FrontTriggerTest, AClosedStopLineHoldsTheCarUntilItOpens) {
    Road r;
    Vehicle v = r.Car("Car", 10.0f);
    // A stop line just ahead, closed for the first 1.5 s (the other way's green and the clearing time).
    SceneObject* line = r.w.Create("StopLine");
    line->SetPosition({0, 0, 13.5f});
    AddBox(*line, {2, 1, 0.5f}, true);
    auto* signal = line->AddComponent<TrafficSignal>();
    signal->alongZ = true;
    signal->greenTime = 1.0f;
    signal->clearTime = 0.5f;
    r.w.Ticks(2);
    ASSERT_TRUE(v.Held());
    const float stoppedAt = v.Z();
    r.w.Ticks(60);  // 1.24 s in: still closed
    EXPECT_TRUE(v.Held());
    EXPECT_EQ(v.Z(), stoppedAt);
    r.w.Ticks(50);  // open from 1.5 s, and half a second more
    EXPECT_TRUE(v.Moving());
    EXPECT_GT(v.Z(), stoppedAt);
    EXPECT_FALSE(line->GetComponent<BoxCollider>()->Enabled()) << "an open line has its collider off";
}

// A traffic vehicle in the front volume holds this one when it goes the same way or crosses; one heading
// the other way (turning round at its path's end, its front volume swung back over this one) does not.
TEST(FrontTriggerTest, AVehicleHeadingTheOtherWayDoesNotHold) {
    struct Case {
        float yaw;
        bool blocks;
    } cases[] = {{0.0f, true}, {90.0f, true}, {-110.0f, true}, {150.0f, false}, {180.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.yaw);
        Road r;
        Vehicle v = r.Car("Car", 10.0f);
        r.w.Tick();
        Rigidbody* other = r.InFront(v, "Traffic");
        other->Object().SetEulerAngles({0, c.yaw, 0});
        r.w.Ticks(5);
        EXPECT_EQ(v.Held(), c.blocks);
    }
}
