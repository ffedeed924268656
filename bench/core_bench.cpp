// The cost of the frame loop: one frame of 10,000 components with a trivial
// update, beside a bare loop of virtual calls over as many heap objects, and
// an empty frame.
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include "core_bench_bare.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
constexpr int kCount = 10000;

struct Counter : Component {
    int n = 0;
    void Update() override { ++n; }
};

void BM_EngineFrame10kUpdates(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.NewScene("Bench");
    for (int i = 0; i < kCount; ++i) scene.CreateObject("o")->AddComponent<Counter>();
    engine.Tick(1.0f / 60);  // starts everything
    for (auto _ : state) engine.Tick(1.0f / 60);
    state.counters["ns_per_update"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineFrame10kUpdates)->Unit(benchmark::kMicrosecond);

void BM_BareVirtualCalls10k(benchmark::State& state) {
    std::vector<std::unique_ptr<Base>> objects;
    for (int i = 0; i < kCount; ++i) objects.push_back(MakeBareObject());
    for (auto _ : state) {
        for (auto& o : objects) o->Update();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_update"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareVirtualCalls10k)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
    Engine engine;
    engine.NewScene("Empty");
    for (auto _ : state) engine.Tick(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kNanosecond);
}  // namespace

namespace {
// Tearing down a scene of `n` root objects, each with one component, with
// every OnDisable and OnDestroy call. The scene is built outside the timing.
struct Lifecycle : Component {
    int calls = 0;
    void OnDisable() override { ++calls; }
    void OnDestroy() override { ++calls; }
};

void BM_SceneTeardown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Engine engine;
        auto scene = std::make_unique<Scene>(engine, "Teardown");
        for (int i = 0; i < n; ++i) scene->CreateObject("o")->AddComponent<Lifecycle>();
        state.ResumeTiming();
        scene.reset();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneTeardown)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
}  // namespace
