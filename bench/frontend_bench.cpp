// The window front end's frame: frames per second and frame-time
// percentiles of a scene drawn by Mesa's software renderer (llvmpipe) at
// 1280 x 720, with the time split between the engine's update (everything
// in Engine::Tick but the drawing) and the drawing (the 3D world, the UI,
// the minimap's picture, the GUI pass, the frame shown in the window; the
// renderer waits for the GPU at the end of each frame so that the drawing's
// time is all in it). Runs on a private Xvfb when it can start one.
//
//   street: the small fixture scene of the window tests (tests/frontend/fixtures/assets)
//   city:   the same with a city around it - 400 buildings, 40 roads, 120 trees,
//           40 traffic cars, 40 passengers and 30 labels, one of them a clock
//           changing every second
//   game:   the game's GamePlay scene from assets/, when it has one, at its route list
//   game_driving: the same once the first route is chosen and the passengers are aboard:
//           the driving camera behind the bus at the departure stop
//   game_route: then the bus carried along the route's waypoints at 36 km/h, the camera following
//           (the city as a player sees it go by)
#include "app/App.h"
#include "app/GameTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshShape.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "frontend/Frontend.h"
#include "frontend/VirtualDisplay.h"
#include "frontend/WorldRenderer.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kFrames = 600;

bool EnsureDisplay(std::string& why) {
    static std::unique_ptr<VirtualDisplay> display;
    static bool tried = false;
    static std::string reason;
    if (!tried) {
        tried = true;
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        display = VirtualDisplay::Start(1280, 720, reason);
        if (!display && std::getenv("DISPLAY")) reason.clear();  // draw on the display there is
    }
    why = reason;
    return display || std::getenv("DISPLAY");
}

void AddCity(Engine& engine) {
    Scene& scene = *engine.ActiveScene();
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            SceneObject* b = scene.CreateObject(fmt::format("Building {}-{}", i, j));
            const float h = 8.0f + static_cast<float>((i * 7 + j * 13) % 30);
            b->SetPosition({-200.0f + i * 20.0f + 10, h * 0.5f, -100.0f + j * 20.0f + 10});
            b->AddComponent<BoxCollider>()->SetSize({12, h, 12});
        }
    for (int r = 0; r < 40; ++r) {
        auto* road = scene.CreateObject(fmt::format("Road {}", r))->AddComponent<MeshShape>();
        road->shape = MeshShapeKind::Road;
        road->size = {8, 0.04f, 400};
        road->Object().SetPosition({-200.0f + (r % 20) * 20.0f, 0.03f, 100.0f});
        if (r >= 20) road->Object().SetEulerAngles({0, 90, 0});
    }
    for (int t = 0; t < 120; ++t) {
        auto* tree = scene.CreateObject(fmt::format("Tree {}", t))->AddComponent<MeshShape>();
        tree->shape = MeshShapeKind::Tree;
        tree->size = {3, 5, 3};
        tree->Object().SetPosition({-195.0f + (t % 40) * 10.0f, 2.5f, 5.0f + (t / 40) * 60.0f});
    }
    for (int c = 0; c < 40; ++c) {
        SceneObject* car = scene.CreateObject(fmt::format("Car {}", c));
        car->SetTag("Traffic");
        car->SetPosition({-3.0f + (c % 2) * 6.0f, 0.8f, 20.0f + c * 9.0f});
        car->AddComponent<BoxCollider>()->SetSize({1.9f, 1.5f, 4.2f});
    }
    for (int p = 0; p < 40; ++p) {
        SceneObject* person = scene.CreateObject(fmt::format("Passenger {}", p));
        person->SetPosition({6.0f + (p % 5), 0.9f, 4.0f + p * 1.5f});
        person->AddComponent<CharacterController>();
    }
    SceneObject* canvasObject = scene.CreateObject("Hud");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280, 720};
    for (int l = 0; l < 30; ++l) {
        SceneObject* o = scene.CreateObject(fmt::format("Label {}", l), canvasObject);
        auto* rect = o->AddComponent<RectTransform>();
        rect->SetAnchors({0, 0}, {0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({180, 30});
        rect->SetAnchoredPosition({400.0f + (l % 3) * 190.0f, 60.0f + (l / 3) * 34.0f});
        auto* text = o->AddComponent<Text>();
        text->text = l == 0 ? "00:00" : fmt::format("Stop {} - {} passengers", l, l % 9);
        text->fontSize = 18;
        text->color = Color::White();
    }
}

// Chooses the first route of the level's route list and plays on until the bus can be driven.
bool ToTheDrivingView(Engine& engine, std::string& error) {
    SceneObject* ui = engine.ActiveScene()->FindByName("GameUI");
    Component* list = nullptr;
    if (ui)
        for (const auto& c : ui->Components())
            if (c->TypeName() == "LevelSelection") list = c.get();
    if (!list) {
        error = "no route list";
        return false;
    }
    for (int i = 0; i < 30; ++i) engine.Tick(1.0f / 30.0f);
    if (!TypeRegistry::Global().Invoke(*list, "OnClickSelect", JsonValue::array({1}), nullptr, nullptr,
                                       &error))
        return false;
    for (int i = 0; i < 30 * 25; ++i) engine.Tick(1.0f / 30.0f);
    return true;
}

// Object references read out as scene paths.
class PathsOut : public RefResolver {
  public:
    explicit PathsOut(Engine& engine) : engine_(engine) {}
    bool ReadObject(const JsonValue&, SceneObject*&, std::string& error) override {
        error = "read only";
        return false;
    }
    JsonValue WriteObject(const SceneObject& object) override { return object.GetScene().PathOf(object); }
    AssetDatabase* Assets() override { return &engine_.Assets(); }

  private:
    Engine& engine_;
};

// The first route's waypoints in the stored city, as the route table lists them.
std::vector<Vec3> FirstRoute(Engine& engine, std::string& error) {
    Scene& scene = *engine.ActiveScene();
    SceneObject* controller = scene.FindByName("GameController");
    Component* table = controller ? controller->GetComponentByTypeName("GameController") : nullptr;
    JsonValue cities;
    PathsOut paths(engine);
    if (!table || !TypeRegistry::Global().GetField(*table, "cities", &paths, cities, &error)) {
        if (error.empty()) error = "no GameController";
        return {};
    }
    std::vector<Vec3> points;
    if (cities.is_array() && !cities.empty())
        for (const JsonValue& p : cities[0]["cityPath"][0]["distanceWaypoints"])
            if (SceneObject* o = p.is_string() ? scene.FindPath(p.get<std::string>()) : nullptr)
                points.push_back(o->Position());
    if (points.size() < 2) error = "the first route has no waypoints";
    return points;
}

// Moves the bus along `points` at `speed`, `dt` at a time (placed, as a
// camera on rails: what is measured is the drawing of the city going by).
struct RouteRide {
    std::vector<Vec3> points;
    float speed = 10.0f;
    size_t leg = 0;
    float along = 0.0f;
    void Step(Engine& engine, float dt) {
        SceneObject* bus = engine.ActiveScene()->FindWithTag("Player");
        auto* body = bus ? bus->GetComponent<Rigidbody>() : nullptr;
        if (!body || points.size() < 2) return;
        along += speed * dt;
        for (;;) {
            const size_t next = (leg + 1) % points.size();
            const float length = glm::length(points[next] - points[leg]);
            if (along <= length || length <= 0.0f) break;
            along -= length;
            leg = next;
        }
        const Vec3 a = points[leg], b = points[(leg + 1) % points.size()];
        const Vec3 d = b - a;
        const float length = glm::length(d);
        const Vec3 dir = length > 0.0f ? d / length : Vec3{0, 0, 1};
        const Vec3 flat = glm::length(Vec3{dir.x, 0, dir.z}) > 1e-4f ? glm::normalize(Vec3{dir.x, 0, dir.z})
                                                                     : Vec3{0, 0, 1};
        body->Teleport(a + dir * along + Vec3{0, 0.6f, 0}, Math::LookRotation(flat));
        body->SetVelocity(flat * speed);
    }
};

void FrontendFrame(benchmark::State& state, const std::string& folder, const std::string& sceneName,
                   bool city, bool driving = false, bool route = false) {
    Log::ToNowhere();
    std::string why;
    if (!EnsureDisplay(why)) {
        state.SkipWithError(("no display: " + why).c_str());
        return;
    }
    if (folder.empty()) {
        state.SkipWithError("assets/ has no manifest yet");
        return;
    }
    GameTypes::RegisterAll(TypeRegistry::Global());
    Engine engine{EngineOptions{1}};
    engine.SetStore(SettingsStore::OpenMemory());
    engine.Store().SetInt("CurrentLevel", 1);
    std::string error;
    AssetManifest manifest;
    if (!manifest.LoadFolder(folder, error) || !manifest.Install(engine, error) ||
        !engine.LoadSceneNow(sceneName, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (auto sky = engine.Assets().Find<Material>("Sky")) engine.GetSystem<RenderSettings>().skybox = sky;
    if (city) AddCity(engine);
    if (driving && !ToTheDrivingView(engine, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    RouteRide ride;
    if (route) {
        ride.points = FirstRoute(engine, error);
        if (ride.points.size() < 2) {
            state.SkipWithError(error.c_str());
            return;
        }
    }

    FrontendOptions options;
    options.fixedFrameTime = 1.0f / 60.0f;
    options.finishEachFrame = true;
    options.audio = false;
    options.pauseInBackground = false;
    std::unique_ptr<Frontend> frontend = Frontend::Open(engine, options, error);
    if (!frontend) {
        state.SkipWithError(error.c_str());
        return;
    }
    Text* clock = nullptr;
    if (city)
        if (SceneObject* label = engine.ActiveScene()->FindByName("Label 0"))
            clock = label->GetComponent<Text>();
    for (int i = 0; i < 30; ++i) frontend->Frame();  // warm up: shaders, text, caches

    FrameStats stats(kFrames);
    int64_t frame = 0;
    SceneObject* bus = engine.ActiveScene()->FindWithTag("Player");
    const Vec3 busStart = bus ? bus->Position() : Vec3{0, 0, 0};
    for (auto _ : state) {
        if (clock && frame % 60 == 0)
            clock->text = fmt::format("{:02}:{:02}", frame / 3600, (frame / 60) % 60);
        ++frame;
        const auto start = std::chrono::steady_clock::now();
        if (route) ride.Step(engine, options.fixedFrameTime);
        frontend->Frame();
        const double total =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double render = frontend->LastRenderMs();
        stats.Record({total - render, render});
    }
    using P = FrameStats::Part;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frame), benchmark::Counter::kIsRate);
    state.counters["update_p50_ms"] = stats.Percentile(P::Update, 50);
    state.counters["update_p95_ms"] = stats.Percentile(P::Update, 95);
    state.counters["update_p99_ms"] = stats.Percentile(P::Update, 99);
    state.counters["render_p50_ms"] = stats.Percentile(P::Render, 50);
    state.counters["render_p95_ms"] = stats.Percentile(P::Render, 95);
    state.counters["render_p99_ms"] = stats.Percentile(P::Render, 99);
    state.counters["frame_p50_ms"] = stats.Percentile(P::Total, 50);
    state.counters["frame_p99_ms"] = stats.Percentile(P::Total, 99);
    state.counters["meshes"] = static_cast<double>(frontend->LastDrawnItems());
    if (route && bus) state.counters["bus_moved_m"] = glm::length(bus->Position() - busStart);
}

// The game's assets/, or the folder CITYBUS_BENCH_GAME_ASSETS names (another version of the scenes, to
// compare against with the same build).
std::string GameAssets() {
    const char* other = std::getenv("CITYBUS_BENCH_GAME_ASSETS");
    const std::filesystem::path game =
        other && *other ? std::filesystem::path(other) : App::DefaultAssetsFolder();
    return std::filesystem::exists(game / "manifest.json") ? game.string() : std::string();
}

BENCHMARK_CAPTURE(FrontendFrame, street, std::string(CITYBUS_BENCH_FRONTEND_ASSETS), std::string("Street"),
                  false)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FrontendFrame, city, std::string(CITYBUS_BENCH_FRONTEND_ASSETS), std::string("Street"),
                  true)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FrontendFrame, game, GameAssets(), std::string("GamePlay"), false)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FrontendFrame, game_driving, GameAssets(), std::string("GamePlay"), false, true)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Along the first route at 36 km/h for 1,800 frames (30 s of the ride through the city).
BENCHMARK_CAPTURE(FrontendFrame, game_route, GameAssets(), std::string("GamePlay"), false, true, true)
    ->Iterations(3 * kFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
