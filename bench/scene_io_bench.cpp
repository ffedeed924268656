// Loading speed of scene files: a generated scene of 10,000 objects, built
// from the text and started (Awake, OnEnable and one frame, so every Start
// has run), once as plain objects and once as 2,500 instances of a
// four-object prefab. The parse alone and the writer are measured beside it.
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/SceneJson.h"
#include "engine/scene_io/SceneLoader.h"
#include "engine/scene_io/SceneWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {
// Two generators build JSON scene text, and the benchmarks feed it to the parser, the loader or
// the writer. Component data in that text names BenchWalker and its fields as Register declares
// them, so Register has to run before a scene is loaded. LoadAndStart is shared by both loading
// benchmarks and uses a fresh engine and loader for each iteration. The parse benchmark needs
// neither engine nor registered types, and the write benchmark loads once and then serialises the
// same scene repeatedly.
constexpr int kObjects = 10000;

struct Waypoints {
    std::string label;
    std::vector<Ref<SceneObject>> points;
};

struct Walker : Component {
    float speed = 1.0f;
    int32_t count = 0;
    std::string label;
    Color tint;
    Ref<SceneObject> target;
    Ref<Walker> leader;
    Waypoints path;
    SceneEvent onArrive;
    // Not registered as a field, so it is runtime state outside the scene text.
    bool started = false;
    void Start() override { started = true; }
    // Empty on purpose: it gives the onArrive entries in the text a registered method to name.
    void Arrive() {}
};

void Register() {
    // These strings are the other half of the JSON below: renaming a class, field or method here
    // means changing the generators and kPassenger too.
    TypeRegistry& reg = TypeRegistry::Global();
    reg.Record<Waypoints>("BenchWaypoints")
        .Field("label", &Waypoints::label)
        .Field("points", &Waypoints::points);
    reg.Component<Walker>("BenchWalker")
        .Field("speed", &Walker::speed)
        .Field("count", &Walker::count)
        .Field("label", &Walker::label)
        .Field("tint", &Walker::tint)
        .Field("target", &Walker::target)
        .Field("leader", &Walker::leader)
        .Field("path", &Walker::path)
        .Field("onArrive", &Walker::onArrive)
        .Method("Arrive", &Walker::Arrive);
}

// Builds the fields object of one walker. The ids are spliced in unescaped, so they must hold no
// quotes or backslashes. With "g3c0", "g0" and 3 it gives count 3, label "walker 3", points g3c0
// and g0, and an onArrive entry that calls Arrive on g0.
std::string WalkerFields(const std::string& target, const std::string& leader, int i) {
    return R"({"speed": 1.5, "count": )" + std::to_string(i) + R"(, "label": "walker )" + std::to_string(i) +
           R"(", "tint": [0.5, 0.5, 1], "target": ")" + target + R"(", "leader": ")" + leader +
           R"(", "path": {"label": "p", "points": [")" + target + R"(", ")" + leader + R"("]},
              "onArrive": [{"target": ")" +
           leader + R"(", "component": "BenchWalker", "method": "Arrive"}]})";
}

// 1,000 groups of ten: a parent with a walker and nine children, four of them walkers.
std::string FlatScene() {
    std::string s = R"({"version": 1, "objects": [)";
    // The total stays exact only while kObjects is a multiple of ten: 10000 / 10 gives groups g0
    // to g999.
    for (int g = 0; g < kObjects / 10; ++g) {
        const std::string id = "g" + std::to_string(g);
        if (g) s += ",";
        // The group's walker targets its own first child, whose id appears only later in the text,
        // so loading has to cope with forward references. Every leader is g0, which carries a
        // walker itself.
        s += R"({"id": ")" + id + R"(", "name": "Group", "transform": {"position": [)" + std::to_string(g) +
             R"(, 0, 0], "rotation": [0, 90, 0]}, "components": [{"class": "BenchWalker", "fields": )" +
             WalkerFields(id + "c0", "g0", g) + R"(}], "children": [)";
        for (int c = 0; c < 9; ++c) {
            const std::string cid = id + "c" + std::to_string(c);
            if (c) s += ",";
            s += R"({"id": ")" + cid +
                 R"(", "name": "Child", "tag": "wayPoint", "transform": {"position": [0, 1, )" +
                 std::to_string(c) + "]}";
            // Even c gets a walker, so children 0, 2, 4, 6 and 8 do; with the parent's that makes
            // six per group, 6,000 in the scene.
            if (c % 2 == 0)
                s += R"(, "components": [{"class": "BenchWalker", "fields": )" + WalkerFields(id, "g0", c) +
                     "}]";
            s += "}";
        }
        s += "]}";
    }
    return s + "]}";
}

// Ids here are local to the prefab, and body's walker has no fields, so it keeps its defaults.
const char* kPassenger = R"({"version": 1, "root": {"id": "root", "name": "Passenger", "tag": "Pessenger",
  "components": [{"class": "BenchWalker", "fields": {"speed": 2, "target": "seat", "leader": "root",
                  "path": {"points": ["body", "seat", "hand"]}}}],
  "children": [{"id": "body", "name": "Body", "components": [{"class": "BenchWalker"}]},
               {"id": "seat", "name": "Seat", "transform": {"position": [0, 1, 0]}},
               {"id": "hand", "name": "Hand"}]}})";

std::string PrefabScene() {
    std::string s = R"({"version": 1, "objects": [)";
    // Each instance stands for four objects, so 10000 / 4 = 2500 entries give the same total as
    // the flat scene.
    for (int i = 0; i < kObjects / 4; ++i) {
        if (i) s += ",";
        s += R"({"prefab": "Passenger", "id": "p)" + std::to_string(i) + R"(", "transform": {"position": [)" +
             std::to_string(i) + R"(, 0, 2]}, "fields": {"BenchWalker": {"count": )" + std::to_string(i) +
             R"(, "label": "rider"}}, "overrides": {"seat": {"active": false}}})";
    }
    return s + "]}";
}

void LoadAndStart(benchmark::State& state, const std::string& text, bool prefabs) {
    Register();
    // Declared outside the loop so that the last iteration's count is still there for the counter.
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        SceneLoader loader;
        if (prefabs) loader.AddPrefabText("Passenger", kPassenger);
        // The callback holds loader and text by reference, so both must outlive any load through
        // this engine.
        engine->RegisterScene("Bench", [&](Scene& scene, std::string& error) {
            return loader.LoadFromText(scene, text, "Bench.json", error);
        });
        state.ResumeTiming();
        std::string error;
        if (!engine->LoadSceneNow("Bench", &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        engine->Tick(1.0f / 60);  // every Start runs
        state.PauseTiming();
        objects = loader.LastStats().objects;
        // Destroying the engine while the clock is paused keeps the teardown of 10,000 objects out
        // of the result.
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_LoadAndStart10kObjects(benchmark::State& state) {
    LoadAndStart(state, FlatScene(), false);
}
BENCHMARK(BM_LoadAndStart10kObjects)->Unit(benchmark::kMillisecond);

void BM_LoadAndStart10kObjectsFromPrefabs(benchmark::State& state) {
    LoadAndStart(state, PrefabScene(), true);
}
BENCHMARK(BM_LoadAndStart10kObjectsFromPrefabs)->Unit(benchmark::kMillisecond);

void BM_ParseOnly10kObjects(benchmark::State& state) {
    const std::string text = FlatScene();
    SceneLimits limits;
    for (auto _ : state) {
        // A new document for each pass means that freeing the parsed tree is timed along with
        // building it.
        JsonValue doc;
        std::string error;
        benchmark::DoNotOptimize(
            SceneJson::Parse(text, "Bench.json", limits.maxFileBytes, limits, doc, error));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOnly10kObjects)->Unit(benchmark::kMillisecond);

void BM_Write10kObjects(benchmark::State& state) {
    Register();
    Engine engine;
    SceneLoader loader;
    std::string error;
    const std::string text = FlatScene();
    engine.RegisterScene("Bench", [&](Scene& scene, std::string& e) {
        return loader.LoadFromText(scene, text, "Bench.json", e);
    });
    // Loaded once, before timing starts, and never ticked, so each pass writes the same scene.
    engine.LoadSceneNow("Bench", &error);
    for (auto _ : state) benchmark::DoNotOptimize(SceneWriter::Write(*engine.ActiveScene()).size());
}
BENCHMARK(BM_Write10kObjects)->Unit(benchmark::kMillisecond);

}  // namespace
