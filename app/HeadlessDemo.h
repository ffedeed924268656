// HeadlessDemo: what the game does without a window when no bot or automation
// was asked for and the first scene is not a level the bot can drive (a level
// is driven by the autoplay bot instead): it plays the loaded scene for a few
// seconds of game time and reports in one line what ran.
#pragma once

#include <cstdint>
#include <string>

class Engine;

struct DemoSummary {
    std::string scene;
    int64_t frames = 0;
    double seconds = 0.0;      // unscaled: the frames' own time
    double gameSeconds = 0.0;  // scaled: less while the game is paused
    size_t objects = 0;
    size_t components = 0;
    size_t errors = 0;  // error lines the engine logged during the demo
    std::string Line() const;
};

class HeadlessDemo {
  public:
    static constexpr double kSeconds = 5.0;

    // Runs frames of `frameTime` until `seconds` of unscaled time have passed
    // (or the game quits).
    static DemoSummary Run(Engine& engine, float frameTime, double seconds = kSeconds);
};
