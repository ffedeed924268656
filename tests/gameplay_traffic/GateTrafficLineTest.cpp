// Cars wait at a gate's hold line until the gate stands open, queue behind
// each other there, and are never left at a gate that nothing opens.
#include "TrafficTestSupport.h"
#include "engine/spline/SplineMover.h"
#include "engine/spline/SplinePath.h"
#include "gameplay/FrontTrigger.h"
#include "gameplay/GateStopBarrier.h"
#include "gameplay/GateTrafficLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

struct Car : TrafficCar {
    bool Held() const { return mover->IsPaused() && body->IsKinematic(); }
    float Z() const { return car->Position().z; }
    float Nose() const { return Z() + 2.0f; }
};

// A straight road along +z; traffic at 5 units per second, one physics step a
// frame. The gate's arm crosses the road at z = 40; its volume reaches from
// z = 26 to just past the arm (41), and the hold line stands 1.5 units short of
// the arm. A car's front volume reaches from 2 to 4 units ahead of its centre,
// so a car held at the line has its nose well short of the arm.
struct GateRoad {
    static constexpr float kArm = 40.0f;
    static constexpr float kZoneEnd = 41.0f;

    TestWorld w{0.02f};
    SplinePath* path = nullptr;
    GateStopBarrier* gate = nullptr;
    SceneObject* arm = nullptr;
    SceneObject* line = nullptr;

    GateRoad() {
        RegisterTrafficForTests();
        path = w.Add<SplinePath>("Road");
        path->points = {{0, 0, 0}, {0, 0, 500}};
        arm = w.Create("Arm");
        arm->SetPosition({7, 1, kArm});
        gate = Zone(w, "GateZone", "Untagged", {0, 0, 33.5f}, {10, 4, 15})
                   ->Object()
                   .AddComponent<GateStopBarrier>();
        gate->GateToOpen = arm;
        gate->isGateStoper = true;
        gate->Value = 80.0f;
        line = w.Create("HoldLine");
        line->SetPosition({0, 0, kArm - 1.5f});
        AddBox(*line, {2, 1, 0.5f}, true);
        line->AddComponent<GateTrafficLine>()->gate = gate;
    }

    // A traffic car `distance` along the road (TrafficCar), carrying an opener like the city's cars.
    Car Vehicle(const std::string& name, float distance) {
        Car c{AddTrafficCar(w, path, name, distance, false)};
        SceneObject* opener = w.Create("Opener", c.car);
        opener->SetTag("gateOpener");
        AddBox(*opener, {1, 1, 1}, false);
        return c;
    }

    // The bus: an opener beside the cars' lane (never in their way), parked
    // far from the gate until it drives in.
    Rigidbody* Bus() { return KinematicBox(w, "Bus", "gateOpener", {4, 0, -50}); }

    // Runs frames until `done` holds or `seconds` have passed; `each` checks every frame.
    bool RunUntil(const std::function<bool()>& done, float seconds, const std::function<void()>& each = {}) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
            if (done()) return true;
            w.Tick();
            if (each) each();
        }
        return done();
    }

    bool LineOn() const { return line->GetComponent<BoxCollider>()->Enabled(); }
};

// A car held at a line waits short of the arm, never inside it.
void ExpectHeldShortOfTheArm(const Car& c) {
    if (c.Held()) {
        EXPECT_LT(c.Nose(), GateRoad::kArm) << c.car->Name() << " waits inside the arm";
    }
}

}  // namespace

TEST(GateTrafficLineTest, TheLineIsOnUntilTheGateStandsOpen) {
    struct Case {
        const char* name;
        bool swings, slides;
        float value;
    } cases[] = {{"barrier arm", true, false, 80.0f},
                 {"railing gate", false, true, -16.0f},
                 {"both", true, true, 30.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GateRoad g;
        g.gate->isGateStoper = c.swings;
        g.gate->isRailingGate = c.slides;
        g.gate->Value = c.value;
        Rigidbody* bus = g.Bus();
        g.w.Tick();
        EXPECT_TRUE(g.LineOn()) << "a closed gate holds the cars";
        bus->Object().SetPosition({4, 0, 33});
        g.w.Ticks(25);
        EXPECT_TRUE(g.gate->IsMoving());
        EXPECT_FALSE(g.gate->IsOpen());
        EXPECT_TRUE(g.LineOn()) << "half open still holds them";
        g.w.Ticks(30);
        EXPECT_TRUE(g.gate->IsOpen());
        EXPECT_FALSE(g.LineOn());

        // A second opener driving in while the gate stands open moves nothing: the line stays off.
        KinematicBox(g.w, "Other", "gateOpener", {-4, 0, 30});
        g.w.Ticks(2);
        EXPECT_TRUE(g.gate->IsOpen());
        EXPECT_FALSE(g.LineOn());
        // The first to leave closes the gate for both, as ever: the line comes on at once.
        bus->Object().SetPosition({4, 0, -50});
        g.w.Ticks(2);
        EXPECT_FALSE(g.gate->IsOpen());
        EXPECT_TRUE(g.LineOn());
    }
}

TEST(GateTrafficLineTest, ALineWithoutItsGateIsReportedOnceAndHoldsNoOne) {
    GateRoad g;
    g.line->GetComponent<GateTrafficLine>()->gate = nullptr;
    LogCapture log;
    Car car = g.Vehicle("Car", 30.0f);
    g.w.Ticks(150);
    EXPECT_EQ(log.Count("no gate is set"), 1);
    EXPECT_FALSE(g.LineOn());
    EXPECT_FALSE(car.Held());
    EXPECT_GT(car.Z(), GateRoad::kArm);
}

TEST(GateTrafficLineTest, CarsWaitAtTheClosedArmQueueAndAllGetThrough) {
    GateRoad g;
    Car first = g.Vehicle("First", 31.0f);    // inside the gate's volume: the gate starts opening
    Car second = g.Vehicle("Second", 27.0f);  // close behind it
    auto check = [&] {
        ExpectHeldShortOfTheArm(first);
        ExpectHeldShortOfTheArm(second);
    };

    // The first car reaches the line before the gate is open and waits there; the second queues behind it.
    ASSERT_TRUE(g.RunUntil([&] { return first.Held(); }, 1.0f, check));
    EXPECT_FALSE(g.gate->IsOpen());
    ASSERT_TRUE(g.RunUntil([&] { return second.Held(); }, 1.0f, check));
    EXPECT_LT(second.Nose(), first.Z() - 2.0f) << "queued behind the first car";
    ASSERT_TRUE(g.RunUntil([&] { return g.gate->IsOpen(); }, 1.5f,
                           [&] {
                               check();
                               EXPECT_TRUE(first.Held() || g.gate->IsOpen())
                                   << "the first car waits until the gate stands open";
                           }));

    // It moves on half a second after the gate stands open and passes the arm.
    ASSERT_TRUE(g.RunUntil([&] { return !first.Held(); }, 0.7f, check));
    ASSERT_TRUE(g.RunUntil([&] { return first.Z() > GateRoad::kZoneEnd + 1.0f; }, 3.0f, check));

    // Leaving the volume it closes the gate while the second car is still inside, short of the arm.
    ASSERT_FALSE(g.gate->IsOpen());
    ASSERT_LT(second.Nose(), GateRoad::kArm);
    // The second car is held at the closed arm, the gate opens for it and it gets through.
    ASSERT_TRUE(g.RunUntil([&] { return second.Held(); }, 1.0f, check));
    EXPECT_TRUE(g.RunUntil([&] { return second.Z() > GateRoad::kZoneEnd + 1.0f; }, 5.0f, check))
        << "the second car is left at a gate that nothing opens";
    // Out of the volume it closes the gate behind it.
    g.w.Ticks(60);
    EXPECT_NEAR(Math::DeltaAngle(0.0f, g.arm->LocalEulerAngles().z), 0.0f, 1e-3f);
}

// The bus opens and closes the gate as it drives in and out, in any order with
// the cars: a car held at the line always gets through, and waits short of the arm.
TEST(GateTrafficLineTest, TheBusComingAndGoingNeverStrandsAHeldCar) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> bus;  // (frame, drives in) in frame order
    } cases[] = {
        {"the bus leaves while the gate opens for the car", {{0, true}, {10, false}}},
        {"the bus leaves, then comes back while the gate closes", {{0, true}, {10, false}, {40, true}}},
        {"the bus leaves and comes back while the gate opens for the held car",
         {{0, true}, {10, false}, {90, true}}},
        {"the bus comes back and leaves again while the car waits",
         {{0, true}, {10, false}, {90, true}, {100, false}, {130, true}, {170, false}}},
        {"the bus drives in only once the car waits at a closing gate", {{0, true}, {10, false}, {60, true}}},
        {"the bus goes in and out every few frames",
         {{0, true},
          {10, false},
          {15, true},
          {20, false},
          {25, true},
          {30, false},
          {35, true},
          {40, false},
          {55, true},
          {62, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GateRoad g;
        Rigidbody* bus = g.Bus();
        Car car = g.Vehicle("Car", 28.0f);
        int heldAtLine = 0;
        size_t next = 0;
        for (int frame = 0; frame < 500 && car.Z() < GateRoad::kZoneEnd + 1.0f; ++frame) {
            for (; next < c.bus.size() && c.bus[next].first == frame; ++next)
                bus->Object().SetPosition(c.bus[next].second ? Vec3{4, 0, 33} : Vec3{4, 0, -50});
            g.w.Tick();
            ExpectHeldShortOfTheArm(car);
            if (car.Held() && g.LineOn()) ++heldAtLine;
        }
        EXPECT_GT(car.Z(), GateRoad::kZoneEnd + 1.0f) << "the car is left at the gate";
        EXPECT_GT(heldAtLine, 0) << "the car waited at the line (the case is what it says)";
    }
}
