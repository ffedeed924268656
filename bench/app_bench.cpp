// The app's costs: from start-up to the first frame (command line, store,
// type registration, assets manifest, scene load, one frame, through the
// automation path), the GamePlay scene's load to its first frame, one
// headless frame of a scene, the frames of the GamePlay scene while the
// autoplay bot drives four levels (and the simulation speed), and the
// protocol's round trip for typical requests.
//
// "game" is the game's first scene in assets/ (when it has a manifest), with
// --city 1 as `make play` starts it; "fixture" is the small scene of the app
// tests (tests/fixtures/app/assets). Protocol requests run on the fixture, so
// their figures do not move with the game's content.
//
// The game logs as it does by default (standard error, one write per frame's
// lines): run it with standard error sent to a file (`2>bench_app.log`).
// Start-up as a whole process is in bench_startup.
#include "app/App.h"
#include "app/AutoplayBot.h"
#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/Protocol.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/store/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kFixture = CITYBUS_BENCH_FIXTURE_ASSETS;

std::string GameAssets() {
    const std::filesystem::path game = App::DefaultAssetsFolder();
    return std::filesystem::exists(game / "manifest.json") ? game.string() : std::string();
}

// An engine with every class registered and the first scene of `folder` (or
// the scene named) loaded.
struct LoadedScene {
    Engine engine{EngineOptions{1}};
    bool ok = false;
    std::string error;
    explicit LoadedScene(const std::string& folder, const std::string& scene = "") {
        GameTypes::RegisterAll(TypeRegistry::Global());
        engine.Store().SetInt("CurrentLevel", 1);
        AssetManifest manifest;
        ok = !folder.empty() && manifest.LoadFolder(folder, error) && manifest.Install(engine, error) &&
             engine.LoadSceneNow(scene.empty() ? App::FirstScene(engine) : scene, &error);
        if (folder.empty()) error = "assets/ has no manifest yet";
    }
    size_t Objects() const {
        size_t n = 0;
        engine.ActiveScene()->ForEachObject([&](SceneObject&) { ++n; });
        return n;
    }
};

void StartUpToFirstFrame(benchmark::State& state, const std::string& folder, std::vector<std::string> store) {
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

// The GamePlay scene from its parsed assets to the end of its first frame:
// building every object, Awake and Start of every component, one frame.
void BM_GamePlayLoadToFirstFrame(benchmark::State& state) {
    LoadedScene scene(GameAssets());
    if (!scene.ok) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    for (auto _ : state) {
        std::string error;
        if (!scene.engine.LoadSceneNow("GamePlay", &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        scene.engine.Tick(1.0f / 60);
    }
    state.counters["objects"] = static_cast<double>(scene.Objects());
}
BENCHMARK(BM_GamePlayLoadToFirstFrame)->Unit(benchmark::kMillisecond);

// The bot drives levels of the GamePlay scene (loaded directly, not through
// the menu, so that only the level's frames count); every frame it asks for is
// timed (the whole headless frame: physics, every component, traffic,
// passengers, UI; no rendering). The figures are over all frames of the
// run: frame_median_us, frame_p99_us and frame_max_us; game_s_per_wall_s is
// the simulation speed as the bot plays (its own reads included), and
// game_s_per_frame_s the same over the frames alone.
void BM_BotDrivesLevels(benchmark::State& state) {
    LoadedScene scene(GameAssets(), "GamePlay");
    if (!scene.ok) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    std::vector<double> frames;
    frames.reserve(60000);
    BotReport report;
    for (auto _ : state) {
        Protocol protocol(scene.engine);
        BotOptions options;
        options.levels = static_cast<int>(state.range(0));
        options.seed = 3;
        options.onFrame = [&](double seconds) { frames.push_back(seconds); };
        AutoplayBot bot(protocol, options);
        std::ostringstream out;
        report = bot.Run(out);
        if (!report.AllCompleted()) {
            state.SkipWithError(out.str().c_str());
            return;
        }
    }
    std::sort(frames.begin(), frames.end());
    const auto at = [&](double q) {
        return frames[static_cast<size_t>(q * static_cast<double>(frames.size() - 1))];
    };
    double frameSeconds = 0.0;
    for (double f : frames) frameSeconds += f;
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["frame_median_us"] = at(0.5) * 1e6;
    state.counters["frame_p99_us"] = at(0.99) * 1e6;
    state.counters["frame_max_us"] = frames.back() * 1e6;
    state.counters["game_s"] = report.gameSeconds;
    state.counters["game_s_per_wall_s"] = report.gameSeconds / report.wallSeconds;
    state.counters["game_s_per_frame_s"] = report.gameSeconds / frameSeconds;
}
BENCHMARK(BM_BotDrivesLevels)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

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
