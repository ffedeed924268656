// The GamePlay scene's traffic: a minute after the level starts, the cars of
// every loop are still going round, none stands stuck (no car waits on another
// that waits on it: a car waits at most for a red stop line or a gate and the
// queue before it), no car passes a gate that stands closed, and they keep to
// their lanes, clear of the bus's.
#include "GamePlayWorld.h"
#include "engine/core/SceneObject.h"
#include "engine/spline/SplineMover.h"
#include "engine/spline/SplinePath.h"
#include "gameplay/GateStopBarrier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

TEST(GamePlayTrafficTest, EveryLoopKeepsMovingForAMinuteWithNoCarStuck) {
    GamePlayWorld g(1, 0);
    ASSERT_TRUE(g.loaded) << g.error;
    ASSERT_TRUE(g.ChooseRouteAndBoard(1)) << g.error;  // the clock runs once a route is chosen

    struct Car {
        SceneObject* object = nullptr;
        const SceneObject* path = nullptr;
        Vec3 last{0.0f};
        float travelled = 0.0f;
        double stillSince = 0.0, longestStill = 0.0;
    };
    std::vector<Car> cars;
    for (SceneObject* o : g.scene().FindAllWithTag("Traffic")) {
        auto* mover = o->GetComponent<SplineMover>();
        ASSERT_TRUE(mover && mover->path.Get()) << o->Name();
        Car c{};
        c.object = o;
        c.path = &mover->path->Object();
        c.last = o->Position();
        cars.push_back(c);
    }
    ASSERT_GE(cars.size(), 14u);

    const double start = g.w.time().GameTime();
    int alongX = 0, alongZ = 0;  // seconds of cars driving along each axis
    bool waitedAtSomeLine = false;
    // The gates stand on streets with traffic and open for the cars as for the bus.
    SceneObject* arm = g.scene().FindByName("MadridBerlinBarrierArm");
    SceneObject* railing = g.scene().FindByName("ViennaRomeRailingRailing");
    ASSERT_TRUE(arm && railing);
    float armOpened = 0.0f, railingOpened = 0.0f;
    // Cars wait at the gates' arms: none passes a gate that stands closed and still.
    const auto gates = g.scene().FindObjectsOfType<GateStopBarrier>();
    int throughClosedGate = 0;
    auto watchGates = [&] {
        for (const GateStopBarrier* gate : gates) {
            if (gate->IsMoving() || gate->IsOpen()) continue;
            const SceneObject& zone = gate->Object();
            for (const Car& c : cars) {
                const Vec3 d = c.object->Position() - zone.Position();
                if (std::fabs(glm::dot(d, zone.Forward())) < 2.2f &&
                    std::fabs(glm::dot(d, zone.Right())) < 7.0f)
                    ++throughClosedGate;
            }
        }
        return false;
    };
    for (double t = 1.0; t <= 60.0; t += 1.0) {
        g.RunUntil(watchGates, 1.0);
        const double now = g.w.time().GameTime();
        for (Car& c : cars) {
            const Vec3 p = c.object->Position();
            const Vec3 before = c.last;
            const float step = Math::Distance(p, c.last);
            c.travelled += step;
            c.last = p;
            if (step > 0.5f) c.stillSince = now;
            c.longestStill = std::max(c.longestStill, now - std::max(c.stillSince, start));
            // On its lane: near the kerb of its half of the street, clear of the middle where the bus drives
            // (but for the turns at the loops' ends, where a car moves across the street).
            const float dx = std::fabs(p.x - before.x), dz = std::fabs(p.z - before.z);
            if (step < 0.5f || (dx > 0.2f && dz > 0.2f)) continue;
            const float across = dx > dz ? p.z : p.x;
            const float off = std::fmod(std::fabs(across), 125.0f);
            const float fromMiddle = std::min(off, 125.0f - off);
            EXPECT_GT(fromMiddle, 3.2f) << c.object->Name() << " at " << p.x << ", " << p.z;
            ++(dx > dz ? alongX : alongZ);
        }
        // Crossing cars take turns at the junctions' stop lines: none drives through another.
        for (size_t i = 0; i < cars.size(); ++i)
            for (size_t j = i + 1; j < cars.size(); ++j)
                EXPECT_GT(Math::Distance(cars[i].last, cars[j].last), 2.5f)
                    << cars[i].object->Name() << " and " << cars[j].object->Name() << " at " << cars[i].last.x
                    << ", " << cars[i].last.z;
        for (const Car& c : cars) waitedAtSomeLine |= c.longestStill >= 2.0;
        armOpened = std::max(armOpened, std::fabs(arm->LocalEulerAngles().z));
        railingOpened = std::max(railingOpened, std::fabs(railing->LocalPosition().x));
    }
    EXPECT_TRUE(waitedAtSomeLine) << "no car ever waited at a red stop line";
    EXPECT_GT(armOpened, 40.0f) << "the barrier never rose for a car";
    EXPECT_GT(railingOpened, 8.0f) << "the railing never slid open for a car";
    EXPECT_EQ(throughClosedGate, 0) << "frames of a car under a closed gate";

    std::map<const SceneObject*, int> perLoop;
    for (const Car& c : cars) {
        ++perLoop[c.path];
        EXPECT_GT(c.travelled, 200.0f) << c.object->Name() << " hardly moved in a minute";
        // A red stop line holds a car 12 s at most; with the queue ahead of it starting off, a few more.
        EXPECT_LT(c.longestStill, 18.0) << c.object->Name() << " stood still too long";
    }
    // Both ways across the city, on most of its ten streets.
    EXPECT_GE(perLoop.size(), 8u);
    EXPECT_GT(alongX, 100);
    EXPECT_GT(alongZ, 100);
    for (const auto& [path, n] : perLoop)
        EXPECT_GE(n, 2) << path->Name() << ": cars to queue behind each other";
}
