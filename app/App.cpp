/*
 * Takes the process from its command line to an exit status. Main parses the arguments, builds one
 * App and calls Run; Start prepares the engine, store, assets and first scene, and then one mode
 * plays the game and returns the status. Start leaves its results in members that later steps
 * test: replay_ holding a value means a replay, an open recorder_ means a recording. A replay's
 * header overwrites the options, so it is read before the engine takes its seed and before the
 * store and assets are opened.
 */
#include "app/App.h"

#include "app/AutomationSession.h"
#include "app/AutoplayBot.h"
#include "app/CommandLine.h"
#include "app/FdOutputBuffer.h"
#include "app/GameTypes.h"
#include "app/HeadlessDemo.h"
#include "app/Protocol.h"
#include "app/ReplayPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/WallClock.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/PlayerNotice.h"
#include "gameplay/StoreKeys.h"

#include <unistd.h>
#if CITYBUS_HAS_FRONTEND
#include "app/WindowModule.h"
#endif

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>

#ifndef CITYBUS_SOURCE_DIR
// With this fallback the default assets folder is relative, so it depends on the directory the
// program is started in.
#define CITYBUS_SOURCE_DIR "."
#endif

namespace {

constexpr const char* kManifestFile = "manifest.json";

// Joins two draws into 64 bits: the first fills the upper half, the second the lower. Draws of 1
// and 2, for example, give 0x100000002.
uint64_t FreshSeed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

// Gives an empty string when the engine has no scenes; Start tests for that to choose its error
// message.
std::string SceneList(const Engine& engine) {
    std::string list;
    for (const std::string& n : engine.SceneNames()) list += (list.empty() ? "" : ", ") + n;
    return list;
}

}  // namespace

// ---- the program --------------------------------------------------------------

int App::Main(int argc, const char* const* argv) {
    AppOptions options;
    CommandLineResult parsed = CommandLine::Parse(argc, argv, options);
    std::cout << parsed.out << std::flush;
    std::cerr << parsed.err << std::flush;
    // Whatever the parser had to say is already printed by now; when it asks for no run, the
    // program ends before an App exists.
    if (!parsed.run) return parsed.exitCode;

    App app(options);
    if (!options.automation) return app.Run(std::cin, std::cout, std::cerr);

    // Automation: standard output carries answers and nothing else. The
    // answers keep the real standard output; file descriptor 1 is pointed at
    // standard error, so a stray print anywhere in the game cannot break the
    // protocol. A driver that stops reading ends the run instead of a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Text still buffered here has to leave while descriptor 1 is the real standard output; after
    // the dup2 it would go to standard error.
    std::cout.flush();
    // The duplicate must be taken before dup2, which closes the old descriptor 1. If dup fails,
    // the redirection is not tried.
    const int answerFd = ::dup(STDOUT_FILENO);
    if (answerFd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::cerr << "citybus: standard output cannot be set apart for the answers\n";
        return kStartFailure;
    }
    int status = 0;
    {
        // The inner scope destroys the stream and then its buffer before the descriptor they write
        // to is closed.
        FdOutputBuffer buffer(answerFd);
        std::ostream answers(&buffer);
        status = app.Run(std::cin, answers, std::cerr);
        answers.flush();
    }
    ::close(answerFd);
    return status;
}

App::App(AppOptions options) : options_(std::move(options)) {}

// Defined here, where Engine is a complete type: the header only declares it, and the unique_ptr
// needs the full class to delete it.
App::~App() = default;

std::filesystem::path App::DefaultAssetsFolder() {
    return std::filesystem::path(CITYBUS_SOURCE_DIR) / "assets";
}

// Only "Splash" is looked up. "GamePlay" is returned unchecked, and Start's own scene check
// reports it when it is missing.
std::string App::FirstScene(const Engine& engine) {
    // The splash screen leads to the menu; an assets folder without one (a
    // test's own, say) starts in play.
    return engine.HasScene("Splash") ? "Splash" : "GamePlay";
}

bool App::DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as no display. No connection is tried, so
        // opening a window can still fail later.
        if (v && *v) return true;
    }
    return false;
}

bool App::FrontEndBuilt() {
#if CITYBUS_HAS_FRONTEND
    return true;
#else
    return false;
#endif
}

int App::Run(std::istream& in, std::ostream& out, std::ostream& err) {
    // The order settles combined options: automation comes before replay_, so with both the replay
    // is played first and the session carries on from there. A replay also takes precedence over
    // autoplay. A failed start runs no mode.
    if (std::optional<int> status = Start(err)) return *status;
    if (options_.automation) return RunAutomation(in, out);
    if (replay_) return RunReplayOnly(out);
    if (options_.autoplay) return RunAutoplay(*options_.autoplay, out);
    return RunDemo(out);
}

// ---- start-up -------------------------------------------------------------------

std::optional<int> App::Start(std::ostream& err) {
    // Logging is set up first so that the warnings and notes of the later steps follow the chosen
    // level and file.
    Log::SetLevel(options_.logLevel);
    if (!options_.logFile.empty() && !Log::ToFile(options_.logFile)) {
        err << "citybus: the log file '" << options_.logFile << "' cannot be written\n";
        return kStartFailure;
    }
    if (options_.autoplay && options_.automation) {
        err << "citybus: --autoplay and --automation cannot be used together\n";
        return kStartFailure;
    }
    if (options_.autoplay && *options_.autoplay < 1) {
        err << "citybus: --autoplay needs a number of levels from 1 up\n";
        return kStartFailure;
    }

    // A replay starts the run exactly as the recorded one started.
    if (!options_.replayFile.empty()) {
        // Read into a local, so replay_ stays empty unless the whole file was accepted.
        ReplayFile file;
        std::string error;
        if (!ReplayFile::Read(options_.replayFile, file, error)) {
            err << "citybus: " << error << "\n";
            return kStartFailure;
        }
        const ReplayHeader& h = file.header;
        // A --seed equal to the recorded one changes nothing and passes without a warning.
        if (options_.seed && *options_.seed != h.seed)
            Log::Warningf("--seed is ignored: the replay runs with its recorded seed {}", h.seed);
        if (options_.city) Log::Warning("--city is ignored: the replay starts from its recorded store");
        options_.seed = h.seed;
        options_.frameTime = h.frameTime;
        options_.screenWidth = h.screenWidth;
        options_.screenHeight = h.screenHeight;
        options_.scene = h.scene;
        options_.city.reset();
        // A folder named on the command line wins over the recorded one. A recorded folder that is
        // not on this machine is passed over, which leaves the default.
        if (options_.assetsDir.empty() && !h.assets.empty() && std::filesystem::is_directory(h.assets))
            options_.assetsDir = h.assets;
        // h refers into file, so the move comes after its last use.
        replay_ = std::move(file);
    }

    // Settled once and kept: the engine, a recording's header and the bot all use this same value.
    seed_ = options_.seed ? *options_.seed : FreshSeed();
    engine_ = std::make_unique<Engine>(EngineOptions{seed_});
    Log::Infof("{}: random seed {}", CommandLine::VersionText(), seed_);

    std::string error;
    if (!OpenStore(error)) {
        err << "citybus: the progress store cannot be opened: " << error << "\n";
        return kStartFailure;
    }
    GameTypes::RegisterAll(TypeRegistry::Global());
    if (!InstallAssets(error)) {
        err << "citybus: " << error << "\n";
        return kStartFailure;
    }
    engine_->GetSystem<InputSystem>().SetScreenSize(options_.screenWidth, options_.screenHeight);

    // The wall clock of a recorded or replayed run stands still until a clock
    // request moves it, so that the run plays back the same.
    if (replay_)
        WallClock::Game().Set(*LocalDateTime::FromIso(replay_->header.clock));
    else if (!options_.recordFile.empty())
        WallClock::Game().Set(WallClock::SystemNow());

    // FirstScene asks the engine for its scenes, so the assets must be installed before this line.
    const std::string scene = options_.scene.empty() ? FirstScene(*engine_) : options_.scene;
    if (replay_) {
        ApplyReplayStore();
    } else if (options_.city) {
        // An explicit city replaces a stored one; the branch below fills in a city only where none
        // is stored.
        engine_->Store().SetInt(StoreKeys::CurrentLevel, *options_.city);
    } else if ((options_.autoplay || scene == AutoplayBot::kLevelScene) &&
               !engine_->Store().HasKey(StoreKeys::CurrentLevel)) {
        // A fresh store has no city yet; play starts in the first, as the city picker offers it.
        Log::Info("No city is stored; play starts in the first city");
        engine_->Store().SetInt(StoreKeys::CurrentLevel, 1);
    }
    // Straight into play on a fresh store, the menu's first-run settings hold: music and sound on.
    if (!replay_ && scene == AutoplayBot::kLevelScene && !engine_->Store().HasKey(StoreKeys::isMusicSet)) {
        // The condition asks whether isMusicSet exists, not what it holds. Writing 0 is therefore
        // enough to keep a later start on the same store from overwriting the player's sound
        // settings.
        SettingsStore& store = engine_->Store();
        store.SetInt(StoreKeys::IsMusicAuio, 1);
        store.SetInt(StoreKeys::IsSoundAuio, 1);
        store.SetInt(StoreKeys::isMusicSet, 0);
    }

    if (!engine_->HasScene(scene)) {
        const std::string known = SceneList(*engine_);
        err << "citybus: there is no scene named '" << scene << "' ("
            << (known.empty() ? "no scenes are registered: the assets folder " + assetsFolder_.string() +
                                    " has no scene manifest"
                              : "scenes: " + known)
            << ")\n";
        return kStartFailure;
    }

    // The header is taken after the store and clock have been prepared and before the first scene
    // loads, so it holds the state that scene starts from. Filling it after the load would let the
    // scene's own store changes into the starting values.
    if (!options_.recordFile.empty()) {
        ReplayHeader h;
        h.version = CommandLine::VersionText();
        h.seed = seed_;
        h.frameTime = options_.frameTime;
        h.screenWidth = options_.screenWidth;
        h.screenHeight = options_.screenHeight;
        h.scene = scene;
        h.clock = WallClock::Game().Now().ToIso();
        // Made absolute so that a replay started from another directory still finds the folder.
        h.assets = std::filesystem::absolute(assetsFolder_).lexically_normal().string();
        h.store = Protocol::StoreValues(engine_->Store());
        if (!recorder_.Open(options_.recordFile, h, error)) {
            err << "citybus: " << error << "\n";
            return kStartFailure;
        }
    }

    if (!engine_->LoadSceneNow(scene, &error)) {
        err << "citybus: the scene '" << scene << "' could not be loaded: " << error << "\n";
        return kStartFailure;
    }
    return std::nullopt;
}

// Needs engine_ and, for a replay, replay_ to be set already. A null store is a failure that ends
// the start; a store that opens but cannot save is accepted, with a notice to the player.
bool App::OpenStore(std::string& error) {
    // A replay plays on a store of its own unless --store names one.
    if (options_.memoryStore || (replay_ && options_.storeFile.empty())) {
        engine_->SetStore(SettingsStore::OpenMemory());
        return true;
    }
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(options_.storeFile, &error);
    if (!store) return false;
    Log::Infof("Progress store: {}", store->Location());
    // The log has said why; the player is told once, at start.
    const bool unsaved = !store->Persistent();
    // The move leaves `store` null, which is why Persistent() was asked beforehand.
    engine_->SetStore(std::move(store));
    if (unsaved) engine_->GetSystem<PlayerNotice>().Show(kProgressNotSavedNotice);
    return true;
}

bool App::InstallAssets(std::string& error) {
    assetsFolder_ =
        options_.assetsDir.empty() ? DefaultAssetsFolder() : std::filesystem::path(options_.assetsDir);
    // A missing manifest is an error only for a folder the user named. With the default folder the
    // start goes on without registering scenes, and the scene check in Start decides.
    if (!std::filesystem::exists(assetsFolder_ / kManifestFile)) {
        if (!options_.assetsDir.empty()) {
            error = "the assets folder '" + options_.assetsDir + "' has no " + kManifestFile;
            return false;
        }
        Log::Warningf("The assets folder {} has no {}: no scenes are registered", assetsFolder_.string(),
                      kManifestFile);
        return true;
    }
    AssetManifest manifest;
    // Install runs only after a successful load. Either step leaves its reason in `error`, which
    // is then wrapped with the folder's name.
    if (!manifest.LoadFolder(assetsFolder_, error) || !manifest.Install(*engine_, error)) {
        error = "the assets in '" + assetsFolder_.string() + "' cannot be used: " + error;
        return false;
    }
    Log::Infof("Assets: {} ({} scenes)", assetsFolder_.string(), manifest.SceneNames().size());
    return true;
}

// Lays the recorded values over the store: keys outside the recording keep what they have. An
// entry {"type": "int", "value": 3} becomes SetInt(key, 3); an unknown type, or a float whose
// value is not a number, is skipped.
void App::ApplyReplayStore() {
    SettingsStore& store = engine_->Store();
    for (const auto& [key, entry] : replay_->header.store.items()) {
        const JsonValue& value = entry["value"];
        const std::string type = entry["type"].get<std::string>();
        if (type == "int")
            store.SetInt(key, static_cast<int32_t>(value.get<int64_t>()));
        else if (type == "float" && value.is_number())
            store.SetFloat(key, static_cast<float>(value.get<double>()));
        else if (type == "string")
            store.SetString(key, value.get<std::string>());
    }
}

// ---- modes ----------------------------------------------------------------------

int App::RunAutomation(std::istream& in, std::ostream& out) {
    ProtocolOptions po;
    po.frameTime = options_.frameTime;
#if CITYBUS_HAS_FRONTEND
    // Pictures come from a hidden window opened on the first request; without
    // a display the request answers why there is none. A --headless run has no
    // renderer at all, even with a display, and answers so. The hook lives in
    // the protocol, which goes before the engine.
    if (!options_.headless) po.screenshot = WindowModule::MakeScreenshotHook(*engine_);
#endif
    Protocol protocol(*engine_, po);
    if (recorder_.IsOpen())
        protocol.SetObserver([this](int64_t frame, const JsonValue& request, const JsonValue& answer) {
            // Capturing `this` is sound because the protocol is a local of this function and goes
            // before recorder_. The observer is set ahead of the replay, so it is in place for
            // those requests too.
            recorder_.Record(frame, request, answer);
        });
    if (replay_) {
        // Differences go to the log alone, since `out` is reserved for answers; the exit status is
        // the session's.
        const ReplayOutcome outcome = ReplayPlayer::Play(*replay_, protocol, *engine_);
        if (outcome.Identical())
            Log::Infof("Replay of {}: {} requests, played back as recorded", options_.replayFile,
                       outcome.requests);
        else
            Log::Errorf("Replay of {}: {} of {} requests did not play back as recorded", options_.replayFile,
                        outcome.differences, outcome.requests);
    }
    AutomationSession session(protocol, in, out);
    return session.Run();
}

int App::RunReplayOnly(std::ostream& out) {
    ProtocolOptions po;
    po.frameTime = options_.frameTime;
    Protocol protocol(*engine_, po);
    const ReplayOutcome outcome = ReplayPlayer::Play(*replay_, protocol, *engine_);
    out << "Replay of " << options_.replayFile << ": " << outcome.requests << " requests to frame "
        << engine_->GetTime().FrameCount();
    if (outcome.Identical()) {
        out << ", played back as recorded.\n";
        return 0;
    }
    out << ", " << outcome.differences
        << " did not play back as recorded; the first: " << outcome.firstDifference << "\n";
    return kRunFailure;
}

int App::RunDemo(std::ostream& out) {
    if (!options_.headless) {
        if (DisplayAvailable() && FrontEndBuilt()) {
#if CITYBUS_HAS_FRONTEND
            FrontendOptions window;
            window.width = options_.screenWidth;
            window.height = options_.screenHeight;
            window.screenshotAt = options_.screenshotAt;
            window.screenshotFile = options_.screenshotFile;
            const int status = WindowModule::RunWindowed(*engine_, window);
            // Any other status means the window game ran, and it is final. This one falls through
            // to the headless demo below.
            if (status != WindowModule::kWindowUnavailable) return status;
            // Why no window could be opened is in the log.
            out << "No window could be opened: playing a headless demo.\n";
#endif
        } else if (DisplayAvailable()) {
            out << "A display is present, but this build has no window front end: playing a headless demo.\n";
        } else {
            out << "No display found: playing a headless demo.\n";
        }
    }
    // Reached only when no window game ran, whether by --headless or for want of a window. Failing
    // here keeps a caller from waiting for a picture file.
    if (options_.screenshotAt) {
        out << "There is no window, so the picture of --screenshot-at cannot be taken.\n";
        return kRunFailure;
    }
    // A level to play: the bot drives one and shows its statement.
    if (HasLevelToPlay()) {
        out << "The bot drives one level.\n";
        return RunAutoplay(1, out);
    }
    const DemoSummary summary = HeadlessDemo::Run(*engine_, options_.frameTime);
    out << summary.Line() << "\n";
    return 0;
}

bool App::HasLevelToPlay() const {
    // False without an active scene. A splash or menu scene counts only when the level scene is
    // registered too, since the bot would otherwise have nowhere to go.
    Scene* scene = engine_->ActiveScene();
    // The splash screen and the menu lead into the level scene.
    if (scene && AutoplayBot::LeadsIntoALevel(scene->Name()) && engine_->HasScene(AutoplayBot::kLevelScene))
        return true;
    bool found = false;
    if (scene)
        scene->ForEachObject([&](SceneObject& o) {
            // Once a controller is found, the flag spares the remaining objects the lookup.
            if (!found && TypeRegistry::Global().FindComponentOn(o, "GameController")) found = true;
        });
    return found;
}

int App::RunAutoplay(int levels, std::ostream& out) {
    ProtocolOptions po;
    po.frameTime = options_.frameTime;
    Protocol protocol(*engine_, po);
    // The bot reads the game many times a frame; a recording keeps what it
    // did (its inputs and steps) and, once a second, where the bus was, so a
    // replay that drifts shows it within a second.
    if (recorder_.IsOpen())
        protocol.SetObserver([this](int64_t frame, const JsonValue& request, const JsonValue& answer) {
            const std::string cmd = request.value("cmd", std::string());
            const bool read = cmd == "find" || cmd == "get" || cmd == "text" || cmd == "state" ||
                              cmd == "store_get" || cmd == "store_dump" || cmd == "log";
            // At frame 120 the first find for the Player is kept and lastBusCheck_ becomes 120, so
            // a second one in that frame is dropped, as is one at frame 121.
            const bool busCheck = cmd == "find" && request.value("tag", std::string()) == "Player" &&
                                  frame % 60 == 0 && frame != lastBusCheck_;
            if (busCheck) lastBusCheck_ = frame;
            // Requests outside the list of reads are kept, including one without a "cmd", which
            // reads as an empty string.
            if (!read || busCheck) recorder_.Record(frame, request, answer);
        });
    BotOptions bo;
    // Taken from the parameter, not the options, because RunDemo asks for one level without
    // --autoplay.
    bo.levels = levels;
    bo.seed = seed_;
    bo.touch = options_.touch;
    AutoplayBot bot(protocol, bo);
    const BotReport report = bot.Run(out);
    return report.AllCompleted() ? 0 : kRunFailure;
}
