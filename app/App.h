// App: the citybus program - start-up, then the mode the command line asks for.
//
// Start-up, in order: the engine log (standard error or --log), the random
// seed, the progress store, every class registered with the type registry,
// the assets folder and its scene manifest, the screen size, the wall clock,
// --city, the replay header, and the first scene. Then one of:
//   --automation   the automation protocol on standard input and output;
//   --replay FILE  (without --automation) the recorded requests, checked;
//   --autoplay N   the bot plays N levels (exit status 1 when one does not complete);
//   otherwise      the window game when a display and a front end are there,
//                  else a headless demo: the bot drives one level of a
//                  playable scene, or the scene simply runs for a few seconds.
// Exit status: 0 for a clean run, 1 when a run fails (a replay that does not
// play back the same, the bot), 2 when the game cannot start (a usage error,
// an unknown scene, a store or assets folder that cannot be used).
#pragma once

#include "app/AppOptions.h"
#include "app/ReplayFile.h"
#include "app/ReplayRecorder.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

class Engine;

class App {
  public:
    static constexpr int kRunFailure = 1;
    static constexpr int kStartFailure = 2;
    // Shown to the player at start when the progress store cannot be written.
    static constexpr const char* kProgressNotSavedNotice =
        "Progress cannot be saved on this device: the save file cannot be written. What you earn "
        "now is lost when the game closes.";

    // The whole program: the command line, then Run on the process's streams.
    static int Main(int argc, const char* const* argv);

    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Starts the game and runs the chosen mode. Automation reads `in` and
    // answers on `out`; the other modes write their one-line reports to
    // `out`; start-up failures go to `err`.
    int Run(std::istream& in, std::ostream& out, std::ostream& err);

    // Null before Run.
    Engine* GetEngine() const { return engine_.get(); }

    // assets/ of the source tree this program was built from.
    static std::filesystem::path DefaultAssetsFolder();
    // The game's first scene: "Splash" once the menu scenes exist, else "GamePlay".
    static std::string FirstScene(const Engine& engine);
    // DISPLAY or WAYLAND_DISPLAY is set.
    static bool DisplayAvailable();
    // This build has a window front end.
    static bool FrontEndBuilt();

  private:
    // nullopt when the game is ready; otherwise the exit status.
    std::optional<int> Start(std::ostream& err);
    bool OpenStore(std::string& error);
    bool InstallAssets(std::string& error);
    void ApplyReplayStore();
    int RunAutomation(std::istream& in, std::ostream& out);
    int RunReplayOnly(std::ostream& out);
    int RunDemo(std::ostream& out);
    int RunAutoplay(int levels, std::ostream& out);
    // The loaded scene is a level (it has a GameController), or the splash
    // screen or menu that lead into one.
    bool HasLevelToPlay() const;

    AppOptions options_;
    std::unique_ptr<Engine> engine_;
    std::optional<ReplayFile> replay_;
    ReplayRecorder recorder_;
    int64_t lastBusCheck_ = -1;  // the frame of the bus position last kept in a bot recording
    uint64_t seed_ = 0;
    std::filesystem::path assetsFolder_;
};
