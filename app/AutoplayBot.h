// AutoplayBot: plays levels of the GamePlay scene as a player would, through
// the automation protocol's own requests - nothing else reaches the game.
//
// Started on the splash screen or the main menu, it first goes the player's
// way into play: it waits out the splash, gives its name when asked, presses
// Play, selects the first bus in the store, picks the stored city and presses
// Next, and waits for the level to load.
//
// One level: the bus stands still in the departure stop's zone (the bot
// drives there first when the bus is elsewhere, as after Next); the route list
// opens and the bot clicks a row; the passengers board; the bot drives the
// bus with `drive` requests, steering toward the route's waypoints at a
// sensible speed, slowing for corners and coming to a stand inside the
// destination zone; the revenue statement comes up and is read off its
// labels; before the next level the bot lets the passengers off and presses
// Next. It drives - it never teleports. With `touch` set it drives through
// the on-screen controls of the stored layout alone (TouchDriver), never with
// `drive`, and answers the first level's choice of layouts with that layout.
//
//     Protocol protocol(engine);
//     AutoplayBot bot(protocol, {.levels = 2, .seed = 1});
//     BotReport report = bot.Run(std::cout);   // one line per level, then the summary
//
// A route is picked among the rows whose arrival city has a departure stop of
// its own, so that the next level can start where this one ends; which row is
// decided by the seed and the level number.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/SceneEvent.h"  // JsonValue

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class Protocol;
class TouchDriver;

struct BotOptions {
    int levels = 1;
    uint64_t seed = 0;
    // Called around every frame the bot asks for, with the frame's duration
    // in seconds of wall time (benchmarks collect them). Empty: not timed.
    std::function<void(double seconds)> onFrame;
    // Drive with pointer events on the stored layout's on-screen controls
    // (and sensor readings for Tilt) instead of `drive` (TouchDriver).
    bool touch = false;
};

// One level as the bot saw it.
struct BotLevel {
    int number = 0;       // 1-based
    std::string city;     // departure city
    std::string arrival;  // the route's arrival city
    int route = 0;        // the row clicked, 1-based
    int routes = 0;       // rows on the list
    bool completed = false;
    double timeLeft = 0.0;  // seconds of the countdown left at the statement
    std::string cash;       // the statement's four amounts as shown ("$ 650")
    std::string comfort;
    std::string timeBonus;
    std::string total;
    int64_t cashAfter = 0;          // "TotalCash" after the statement
    double comfortAtArrival = 0.0;  // the passengers' comfort (0 to 100) the statement paid for
    std::string failure;            // why the level did not complete
    std::string Line() const;
};

struct BotReport {
    std::vector<BotLevel> levels;
    int asked = 0;
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    int64_t frames = 0;
    bool AllCompleted() const;
    std::string Summary() const;
};

class AutoplayBot {
  public:
    AutoplayBot(Protocol& protocol, BotOptions options);
    ~AutoplayBot();

    static constexpr const char* kLevelScene = "GamePlay";
    // The splash screen and the main menu: the bot goes through them into the level scene.
    static bool LeadsIntoALevel(const std::string& scene);

    // Plays the levels, writing each level's line to `out` as it ends, then
    // the summary. Stops at the first level that does not complete.
    BotReport Run(std::ostream& out);

  private:
    struct BusState {
        std::string path;
        Vec3 position{0.0f};
        Vec3 forward{0.0f, 0.0f, 1.0f};
        Vec3 right{1.0f, 0.0f, 0.0f};
        float forwardSpeed = 0.0f;
    };
    // Where a drive ends.
    enum class DriveEnd { Arrived, Failed, OutOfTime };

    // From the splash screen or the main menu into a level, as a player goes:
    // Play, the first bus, the stored city, Next. Nothing to do in a level.
    void ThroughTheMenus();
    void PlayLevel(BotLevel& level);
    void StandAtDepartureStop();
    void ChooseRoute(BotLevel& level);
    void WaitForBoarding();
    DriveEnd DriveAlong(const std::vector<Vec3>& points, double seconds, const std::string& panel);
    void ReadStatement(BotLevel& level);
    void PressNext();

    // One request; an error answer ends the level with its message.
    JsonValue Ask(const JsonValue& request);
    // A find by path; the answer stays until the next one.
    const JsonValue& FindPath(const std::string& path);
    void Frames(int64_t count);
    bool Shown(const std::string& path);
    void Click(const std::string& path);
    std::string SceneName();
    std::string Text(const std::string& path);
    JsonValue Get(const std::string& path, const char* component, const char* field);
    Vec3 PositionOf(const std::string& path);
    BusState Bus();
    // The bus at `path` as its rigid body holds it: three field reads, much
    // less than describing the whole object (its children and components).
    BusState BusAt(const std::string& path);
    // How near the bus comes to waypoint `k` before heading for the next one.
    static float Reach(const std::vector<Vec3>& points, size_t k);
    // A traffic car ahead crossing the bus's way that is not waiting for the bus.
    bool CrossingCarAhead(const BusState& bus);
    void Drive(float throttle, float brake, float steer, bool handbrake = false);
    void Stand();
    // Frames until `done` holds (true) or `seconds` have passed (false). Waits
    // count unscaled time: the route list all but stops the game's clock.
    bool Until(const std::function<bool()>& done, double seconds, int every = 1);
    double GameTime();  // scaled: what the countdown runs on
    double Clock();     // unscaled

    Protocol* protocol_;
    BotOptions options_;
    std::unique_ptr<TouchDriver> touch_;  // --touch: the fingers on the on-screen controls
    std::vector<std::string> departureCities_;
    std::string controllerPath_;
    // The scene's traffic, while a route is driven, each car with the frame
    // (a count of frames_) from which it is looked at again.
    struct Car {
        std::string path;
        int64_t due = 0;
    };
    std::vector<Car> cars_;
    int64_t frames_ = 0;
    int direction_ = 1;  // the bus's forward/reverse selector: 1 or -1
    std::string where_;  // what the bot was doing, for a failure's message
    // Requests asked over and over, built once, and their varying members.
    JsonValue findPath_, get_, step_, drive_;
    int64_t* stepFramesArg_ = nullptr;
    std::string *findPathArg_ = nullptr, *getPathArg_ = nullptr, *getComponentArg_ = nullptr,
                *getFieldArg_ = nullptr;
    double *throttleArg_ = nullptr, *brakeArg_ = nullptr, *steerArg_ = nullptr;
    bool* handbrakeArg_ = nullptr;
    JsonValue found_;  // the last find by path's answer
};
