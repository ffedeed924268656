// Traffic far from the bus drives without the physics and still queues: behind
// the vehicle ahead and at closed lines, and a vehicle near the bus waits for a
// distant one ahead of it, which its front volume cannot see.
#include "TrafficTestSupport.h"
#include "engine/spline/SplineMover.h"
#include "engine/spline/SplinePath.h"
#include "gameplay/DistantTraffic.h"
#include "gameplay/FrontTrigger.h"
#include "gameplay/TrafficSignal.h"
#include "gameplay/WheelRotation.h"

#include <gtest/gtest.h>

namespace {

struct Vehicle : TrafficCar {
    bool OnThePhysics() const { return body->Enabled() && volume->Enabled() && !guard->IsDistant(); }
    bool Held() const { return mover->IsPaused(); }
    float At() const { return mover->distance; }
};

// A loop up a 400 m street along +z and back, driven at 5 m/s, one physics
// step per frame; the bus (a kinematic box tagged "Player") at `busAt`.
struct Loop {
    TestWorld w{0.02f};
    SplinePath* path = nullptr;
    Rigidbody* bus = nullptr;
    DistantTraffic* distant = nullptr;

    explicit Loop(Vec3 busAt) {
        RegisterTrafficForTests();
        path = w.Add<SplinePath>("Loop");
        path->points = {{0, 0, 0}, {0, 0, 400}, {-10, 0, 400}, {-10, 0, 0}};
        path->closed = true;
        bus = KinematicBox(w, "Bus", "Player", busAt, {2.5f, 3, 12});
    }

    // A traffic car `distance` along the loop (TrafficCar).
    Vehicle Car(const std::string& name, float distance) {
        return {AddTrafficCar(w, path, name, distance, true)};
    }

    // A stop line across the street `z` metres up it, closed until opened.
    TrafficSignal* Line(float z) {
        SceneObject* o = w.Create("StopLine");
        o->SetPosition({0, 0, z});
        AddBox(*o, {3, 1, 1}, true);
        auto* signal = o->AddComponent<TrafficSignal>();
        signal->greenTime = 0.0f;  // never green
        signal->clearTime = 10.0f;
        return signal;
    }
    static void Open(TrafficSignal* signal) {
        signal->greenTime = 1000.0f;
        signal->clearTime = 0.0f;
    }

    void Start(float nearDistance = 90.0f, float farDistance = 110.0f) {
        distant = w.Add<DistantTraffic>("DistantTraffic");
        distant->nearDistance = nearDistance;
        distant->farDistance = farDistance;
        w.Ticks(kLook);
    }
    // Steps within which every vehicle has looked at its distance from the bus.
    static constexpr int kLook = 5;
};

}  // namespace

TEST(DistantTrafficTest, VehiclesFarFromTheBusLeaveThePhysicsAndComeBackAsItNears) {
    Loop l({3, 0, 20});
    Vehicle nearby = l.Car("Nearby", 40.0f);
    Vehicle far = l.Car("Far", 250.0f);
    Vehicle edge = l.Car("Edge", 120.0f);  // between the two distances: stays on the physics
    l.Start(90.0f, 110.0f);
    EXPECT_TRUE(nearby.OnThePhysics());
    EXPECT_TRUE(nearby.wheel->Enabled());
    EXPECT_FALSE(far.OnThePhysics());
    EXPECT_FALSE(far.body->Enabled());
    EXPECT_FALSE(far.wheel->Enabled()) << "no one sees its wheels from there";
    EXPECT_TRUE(edge.OnThePhysics()) << "between the two distances it keeps the way it drives";
    EXPECT_EQ(l.distant->DistantCount(), 1);

    // A distant vehicle keeps driving along its path.
    const Vec3 before = far.car->Position();
    l.w.Ticks(50);
    EXPECT_NEAR(far.car->Position().z - before.z, 5.0f, 0.1f);
    EXPECT_FALSE(far.Held());

    // The bus comes up: back on the physics once within the near distance, and not before.
    l.bus->Object().SetPosition({3, 0, far.car->Position().z - 100.0f});
    l.w.Ticks(Loop::kLook);
    EXPECT_FALSE(far.OnThePhysics()) << "between the two distances it keeps the way it drives";
    l.bus->Object().SetPosition({3, 0, far.car->Position().z - 60.0f});
    l.w.Ticks(Loop::kLook);
    EXPECT_TRUE(far.OnThePhysics());
    EXPECT_TRUE(far.wheel->Enabled());

    // Without a bus on show every vehicle drives on the physics.
    l.bus->Object().SetActive(false);
    l.w.Tick();
    EXPECT_EQ(l.distant->DistantCount(), 0);
}

TEST(DistantTrafficTest, DistantVehiclesQueueAtAClosedLineAndMoveOnInTurnWhenItOpens) {
    Loop l({3, 0, -300});  // far from everything below
    TrafficSignal* line = l.Line(200.0f);
    Vehicle first = l.Car("First", 180.0f);
    Vehicle second = l.Car("Second", 170.0f);
    l.Start();
    ASSERT_FALSE(first.OnThePhysics());
    ASSERT_FALSE(second.OnThePhysics());
    l.w.Ticks(400);
    ASSERT_TRUE(first.Held());
    ASSERT_TRUE(second.Held());
    // The first stops where its front volume meets the line; the second where
    // its front volume meets the first's body.
    EXPECT_NEAR(first.At(), 200.0f - 0.5f - 4.0f, 0.2f);
    EXPECT_NEAR(second.At(), first.At() - 6.0f, 0.2f);

    Loop::Open(line);
    l.w.Ticks(10);
    EXPECT_TRUE(first.Held()) << "half a second after the way is clear";
    l.w.Ticks(20);
    EXPECT_FALSE(first.Held());
    EXPECT_TRUE(second.Held()) << "the one behind waits until the gap opens";
    l.w.Ticks(60);
    EXPECT_FALSE(second.Held());
    EXPECT_GT(first.At(), 200.0f);
}

TEST(DistantTrafficTest, AVehicleNearTheBusWaitsForADistantOneAheadOfIt) {
    Loop l({3, 0, -300});
    l.Line(200.0f);
    Vehicle ahead = l.Car("Ahead", 190.0f);
    Vehicle behind = l.Car("Behind", 160.0f);
    l.Start(50.0f, 100.0f);
    l.w.Ticks(150);
    ASSERT_TRUE(ahead.Held());
    ASSERT_FALSE(ahead.OnThePhysics());
    // The bus comes up behind: the one behind is near it, the one ahead still between the two distances.
    l.bus->Object().SetPosition({3, 0, 135.0f});
    l.w.Ticks(200);
    ASSERT_TRUE(behind.OnThePhysics());
    ASSERT_FALSE(ahead.OnThePhysics());
    EXPECT_TRUE(behind.Held());
    EXPECT_NEAR(behind.At(), ahead.At() - 6.0f, 0.2f) << "stopped short of the body its volume cannot see";
}
