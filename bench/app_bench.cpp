// The app's costs: from start-up to the first frame (command line, store,
// type registration, assets manifest, scene load, one frame, through the
// automation path), one headless frame of the scene that is there, and the
// protocol's round trip for typical requests.
//
// The scene is the game's first scene when assets/ has a manifest, else the
// small scene of the app tests (tests/fixtures/app/assets).
#include "app/App.h"
#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/Protocol.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/AssetManifest.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

std::string AssetsFolder() {
    const std::filesystem::path game = App::DefaultAssetsFolder();
    return std::filesystem::exists(game / "manifest.json") ? game.string() : CITYBUS_BENCH_FIXTURE_ASSETS;
}

// An engine with every class registered and the first scene loaded.
struct LoadedGame {
    Engine engine{EngineOptions{1}};
    bool ok = false;
    LoadedGame() {
        Log::ToNowhere();
        GameTypes::RegisterAll(TypeRegistry::Global());
        AssetManifest manifest;
        std::string error;
        ok = manifest.LoadFolder(AssetsFolder(), error) && manifest.Install(engine, error) &&
             engine.LoadSceneNow(App::FirstScene(engine), &error);
        if (!ok) Log::Errorf("bench_app: {}", error);
    }
};

void StartUpToFirstFrame(benchmark::State& state, std::vector<std::string> store) {
    Log::ToNowhere();
    std::vector<std::string> args = {"--headless", "--automation", "--seed", "1", "--assets", AssetsFolder()};
    args.insert(args.end(), store.begin(), store.end());
    for (auto _ : state) {
        AppOptions options;
        CommandLine::Parse(args, options);
        App app(options);
        std::istringstream in("{\"cmd\":\"step\",\"frames\":1}\n");
        std::ostringstream out, err;
        if (app.Run(in, out, err) != 0) state.SkipWithError(err.str().c_str());
        benchmark::DoNotOptimize(out.str());
    }
}

void BM_StartUpToFirstFrame(benchmark::State& state) {
    StartUpToFirstFrame(state, {"--memory-store"});
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond);

// With the player's store file (opened, read and closed every time).
void BM_StartUpToFirstFrameFileStore(benchmark::State& state) {
    const std::string file =
        (std::filesystem::temp_directory_path() / "citybus_bench_app_progress.db").string();
    StartUpToFirstFrame(state, {"--store", file});
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) std::filesystem::remove(file + suffix);
}
BENCHMARK(BM_StartUpToFirstFrameFileStore)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrame(benchmark::State& state) {
    LoadedGame game;
    if (!game.ok) {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (int i = 0; i < 120; ++i) game.engine.Tick(1.0f / 60);  // past start-up and settling
    for (auto _ : state) game.engine.Tick(1.0f / 60);
    size_t objects = 0;
    game.engine.ActiveScene()->ForEachObject([&](SceneObject&) { ++objects; });
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_ProtocolRequest(benchmark::State& state, const char* line) {
    LoadedGame game;
    if (!game.ok) {
        state.SkipWithError("the scene did not load");
        return;
    }
    Protocol protocol(game.engine);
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
