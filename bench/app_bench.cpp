// The app's costs: from start-up to the first frame (command line, store,
// type registration, assets manifest, scene load, one frame, through the
// automation path), one headless frame of a scene, and the protocol's round
// trip for typical requests.
//
// "game" is the game's first scene in assets/ (when it has a manifest), with
// --city 1 as `make play` starts it; "fixture" is the small scene of the app
// tests (tests/fixtures/app/assets). Protocol requests run on the fixture, so
// their figures do not move with the game's content.
#include "app/App.h"
#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/Protocol.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/store/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

const std::string kFixture = CITYBUS_BENCH_FIXTURE_ASSETS;

std::string GameAssets() {
    const std::filesystem::path game = App::DefaultAssetsFolder();
    return std::filesystem::exists(game / "manifest.json") ? game.string() : std::string();
}

// An engine with every class registered and the first scene of `folder` loaded.
struct LoadedScene {
    Engine engine{EngineOptions{1}};
    bool ok = false;
    std::string error;
    explicit LoadedScene(const std::string& folder) {
        Log::ToNowhere();
        GameTypes::RegisterAll(TypeRegistry::Global());
        engine.Store().SetInt("CurrentLevel", 1);
        AssetManifest manifest;
        ok = !folder.empty() && manifest.LoadFolder(folder, error) && manifest.Install(engine, error) &&
             engine.LoadSceneNow(App::FirstScene(engine), &error);
        if (folder.empty()) error = "assets/ has no manifest yet";
    }
    size_t Objects() const {
        size_t n = 0;
        engine.ActiveScene()->ForEachObject([&](SceneObject&) { ++n; });
        return n;
    }
};

void StartUpToFirstFrame(benchmark::State& state, const std::string& folder, std::vector<std::string> store) {
    Log::ToNowhere();
    if (folder.empty()) {
        state.SkipWithError("assets/ has no manifest yet");
        return;
    }
    std::vector<std::string> args = {"--headless", "--automation", "--seed", "1", "--city",
                                     "1",          "--assets",     folder};
    args.insert(args.end(), store.begin(), store.end());
    for (auto _ : state) {
        AppOptions options;
        CommandLine::Parse(args, options);
        App app(options);
        std::istringstream in("{\"cmd\":\"step\",\"frames\":1}\n");
        std::ostringstream out, err;
        if (app.Run(in, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        benchmark::DoNotOptimize(out.str());
    }
}

void BM_StartUpToFirstFrame_Game(benchmark::State& state) {
    StartUpToFirstFrame(state, GameAssets(), {"--memory-store"});
}
BENCHMARK(BM_StartUpToFirstFrame_Game)->Unit(benchmark::kMillisecond);

void BM_StartUpToFirstFrame_Fixture(benchmark::State& state) {
    StartUpToFirstFrame(state, kFixture, {"--memory-store"});
}
BENCHMARK(BM_StartUpToFirstFrame_Fixture)->Unit(benchmark::kMillisecond);

// With the player's store file (opened, read and closed every time).
void BM_StartUpToFirstFrame_FixtureFileStore(benchmark::State& state) {
    const std::string file =
        (std::filesystem::temp_directory_path() / "citybus_bench_app_progress.db").string();
    StartUpToFirstFrame(state, kFixture, {"--store", file});
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) std::filesystem::remove(file + suffix);
}
BENCHMARK(BM_StartUpToFirstFrame_FixtureFileStore)->Unit(benchmark::kMillisecond);

void HeadlessFrame(benchmark::State& state, const std::string& folder) {
    LoadedScene scene(folder);
    if (!scene.ok) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    for (int i = 0; i < 120; ++i) scene.engine.Tick(1.0f / 60);  // past start-up and settling
    for (auto _ : state) scene.engine.Tick(1.0f / 60);
    state.counters["objects"] = static_cast<double>(scene.Objects());
}

void BM_HeadlessFrame_Game(benchmark::State& state) {
    HeadlessFrame(state, GameAssets());
}
BENCHMARK(BM_HeadlessFrame_Game)->Unit(benchmark::kMicrosecond);

void BM_HeadlessFrame_Fixture(benchmark::State& state) {
    HeadlessFrame(state, kFixture);
}
BENCHMARK(BM_HeadlessFrame_Fixture)->Unit(benchmark::kMicrosecond);

void BM_ProtocolRequest(benchmark::State& state, const char* line) {
    LoadedScene scene(kFixture);
    if (!scene.ok) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    Protocol protocol(scene.engine);
    for (auto _ : state) benchmark::DoNotOptimize(protocol.HandleLine(line));
}
BENCHMARK_CAPTURE(BM_ProtocolRequest, state, R"({"id":1,"cmd":"state"})")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProtocolRequest, find, R"({"id":1,"cmd":"find","path":"/Canvas/Twin[1]"})")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProtocolRequest, get,
                  R"({"id":1,"cmd":"get","path":"/Bus","component":"Rigidbody","field":"velocity"})")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProtocolRequest, bad_line, "not json")->Unit(benchmark::kMicrosecond);

}  // namespace
