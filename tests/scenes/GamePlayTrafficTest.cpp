// The GamePlay scene's traffic: a minute after the level starts, the cars of
// every loop are still going round, none stands stuck (no car waits on another
// that waits on it), and they keep to their lanes, clear of the bus's.
#include "GamePlayWorld.h"
#include "engine/core/SceneObject.h"
#include "engine/spline/SplineMover.h"
#include "engine/spline/SplinePath.h"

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
    for (double t = 1.0; t <= 60.0; t += 1.0) {
        g.RunUntil([] { return false; }, 1.0);
        const double now = g.w.time().GameTime();
        for (Car& c : cars) {
            const Vec3 p = c.object->Position();
            const float step = Math::Distance(p, c.last);
            c.travelled += step;
            c.last = p;
            if (step > 0.5f) c.stillSince = now;
            c.longestStill = std::max(c.longestStill, now - std::max(c.stillSince, start));
            // On its lane: near the kerb of its half of the street, clear of the middle where the bus drives
            // (but for the turns at the streets' dead ends, past the last junctions).
            if (p.x < -60.0f || p.x > 560.0f) continue;
            const float off = std::fmod(std::fabs(p.z), 125.0f);
            const float fromMiddle = std::min(off, 125.0f - off);
            EXPECT_GT(fromMiddle, 3.2f) << c.object->Name() << " at z " << p.z;
        }
    }

    std::map<const SceneObject*, int> perLoop;
    for (const Car& c : cars) {
        ++perLoop[c.path];
        EXPECT_GT(c.travelled, 250.0f) << c.object->Name() << " hardly moved in a minute";
        EXPECT_LT(c.longestStill, 8.0) << c.object->Name() << " stood still too long";
    }
    EXPECT_GE(perLoop.size(), 3u);
    for (const auto& [path, n] : perLoop)
        EXPECT_GE(n, 2) << path->Name() << ": cars to queue behind each other";
}
