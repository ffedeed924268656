// The cost of the vehicle package: whole frames with buses driving circles on
// a city-sized ground (one physics step per frame), and one wheel ray beside
// the physics world's general ray test over a ground of many boxes.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/packages/vehicle/WheelRaycaster.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

namespace {

constexpr float kStep = 0.02f;

void AddGround(Scene& scene, int tiles) {
    // tiles x tiles road boxes of 50 m, as a city's roads and squares are built.
    for (int i = 0; i < tiles; ++i)
        for (int j = 0; j < tiles; ++j) {
            SceneObject* o = scene.CreateObject("Road");
            o->SetPosition({(i - tiles / 2) * 50.0f, -0.5f, (j - tiles / 2) * 50.0f});
            o->AddComponent<BoxCollider>()->SetSize({50, 1, 50});
        }
}

VehicleController* AddBus(Scene& scene, Vec3 at) {
    SceneObject* o = scene.CreateObject("Bus");
    o->SetPosition(at);
    o->AddComponent<Rigidbody>()->SetMass(12000.0f);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize({2.5f, 3.0f, 12.0f});
    box->SetCenter({0, 1.8f, 0});
    return o->AddComponent<VehicleController>();
}

void BM_BusesDriving(benchmark::State& state) {
    Log::ToNowhere();
    VehicleController::ResetSharedState();
    Engine engine;
    Scene& scene = engine.NewScene("Bench");
    AddGround(scene, 12);
    const int buses = static_cast<int>(state.range(0));
    for (int i = 0; i < buses; ++i) {
        VehicleController* v = AddBus(scene, {(i % 4) * 60.0f - 90.0f, 0.05f, (i / 4) * 60.0f - 90.0f});
        v->SetExternalInput(0.5f, 0.0f, 1.0f, false);  // circles, so nobody leaves the ground
    }
    for (int i = 0; i < 200; ++i) engine.Tick(kStep);  // settle and get going
    for (auto _ : state) engine.Tick(kStep);
    state.counters["us_per_bus"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * buses,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    VehicleController::ResetSharedState();
}
BENCHMARK(BM_BusesDriving)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    Log::ToNowhere();
    Engine engine;
    Scene& scene = engine.NewScene("Bench");
    AddGround(scene, 12);
    engine.Tick(kStep);
    PhysicsWorld& world = engine.GetSystem<PhysicsWorld>();
    const bool wheel = state.range(0) != 0;
    float x = 0.0f;
    int hits = 0;
    for (auto _ : state) {
        x = x > 200.0f ? -200.0f : x + 0.37f;
        const Vec3 origin{x, 0.75f, 0.5f * x};
        if (wheel) {
            WheelHit hit;
            hits += WheelRaycaster::Cast(world, nullptr, origin, {0, -1, 0}, 0.85f, hit);
        } else {
            RaycastHit hit;
            hits += world.Raycast(origin, {0, -1, 0}, hit, 0.85f);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetLabel(wheel ? "wheel ray (exact on boxes)" : "physics world ray");
}
BENCHMARK(BM_Raycast)->Arg(1)->Arg(0);

}  // namespace
