#include "app/AutoplayBot.h"

#include "app/Protocol.h"
#include "app/ScenePaths.h"
#include "app/TouchDriver.h"
#include "engine/core/Log.h"
#include "gameplay/StoreKeys.h"

#include <fmt/format.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>

namespace {

// The GamePlay scene's screens, as a player sees them.
constexpr const char* kRouteList = ScenePaths::RouteList;
constexpr const char* kComplete = ScenePaths::LevelComplete;
constexpr const char* kFailed = ScenePaths::LevelFailed;
constexpr int kMaxRows = 4;

// The way into play: the splash screen, then the menu's panels.
constexpr const char* kSplashScene = "Splash";
constexpr const char* kMenuScene = "MainMenu";
constexpr const char* kPlayButton = ScenePaths::PlayButton;
constexpr const char* kNamePanel = ScenePaths::NamePanel;
constexpr const char* kStorePanel = ScenePaths::StorePanel;
constexpr const char* kCityPanel = ScenePaths::CityPanel;
constexpr int kMenuCities = 4;
constexpr const char* kPlayerName = "Autopilot";
// Seconds of unscaled time for each step of the way.
constexpr double kSplashWait = 15.0;
constexpr double kMenuStepWait = 6.0;
constexpr double kLevelLoadWait = 15.0;

// How the bot drives: metres and metres per second.
constexpr float kCruise = 13.0f;  // on a straight
constexpr float kCorner = 5.0f;   // into a turn, or while pointing well off the line
// Driving for the passengers' comfort: speed comes down early and gently
// before a turn and the stop (a deceleration well under what they feel as
// hard braking), the pedals are never floored, and the bot slows first and
// turns after.
constexpr float kEasing = 1.0f;       // m/s² the planned slowing-down asks for
constexpr float kGentleBrake = 0.3f;  // the most brake pedal in ordinary driving
constexpr float kGentleThrottle = 0.8f;
constexpr float kEmergency = 4.0f;       // m/s too fast for the plan: the full pedal is allowed
constexpr float kWaypointReach = 9.0f;   // a waypoint counts as passed this close
constexpr float kTurnReach = 13.0f;      // a waypoint where the route turns: the bus swings round on its side
constexpr float kBusHalf = 6.5f;         // half a bus's length, near enough for every bus of the fleet
constexpr float kStopAt = 3.0f;          // the stand-still point's distance from the last waypoint
constexpr float kFullLock = 0.45f;       // radians off the line that ask for full steering
constexpr float kLineLookAhead = 25.0f;  // metres along the line to the next waypoint that the bus steers for
constexpr int64_t kStuckFrames = 90;     // frames at a stand with the throttle down: stuck
constexpr int64_t kBackingFrames = 240;  // the longest turn in reverse
// How often the driver looks, in frames: at the bus and the road (each look
// decides the pedals and the wheel, held until the next), at the cars that
// may cross its way, for the screen that ends the drive, and for the failed one.
constexpr int64_t kDecisionFrames = 2;
constexpr int64_t kCrossingLook = 4;
constexpr int64_t kPanelLook = 10;
constexpr int64_t kFailedLook = 30;
constexpr float kBackingPedal = 0.6f;  // how hard the bus backs up

// A player reads the route list for a moment before choosing.
constexpr int kReadingFrames = 10;
// Seconds of game time the bot gives each wait.
constexpr double kRouteListWait = 3.0;
constexpr double kToStopTime = 120.0;
constexpr double kDriverWait = 30.0;
constexpr double kBoardingStart = 3.0;
constexpr double kBoardingTime = 40.0;
constexpr double kOvertime = 30.0;  // after the countdown, for the failed screen to come up
constexpr double kAlighting = 12.0;

struct BotFailure {
    std::string message;
};

Vec3 Flat(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

Vec3 ToVec3(const JsonValue& v) {
    if (!v.is_array() || v.size() != 3) return Vec3{0.0f};
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

std::string Where(Vec3 p) {
    return fmt::format("({:.0f}, {:.0f})", p.x, p.z);
}

}  // namespace

// ---- reports ---------------------------------------------------------------------

std::string BotLevel::Line() const {
    std::string line = fmt::format("Level {}: {} -> {} (route {} of {})", number, city.empty() ? "?" : city,
                                   arrival.empty() ? "?" : arrival, route, routes);
    if (!completed) return line + ": not completed: " + failure;
    return line +
           fmt::format(
               ": arrived with {:.1f} s left; statement: cash {}, comfort {}, time bonus {}, total {}; "
               "cash after {}; passengers' comfort {:.0f}",
               timeLeft, cash, comfort, timeBonus, total, cashAfter, comfortAtArrival);
}

bool BotReport::AllCompleted() const {
    return static_cast<int>(levels.size()) == asked &&
           std::all_of(levels.begin(), levels.end(), [](const BotLevel& l) { return l.completed; });
}

std::string BotReport::Summary() const {
    const auto done =
        std::count_if(levels.begin(), levels.end(), [](const BotLevel& l) { return l.completed; });
    std::string s = fmt::format("Autoplay: {} of {} level{} completed; {:.1f} s of game time in {} frames",
                                done, asked, asked == 1 ? "" : "s", gameSeconds, frames);
    if (wallSeconds > 0.0)
        s += fmt::format(", {:.2f} s of wall time ({:.0f} game seconds a second)", wallSeconds,
                         gameSeconds / wallSeconds);
    s += ".";
    if (!AllCompleted() && !levels.empty() && !levels.back().completed)
        s += " Stopped at level " + std::to_string(levels.back().number) + ": " + levels.back().failure;
    return s;
}

// ---- the run ---------------------------------------------------------------------

bool AutoplayBot::LeadsIntoALevel(const std::string& scene) {
    return scene == kSplashScene || scene == kMenuScene;
}

AutoplayBot::AutoplayBot(Protocol& protocol, BotOptions options)
    : protocol_(&protocol), options_(std::move(options)) {
    // The requests asked over and over are built once; each ask fills in what varies.
    findPath_ = {{"cmd", "find"}, {"path", ""}};
    findPathArg_ = &findPath_["path"].get_ref<std::string&>();
    get_ = {{"cmd", "get"}, {"path", ""}, {"component", ""}, {"field", ""}};
    getPathArg_ = &get_["path"].get_ref<std::string&>();
    getComponentArg_ = &get_["component"].get_ref<std::string&>();
    getFieldArg_ = &get_["field"].get_ref<std::string&>();
    step_ = {{"cmd", "step"}, {"frames", 1}};
    stepFramesArg_ = &step_["frames"].get_ref<int64_t&>();
    drive_ = {{"cmd", "drive"}, {"throttle", 0.0}, {"brake", 0.0}, {"steer", 0.0}, {"handbrake", false}};
    throttleArg_ = &drive_["throttle"].get_ref<double&>();
    brakeArg_ = &drive_["brake"].get_ref<double&>();
    steerArg_ = &drive_["steer"].get_ref<double&>();
    handbrakeArg_ = &drive_["handbrake"].get_ref<bool&>();
    if (options_.touch)
        touch_ = std::make_unique<TouchDriver>([this](JsonValue request) { return Ask(std::move(request)); });
}

AutoplayBot::~AutoplayBot() = default;

BotReport AutoplayBot::Run(std::ostream& out) {
    BotReport report;
    report.asked = options_.levels;
    const auto wallStart = std::chrono::steady_clock::now();
    const double gameStart = GameTime();
    const int64_t framesStart = frames_;
    // Tilt: the device is held level from the start, so that the game finds a sensor.
    if (touch_ && touch_->StoredLayout() == 2) touch_->HoldLevel();
    for (int i = 1; i <= options_.levels; ++i) {
        BotLevel level;
        level.number = i;
        try {
            if (i == 1) {
                ThroughTheMenus();
                const JsonValue found = Ask({{"cmd", "find"}, {"component", "GameController"}});
                if (!found["found"].get<bool>())
                    throw BotFailure{"the scene has no GameController: it is not a level to play"};
                controllerPath_ = found["path"].get<std::string>();
                for (const JsonValue& city : Get(controllerPath_, "GameController", "cities"))
                    departureCities_.push_back(city.value("startingCityName", std::string()));
            } else {
                PressNext();
            }
            PlayLevel(level);
        } catch (const BotFailure& f) {
            level.completed = false;
            level.failure = where_.empty() ? f.message : f.message + " (" + where_ + ")";
        }
        try {
            Stand();
        } catch (const BotFailure&) {
            // No bus to stop (the failure may be just that); the report says why.
        }
        if (touch_) touch_->Release();
        out << level.Line() << "\n" << std::flush;
        report.levels.push_back(std::move(level));
        if (!report.levels.back().completed) break;
    }
    report.gameSeconds = GameTime() - gameStart;
    report.frames = frames_ - framesStart;
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << report.Summary() << "\n" << std::flush;
    return report;
}

std::string AutoplayBot::SceneName() {
    static const JsonValue request = {{"cmd", "state"}};
    return Ask(request).value("scene", std::string());
}

void AutoplayBot::Click(const std::string& path) {
    Ask({{"cmd", "click"}, {"path", path}});
}

void AutoplayBot::ThroughTheMenus() {
    if (SceneName() == kSplashScene) {
        where_ = "watching the splash screen";
        if (!Until([&] { return SceneName() != kSplashScene; }, kSplashWait, 10))
            throw BotFailure{"the splash screen did not lead on"};
    }
    if (SceneName() != kMenuScene) return;  // a level, or a scene of its own

    where_ = "opening the main menu";
    if (!Until([&] { return Shown(kPlayButton) || Shown(kNamePanel); }, kMenuStepWait, 5))
        throw BotFailure{"the main menu shows no Play button"};
    Frames(kReadingFrames);
    if (Shown(kNamePanel)) {
        // The first opening asks the player's name once.
        where_ = "giving the player's name";
        const std::string field = ScenePaths::NameField;
        Click(field);
        Ask({{"cmd", "set"},
             {"path", field},
             {"component", "InputField"},
             {"field", "text"},
             {"value", kPlayerName}});
        Click(ScenePaths::NameOkButton);
        if (!Until([&] { return !Shown(kNamePanel); }, kMenuStepWait, 5))
            throw BotFailure{"the name panel stayed up"};
    }

    where_ = "pressing Play";
    Click(kPlayButton);
    if (!Until([&] { return Shown(kStorePanel); }, kMenuStepWait, 5))
        throw BotFailure{"Play did not open the bus store"};
    Frames(kReadingFrames);

    // The store opens on the first bus, which the player always owns: its
    // main button selects it.
    where_ = "choosing a bus";
    Click(ScenePaths::BuyButton);
    if (!Until([&] { return Shown(kCityPanel); }, kMenuStepWait, 5))
        throw BotFailure{"selecting the bus did not open the city picker"};
    Frames(kReadingFrames);

    // The stored city (as the picker shows it) unless it is none of the picker's.
    where_ = "choosing a city";
    const JsonValue stored = Ask({{"cmd", "store_get"}, {"key", StoreKeys::CurrentLevel}})["value"];
    int city = stored.is_number_integer() ? static_cast<int>(stored.get<int64_t>()) : 1;
    if (city < 1 || city > kMenuCities) city = 1;
    Click(std::string(kCityPanel) + "/City" + std::to_string(city));
    Click(ScenePaths::CityNextButton);

    where_ = "loading the level";
    if (!Until([&] { return SceneName() == kLevelScene; }, kLevelLoadWait, 10))
        throw BotFailure{"Next on the city picker did not load the level"};
    Frames(1);
    where_.clear();
}

void AutoplayBot::PlayLevel(BotLevel& level) {
    StandAtDepartureStop();
    ChooseRoute(level);
    WaitForBoarding();

    // The chosen route's waypoints, as the city's route table lists them (the
    // controller's own table of eight may still hold a longer earlier route's).
    where_ = "reading the route's waypoints";
    const JsonValue city = Ask({{"cmd", "store_get"}, {"key", StoreKeys::CurrentLevel}})["value"];
    const JsonValue cities = Get(controllerPath_, "GameController", "cities");
    const int64_t cityIndex = city.is_number_integer() ? city.get<int64_t>() - 1 : -1;
    if (cityIndex < 0 || cityIndex >= static_cast<int64_t>(cities.size()))
        throw BotFailure{"the stored city is not one of the scene's cities"};
    const JsonValue& paths = cities[static_cast<size_t>(cityIndex)]["cityPath"];
    if (!paths.is_array() || level.route < 1 || level.route > static_cast<int>(paths.size()))
        throw BotFailure{"the chosen row is not one of the city's routes"};
    std::vector<Vec3> points;
    for (const JsonValue& p : paths[static_cast<size_t>(level.route - 1)]["distanceWaypoints"])
        if (p.is_string()) points.push_back(PositionOf(p.get<std::string>()));
    if (points.empty()) throw BotFailure{"the chosen route has no waypoints"};
    const double countdown = Get(controllerPath_, "Timer", "RemainingTime").get<double>();

    where_ = "driving the route";
    switch (DriveAlong(points, countdown + kOvertime, kComplete)) {
        case DriveEnd::Arrived:
            break;
        case DriveEnd::Failed:
            throw BotFailure{"the level failed: " + Text(std::string(kFailed) + "/FailedCurrentCity") +
                             " to " + Text(std::string(kFailed) + "/FailedEndCity") +
                             ", the countdown ran out at " + Where(Bus().position)};
        case DriveEnd::OutOfTime:
            throw BotFailure{"no result screen came up; the bus stood at " + Where(Bus().position)};
    }
    Stand();
    ReadStatement(level);
    if (touch_) touch_->Release();
    level.completed = true;
    where_.clear();
}

void AutoplayBot::StandAtDepartureStop() {
    where_ = "waiting at the departure stop";
    if (Until([&] { return Shown(kRouteList); }, kRouteListWait, 5)) return;
    // The bus is not in the zone (after Next it stands where the last route
    // ended): drive to the city's stop and stand there.
    const JsonValue stop = Ask({{"cmd", "find"}, {"tag", "Start"}});
    if (!stop["found"].get<bool>()) throw BotFailure{"no departure stop is shown"};
    // At the start of a city the driver walks to the bus first; it can be
    // driven once he is in his seat.
    where_ = "waiting for the driver to take his seat";
    const std::string bus = Bus().path;
    if (!Until([&] { return !Get(bus, "PlayerController", "iSCutScene").get<bool>(); }, kDriverWait, 5))
        throw BotFailure{"the bus could not be driven: the driver did not take his seat"};
    where_ = "driving to the departure stop " + stop["path"].get<std::string>();
    if (DriveAlong({ToVec3(stop["position"])}, kToStopTime, kRouteList) != DriveEnd::Arrived)
        throw BotFailure{"the route list did not open at the departure stop; the bus stood at " +
                         Where(Bus().position)};
    Stand();
}

void AutoplayBot::ChooseRoute(BotLevel& level) {
    where_ = "choosing a route";
    Frames(kReadingFrames);
    std::vector<int> rows, onward;
    std::vector<std::string> arrivals;
    for (int k = 0; k < kMaxRows; ++k) {
        const std::string row = std::string(kRouteList) + "/Route" + std::to_string(k);
        const JsonValue found = Ask({{"cmd", "find"}, {"path", row}});
        if (!found["found"].get<bool>() || !found["activeInHierarchy"].get<bool>()) continue;
        const std::string arrival = Text(row + "/NextStation");
        if (level.city.empty()) level.city = Text(row + "/CurrentStation");
        rows.push_back(k);
        arrivals.push_back(arrival);
        if (std::find(departureCities_.begin(), departureCities_.end(), arrival) != departureCities_.end())
            onward.push_back(static_cast<int>(rows.size()) - 1);
    }
    if (rows.empty()) throw BotFailure{"the route list has no rows"};
    const uint64_t turn = options_.seed + static_cast<uint64_t>(level.number - 1);
    const size_t pick = onward.empty() ? static_cast<size_t>(turn % rows.size())
                                       : static_cast<size_t>(onward[turn % onward.size()]);
    level.route = rows[pick] + 1;
    level.routes = static_cast<int>(rows.size());
    level.arrival = arrivals[pick];
    Click(std::string(kRouteList) + "/Route" + std::to_string(rows[pick]) + "/SelectButton");
}

void AutoplayBot::WaitForBoarding() {
    where_ = "waiting for the passengers to board";
    // Driving is handed back after boarding: the tilt calibrates to the device held level.
    if (touch_) touch_->Release();
    const std::string bus = Bus().path;
    auto cutScene = [&] { return Get(bus, "PlayerController", "iSCutScene").get<bool>(); };
    if (!Until(cutScene, kBoardingStart))
        throw BotFailure{"boarding did not begin after the route was chosen"};
    if (!Until([&] { return !cutScene(); }, kBoardingTime, 5))
        throw BotFailure{"driving did not come back after boarding"};
    if (touch_) {
        Frames(1);
        touch_->AnswerLayoutChoice([&](const std::string& path) { return Shown(path); });
    }
}

AutoplayBot::DriveEnd AutoplayBot::DriveAlong(const std::vector<Vec3>& points, double seconds,
                                              const std::string& panel) {
    size_t next = 0;
    const double end = Clock() + seconds;
    // Backing up: a target behind the bus, or a bus that stands still against
    // something with the throttle down, is met with a turn in reverse, the
    // wheel turned away from the target (a three-point turn on a narrow road).
    int64_t backingFrames = 0;  // > 0 while backing up: frames left
    int64_t stuckFrames = 0;
    int64_t forwardFrames = kStuckFrames + 1;  // since the last backing up: a pull forward comes first
    float backSteer = 0.0f;
    bool givingWay = false;
    // What the bot looks at, and how often (frames since the drive began).
    const int64_t start = frames_;
    int64_t lastLook = 0, panelLook = 0, failedLook = 0, crossingLook = 0, logLine = 0;
    cars_.clear();
    const JsonValue traffic = Ask({{"cmd", "find_all"}, {"tag", "Traffic"}});
    for (const JsonValue& car : traffic["paths"]) cars_.push_back({car.get<std::string>(), 0});
    const std::string busPath = Bus().path;
    direction_ = Get(busPath, "VehicleController", "drivingDirection").get<int>();
    if (touch_) touch_->Begin();
    for (;;) {
        const int64_t frame = frames_ - start;
        const int64_t held = frame - lastLook;  // frames the last decision was held for
        lastLook = frame;
        // The screen that ends the drive; the failed screen (the countdown
        // ran out) and the clock less often.
        if (frame >= panelLook) {
            panelLook = frame + kPanelLook;
            if (Shown(panel)) return DriveEnd::Arrived;
        }
        if (frame >= failedLook) {
            failedLook = frame + kFailedLook;
            if (Shown(kFailed)) return DriveEnd::Failed;
            if (Clock() > end) return DriveEnd::OutOfTime;
        }
        const BusState bus = BusAt(busPath);
        const bool last = next + 1 == points.size();
        float d = Math::Length(Flat(points[next] - bus.position));
        if (!last && d < Reach(points, next)) {
            ++next;
            d = Math::Length(Flat(points[next] - bus.position));
        }
        const bool lastNow = next + 1 == points.size();
        // Steer for a point on the line from the last waypoint to the next, some way ahead of the bus, so
        // that it comes back onto the line after a wide turn (not only heads for the next waypoint, beside
        // the oncoming lane).
        Vec3 aim = points[next];
        if (next > 0) {
            const Vec3 a = Flat(points[next - 1]), b = Flat(points[next]);
            const float len = Math::Length(b - a);
            if (len > 1.0f) {
                const Vec3 dir = (b - a) / len;
                const float along = std::clamp(glm::dot(Flat(bus.position) - a, dir), 0.0f, len);
                aim = a + dir * std::min(len, along + kLineLookAhead);
                aim.y = points[next].y;
            }
        }
        const Vec3 to = Flat(aim - bus.position);
        const float angle = std::atan2(glm::dot(to, bus.right), glm::dot(to, bus.forward));
        const float steer = std::clamp(angle / kFullLock, -1.0f, 1.0f);
        // Slow for corners and for the stop, gently and in good time (the
        // speed from which an easy deceleration reaches the corner's speed
        // at the turn); stand still inside the zone.
        float target = kCruise;
        if (!lastNow) {
            const Vec3 after = Flat(points[next + 1] - points[next]);
            const float turn =
                std::acos(std::clamp(glm::dot(Math::Normalize(after), Math::Normalize(to)), -1.0f, 1.0f));
            if (turn > 0.5f)
                target = std::min(target, std::sqrt(kCorner * kCorner +
                                                    2.0f * kEasing * std::max(0.0f, d - kWaypointReach)));
        }
        if (std::fabs(angle) > 0.6f) target = std::min(target, kCorner);
        // Into the stop: slower the nearer, but never so slow that the bus stalls short of it.
        if (lastNow)
            target = std::min(
                target, std::max(1.5f, std::min((d - kStopAt) * 0.35f,
                                                std::sqrt(2.0f * kEasing * std::max(0.0f, d - kStopAt)))));
        // Give way to a car crossing ahead (looked at every few frames; a car waiting for the bus does not
        // count, the bus goes first).
        if (frame >= crossingLook) {
            crossingLook = frame + kCrossingLook;
            givingWay = CrossingCarAhead(bus);
        }
        if (givingWay) target = 0.0f;
        const float speed = bus.forwardSpeed;
        if (frame >= logLine) {
            logLine = frame + 60;
            Log::Infof("Autoplay: at {} heading {:.0f} deg, {:.1f} m/s, waypoint {} of {} {:.0f} m ahead",
                       Where(bus.position), glm::degrees(std::atan2(bus.forward.x, bus.forward.z)), speed,
                       next + 1, points.size(), d);
        }
        const bool arriving = lastNow && d < kStopAt + 1.0f;
        // The forward/reverse selector moves only at a crawl: brake, then press R.
        const int direction = backingFrames > 0 ? -1 : 1;
        if (direction != direction_ && !arriving) {
            Drive(0.0f, std::fabs(speed) > kEmergency ? 1.0f : kGentleBrake, 0.0f);
            if (std::fabs(speed) < 1.0f) {
                if (touch_) {
                    touch_->ToggleDirection();  // the gear control, pressed (one frame)
                } else {
                    Ask({{"cmd", "key"}, {"key", "r"}, {"phase", "press"}});
                    Frames(1);
                }
                direction_ = Get(bus.path, "VehicleController", "drivingDirection").get<int>();
            } else {
                Frames(1);
            }
            continue;
        }
        if (backingFrames > 0) {
            backingFrames = std::max<int64_t>(0, backingFrames - held);
            // Done once the nose points near the target, or when the bus backs into something.
            if (std::fabs(angle) < 0.7f) backingFrames = 0;
            stuckFrames = std::fabs(speed) < 0.3f ? stuckFrames + held : 0;
            if (stuckFrames > kStuckFrames && backingFrames < kBackingFrames - kStuckFrames)
                backingFrames = 0;
            if (backingFrames == 0) stuckFrames = forwardFrames = 0;
        } else if (!arriving) {
            forwardFrames += held;
            const bool behind = std::fabs(angle) > 1.9f && d > kWaypointReach && forwardFrames > kStuckFrames;
            stuckFrames = std::fabs(speed) < 0.3f && !givingWay ? stuckFrames + held : 0;
            if (behind || stuckFrames > kStuckFrames) {
                Log::Infof("Autoplay: backing up at {} ({})", Where(bus.position),
                           behind ? "the waypoint is behind" : "the bus is stuck");
                backingFrames = kBackingFrames;
                backSteer = angle > 0.0f ? -1.0f : 1.0f;
                stuckFrames = 0;
            }
        }
        if (backingFrames > 0) {
            Drive(kBackingPedal, 0.0f, backSteer);
        } else if (arriving) {
            Stand();
        } else {
            const float throttle = std::clamp((target - speed) * 0.5f, 0.0f, kGentleThrottle);
            const float brake =
                std::clamp((speed - target) * 0.4f, 0.0f, speed - target > kEmergency ? 1.0f : kGentleBrake);
            Drive(throttle, brake, steer);
        }
        Frames(kDecisionFrames);
    }
}

void AutoplayBot::ReadStatement(BotLevel& level) {
    where_ = "reading the revenue statement";
    const std::string panel = kComplete;
    level.timeLeft = Get(controllerPath_, "Timer", "RemainingTime").get<double>();
    level.cash = Text(panel + "/Cash");
    level.comfort = Text(panel + "/PessengerComfort");
    level.timeBonus = Text(panel + "/TimeBouns");
    level.total = Text(panel + "/TotalRevenue");
    const std::string arrived = Text(panel + "/EndCity");
    if (!arrived.empty()) level.arrival = arrived;
    const JsonValue cash = Ask({{"cmd", "store_get"}, {"key", StoreKeys::TotalCash}});
    level.cashAfter = cash["value"].is_number() ? cash["value"].get<int64_t>() : 0;
    const JsonValue comfort = Get(Bus().path, "PlayerController", "pessengerComfort");
    level.comfortAtArrival = comfort.is_number() ? comfort.get<double>() : 0.0;
}

void AutoplayBot::PressNext() {
    // The passengers get off behind the statement; Next waits for them.
    where_ = "letting the passengers off";
    Ask({{"cmd", "run"}, {"seconds", kAlighting}});
    where_ = "pressing Next";
    Click(ScenePaths::LevelCompleteNext);
    Frames(1);
}

// ---- requests --------------------------------------------------------------------

JsonValue AutoplayBot::Ask(const JsonValue& request) {
    JsonValue answer = protocol_->Handle(request);
    if (!answer.value("ok", false))
        throw BotFailure{"the game refused " + request.value("cmd", std::string("a request")) + ": " +
                         answer.value("error", std::string("no reason given"))};
    return answer;
}

void AutoplayBot::Frames(int64_t count) {
    static const JsonValue one = {{"cmd", "step"}, {"frames", 1}};
    if (count <= 0) return;
    if (protocol_->QuitRequested()) throw BotFailure{"the game quit"};
    if (!options_.onFrame) {
        // Untimed: the frames in one request.
        *stepFramesArg_ = count;
        Ask(count == 1 ? one : step_);
        frames_ += count;
        return;
    }
    for (int64_t i = 0; i < count; ++i) {
        if (i > 0 && protocol_->QuitRequested()) throw BotFailure{"the game quit"};
        const auto start = std::chrono::steady_clock::now();
        Ask(one);
        options_.onFrame(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++frames_;
    }
}

const JsonValue& AutoplayBot::FindPath(const std::string& path) {
    findPathArg_->assign(path);
    found_ = Ask(findPath_);
    return found_;
}

bool AutoplayBot::Shown(const std::string& path) {
    const JsonValue& found = FindPath(path);
    return found["found"].get<bool>() && found["activeInHierarchy"].get<bool>();
}

std::string AutoplayBot::Text(const std::string& path) {
    return Ask({{"cmd", "text"}, {"path", path}})["text"].get<std::string>();
}

JsonValue AutoplayBot::Get(const std::string& path, const char* component, const char* field) {
    getPathArg_->assign(path);
    getComponentArg_->assign(component);
    getFieldArg_->assign(field);
    JsonValue answer = Ask(get_);
    return std::move(answer["value"]);
}

Vec3 AutoplayBot::PositionOf(const std::string& path) {
    const JsonValue& found = FindPath(path);
    if (!found["found"].get<bool>()) throw BotFailure{"there is no object " + path};
    return ToVec3(found["position"]);
}

float AutoplayBot::Reach(const std::vector<Vec3>& points, size_t k) {
    if (k == 0 || k + 1 >= points.size()) return kWaypointReach;
    const Vec3 in = Math::Normalize(Flat(points[k] - points[k - 1]));
    const Vec3 out = Math::Normalize(Flat(points[k + 1] - points[k]));
    return glm::dot(in, out) < 0.5f ? kTurnReach : kWaypointReach;
}

bool AutoplayBot::CrossingCarAhead(const BusState& bus) {
    // A car is looked at again only when it could have come near enough to
    // matter: one further than kWatched from the bus (round the stretch of
    // road looked at below) waits as long as the two closing at kClosing
    // would take to cover the distance in between, at most kLongestWait.
    // The cars keep to their loops, so none comes nearer any sooner.
    constexpr float kWatched = 45.0f;
    constexpr float kClosing = 30.0f;     // m/s: a car's speed and the bus's, with room to spare
    constexpr double kLongestWait = 5.0;  // seconds
    constexpr double kHiddenWait = 0.5;   // a car not shown is looked for again this soon
    const double frameTime = protocol_->FrameTime();
    const auto framesIn = [&](double seconds) { return static_cast<int64_t>(seconds / frameTime); };
    bool crossing = false;
    for (Car& car : cars_) {
        if (car.due > frames_) continue;
        const JsonValue& found = FindPath(car.path);
        if (!found["found"].get<bool>() || !found["activeInHierarchy"].get<bool>()) {
            car.due = frames_ + framesIn(kHiddenWait);
            continue;
        }
        const Vec3 to = Flat(ToVec3(found["position"]) - bus.position);
        const double clear = std::max(0.0f, glm::length(to) - kWatched) / kClosing;
        car.due = frames_ + framesIn(std::min(kLongestWait, clear));
        const float yaw = glm::radians(ToVec3(found["euler"]).y);
        const Vec3 heading{std::sin(yaw), 0.0f, std::cos(yaw)};
        const float across = glm::dot(heading, bus.right);
        if (std::fabs(across) < 0.5f) continue;  // along the bus's street, in its own lane
        const float ahead = glm::dot(to, bus.forward), side = glm::dot(to, bus.right);
        // Its lane ahead, near enough to stop short of it (once the bus is in the lane, the car waits).
        if (ahead < kBusHalf + 1.5f || ahead > kBusHalf + 26.0f) continue;
        const bool inTheWay = std::fabs(side) < 4.5f;
        const bool coming = side * across < 0.0f && std::fabs(side) < 28.0f;
        if (!inTheWay && !coming) continue;
        if (Get(car.path, "Rigidbody", "isKinematic").get<bool>()) continue;  // stopped for the bus
        // The cars not looked at yet are due still: the next look starts with them.
        crossing = true;
        break;
    }
    return crossing;
}

AutoplayBot::BusState AutoplayBot::BusAt(const std::string& path) {
    BusState s;
    s.path = path;
    s.position = ToVec3(Get(path, "Rigidbody", "position"));
    const JsonValue q = Get(path, "Rigidbody", "rotation");  // [x, y, z, w]
    const Quat rotation{q[3].get<float>(), q[0].get<float>(), q[1].get<float>(), q[2].get<float>()};
    // The heading about the vertical, as the object's Euler angles give it.
    const Vec3 nose = rotation * Vec3{0.0f, 0.0f, 1.0f};
    const float yaw = std::atan2(nose.x, nose.z);
    s.forward = {std::sin(yaw), 0.0f, std::cos(yaw)};
    s.right = {std::cos(yaw), 0.0f, -std::sin(yaw)};
    s.forwardSpeed = glm::dot(ToVec3(Get(path, "Rigidbody", "velocity")), s.forward);
    return s;
}

AutoplayBot::BusState AutoplayBot::Bus() {
    static const JsonValue request = {{"cmd", "find"}, {"tag", "Player"}};
    const JsonValue found = Ask(request);
    if (!found["found"].get<bool>()) throw BotFailure{"no bus is shown"};
    BusState s;
    s.path = found["path"].get<std::string>();
    s.position = ToVec3(found["position"]);
    const float yaw = glm::radians(ToVec3(found["euler"]).y);
    s.forward = {std::sin(yaw), 0.0f, std::cos(yaw)};
    s.right = {std::cos(yaw), 0.0f, -std::sin(yaw)};
    s.forwardSpeed = glm::dot(ToVec3(Get(s.path, "Rigidbody", "velocity")), s.forward);
    return s;
}

void AutoplayBot::Stand() {
    // Brakes while rolling, then the handbrake (a held brake pedal at a stand
    // would select reverse on a bus with an automatic selector).
    // A crawl is braked gently (the passengers stand up to get off).
    const float speed = std::fabs(Bus().forwardSpeed);
    if (touch_) {
        // On the pedals the brake holds it (no handbrake); a crawl is braked gently.
        Drive(0.0f, speed > kEmergency || speed <= 0.5f ? 1.0f : kGentleBrake, 0.0f);
        return;
    }
    const float brake = speed > kEmergency ? 1.0f : speed > 0.5f ? kGentleBrake : 0.0f;
    Drive(0.0f, brake, 0.0f, speed <= 0.5f);
}

void AutoplayBot::Drive(float throttle, float brake, float steer, bool handbrake) {
    if (touch_) {
        touch_->Drive(throttle, handbrake ? 1.0f : brake, steer);
        return;
    }
    *throttleArg_ = throttle;
    *brakeArg_ = brake;
    *steerArg_ = steer;
    *handbrakeArg_ = handbrake;
    // Before boarding ends no bus may be driven yet (an error answer); the next frame asks again.
    protocol_->Handle(drive_);
}

bool AutoplayBot::Until(const std::function<bool()>& done, double seconds, int every) {
    const double end = Clock() + seconds;
    for (;;) {
        if (done()) return true;
        if (Clock() > end) return false;
        Frames(every);
    }
}

double AutoplayBot::GameTime() {
    static const JsonValue request = {{"cmd", "state"}};
    return Ask(request)["time"].get<double>();
}

double AutoplayBot::Clock() {
    static const JsonValue request = {{"cmd", "state"}};
    return Ask(request)["unscaledTime"].get<double>();
}
