// Jammed traffic: queues of traffic vehicles, each held by the one in front
// of it (the head of every queue stands behind a kinematic blocker), so that
// every front volume reports a blocker on every physics step. One frame is
// one physics step. The game's default logging stays on ("Insid" per held
// vehicle and step goes to standard error): run with 2>/dev/null or 2>file.
//
// Each vehicle has what the game's traffic cars have: a path mover, a body, a
// solid box, a front trigger volume, the guard and four spinning wheels among
// a few more parts.
#include "cabin/Register.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/spline/SplineMover.h"
#include "engine/spline/SplinePath.h"
#include "gameplay/FrontTrigger.h"
#include "gameplay/RegisterTraffic.h"
#include "gameplay/WheelRotation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

constexpr float kStep = 0.02f;
constexpr int kPerLane = 15;
constexpr float kSpacing = 4.5f;  // the front volume (2 to 4 ahead) reaches the body of the car in front

BoxCollider* Box(SceneObject& o, Vec3 size, bool trigger, Vec3 center = {0, 0, 0}) {
    auto* box = o.AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetCenter(center);
    box->SetIsTrigger(trigger);
    return box;
}

void BuildJam(Scene& scene, int cars) {
    const int lanes = (cars + kPerLane - 1) / kPerLane;
    int made = 0;
    for (int lane = 0; lane < lanes; ++lane) {
        const float x = 12.0f * static_cast<float>(lane);
        SceneObject* road = scene.CreateObject("Road" + std::to_string(lane));
        auto* path = road->AddComponent<SplinePath>();
        path->points = {{x, 0, 0}, {x, 0, 1000}};
        const int here = std::min(kPerLane, cars - made);
        // The blocker at the head of the queue.
        SceneObject* head = scene.CreateObject("Blocker");
        head->SetTag("Traffic");
        head->SetPosition({x, 0, 10.0f + kSpacing * static_cast<float>(here)});
        Box(*head, {2, 1.5f, 4}, false);
        auto* hb = head->AddComponent<Rigidbody>();
        hb->SetIsKinematic(true);
        hb->SetUseGravity(false);
        for (int i = 0; i < here; ++i, ++made) {
            SceneObject* car = scene.CreateObject("Car");
            car->SetTag("Traffic");
            auto* mover = car->AddComponent<SplineMover>();
            mover->path = path;
            mover->speed = 5.0f;
            mover->loop = false;
            mover->distance = 10.0f + kSpacing * static_cast<float>(i);
            auto* body = car->AddComponent<Rigidbody>();
            body->SetUseGravity(false);
            Box(*car, {2, 1.5f, 4}, false);
            Box(*car, {2, 2, 2}, true, {0, 0, 3});
            car->AddComponent<FrontTrigger>();
            SceneObject* bodywork = scene.CreateObject("Body", car);
            scene.CreateObject("Windows", bodywork);
            scene.CreateObject("Lights", bodywork);
            for (int w = 0; w < 4; ++w) {
                SceneObject* axle = scene.CreateObject("Axle", car);
                scene.CreateObject("Wheel", axle)->AddComponent<WheelRotation>();
            }
        }
    }
}

void BM_JammedTrafficFrame(benchmark::State& state) {
    static const bool registered = [] {
        TypeRegistry& reg = TypeRegistry::Global();
        RegisterPhysicsTypes(reg);
        RegisterTrafficAndDriverTypes(reg);
        RegisterCabinTypes(reg);
        return true;
    }();
    (void)registered;
    const int cars = static_cast<int>(state.range(0));
    Engine engine;
    BuildJam(engine.NewScene("Jam"), cars);
    for (int i = 0; i < 100; ++i) engine.Tick(kStep);  // the queues settle and every car is held
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine.Tick(kStep);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const PhysicsWorld::Stats& s = engine.GetSystem<PhysicsWorld>().LastStep();
    state.counters["us_per_car"] = seconds / static_cast<double>(state.iterations()) / cars * 1e6;
    state.counters["overlaps"] = s.triggerOverlaps;
    state.counters["callbacks"] = s.callbacks;
}
BENCHMARK(BM_JammedTrafficFrame)->Arg(14)->Arg(50)->Arg(150)->Arg(450)->Unit(benchmark::kMicrosecond);

}  // namespace
