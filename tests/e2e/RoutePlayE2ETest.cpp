// The route-play loop on the two-city fixture scene, played through the real
// citybus binary and nothing but protocol requests: the bus stands at
// Madrid's departure stop, the route list opens, a row is clicked, the
// passengers board, the bus is put down in the destination zone and the
// revenue statement is paid; Next continues from Berlin, where a second level
// is driven to London; Next from there returns to Madrid, where the countdown
// of the short route runs out.
#include "CitybusProcess.h"
#include "app/ScenePaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kUi = ScenePaths::GameUI;
constexpr const char* kRoutes = ScenePaths::RouteList;
constexpr const char* kComplete = ScenePaths::LevelComplete;
constexpr const char* kFailed = ScenePaths::LevelFailed;
constexpr const char* kControls = ScenePaths::GamePlayCanvas;
constexpr const char* kTimer = "/GameController";
constexpr const char* kBus = "/Bus";

std::string ScreensAssets() {
    return std::string(CITYBUS_SOURCE_DIR) + "/tests/fixtures/screens/assets";
}

// One game run over the protocol, with the few questions a player's eye asks.
class Game {
  public:
    bool Start() {
        return p_.Start({"--headless", "--automation", "--memory-store", "--seed", "7", "--assets",
                         ScreensAssets(), "--scene", "GamePlay", "--city", "1"});
    }

    // A request that must succeed; its answer.
    Json Ask(const Json& request) {
        Json a = Try(request);
        EXPECT_EQ(a["ok"], true) << request.dump() << " -> " << a.dump();
        return a;
    }
    // A request that may fail; its answer.
    Json Try(const Json& request) {
        auto line = p_.Ask(request.dump());
        if (!line) {
            ADD_FAILURE() << "no answer to " << request.dump() << "\nstderr:\n" << p_.Stderr();
            return Json{{"ok", false}};
        }
        Json a = Json::parse(*line, nullptr, false);
        if (!a.is_object()) {
            ADD_FAILURE() << "not an answer: " << *line;
            return Json{{"ok", false}};
        }
        return a;
    }

    Json State() { return Ask({{"cmd", "state"}}); }
    void Run(double seconds) { Ask({{"cmd", "run"}, {"seconds", seconds}}); }
    double UnscaledTime() { return State()["unscaledTime"].get<double>(); }

    // Short runs until `done` holds (false after `maxSeconds` of unscaled time).
    template <class F>
    bool RunUntil(F done, double maxSeconds) {
        const double end = UnscaledTime() + maxSeconds;
        while (!done()) {
            if (UnscaledTime() >= end || ::testing::Test::HasFatalFailure()) return false;
            Run(0.1);
        }
        return true;
    }

    Json Find(const std::string& path) {
        Json a = Ask({{"cmd", "find"}, {"path", path}});
        EXPECT_EQ(a["found"], true) << path;
        return a;
    }
    bool Shown(const std::string& path) { return Find(path)["activeInHierarchy"] == true; }
    std::vector<double> Position(const std::string& path) {
        return Find(path)["position"].get<std::vector<double>>();
    }
    std::string Text(const std::string& path) {
        return Ask({{"cmd", "text"}, {"path", path}})["text"].get<std::string>();
    }
    Json Get(const std::string& path, const std::string& component, const std::string& field) {
        return Ask({{"cmd", "get"}, {"path", path}, {"component", component}, {"field", field}})["value"];
    }
    int StoreInt(const std::string& key) {
        Json a = Ask({{"cmd", "store_get"}, {"key", key}});
        EXPECT_EQ(a["type"], "int") << key;
        return a["value"].is_number_integer() ? a["value"].get<int>() : -1;
    }
    bool Click(const std::string& path) {
        Json a = Try({{"cmd", "click"}, {"path", path}});
        EXPECT_EQ(a["ok"], true) << "cannot click " << path << ": " << a.dump();
        return a["ok"] == true;
    }
    // Puts the bus somewhere at rest, facing as it did.
    void PlaceBus(double x) {
        Ask({{"cmd", "teleport"}, {"path", kBus}, {"position", {x, 0.6, 0.0}}});
        Ask({{"cmd", "velocity"}, {"path", kBus}, {"value", {0.0, 0.0, 0.0}}});
    }
    // Whether the bus takes driving input (there is a driver at the wheel).
    bool Drivable() { return Try({{"cmd", "drive"}, {"throttle", 0}, {"brake", 1}})["ok"] == true; }

    float RemainingTime() { return Get(kTimer, "Timer", "RemainingTime").get<float>(); }
    bool CountdownRuns() { return Get(kTimer, "Timer", "isTimeStart") == true; }
    bool CutScene() { return Get(kBus, "PlayerController", "iSCutScene") == true; }

    // Which of the five screens are up, as "pause complete failed loading route" flags ("00001").
    std::string Panels() {
        std::string out;
        for (const char* name :
             {"PausePanel", "LevelCompletePanel", "LevelFailedPanel", "LoadingPanel", "RouteSelectionPanel"})
            out += Shown(std::string(kUi) + "/" + name) ? '1' : '0';
        return out;
    }

    // How many engine log lines read exactly `line`.
    int LogCount(const std::string& line) {
        int n = 0;
        const Json log = Ask({{"cmd", "log"}, {"since", 0}});
        for (const Json& l : log["lines"])
            if (l == line) ++n;
        return n;
    }

    int Quit() {
        p_.CloseInput();
        return p_.Wait();
    }
    std::string Stderr() const { return p_.Stderr(); }

  private:
    CitybusProcess p_;
};

std::string Route(int row, const std::string& label) {
    return std::string(kRoutes) + "/Route" + std::to_string(row) + "/" + label;
}
std::string Statement(const std::string& label) {
    return std::string(kComplete) + "/" + label;
}

// Waits at the departure stop for the route list and clicks row `row` (0-based);
// returns once the passengers board.
void ChooseRouteAtStop(Game& g, int row, float zeroTime) {
    ASSERT_TRUE(g.RunUntil([&] { return g.Shown(kRoutes); }, 10.0)) << "the route list opens";
    EXPECT_EQ(g.Panels(), "00001");
    EXPECT_FLOAT_EQ(g.State()["timeScale"].get<float>(), zeroTime) << "the route list stops the scene";
    EXPECT_FALSE(g.Shown(kControls)) << "the driving controls are hidden";
    ASSERT_TRUE(g.Click(Route(row, "SelectButton")));
    EXPECT_EQ(g.StoreInt("SelectedPath"), row + 1);
    EXPECT_FALSE(g.Shown(kRoutes));
    EXPECT_FLOAT_EQ(g.State()["timeScale"].get<float>(), 1.0f);
    EXPECT_TRUE(g.CountdownRuns());
    ASSERT_TRUE(g.RunUntil([&] { return g.StoreInt("RouteSelected") == 2; }, 1.0)) << "boarding begins";
}

// Boarding to driving, then the bus stands in the destination zone at `x`
// until the level-complete screen is up.
void DriveTo(Game& g, double x) {
    ASSERT_TRUE(g.RunUntil([&] { return !g.CutScene(); }, 22.0)) << "driving comes back";
    EXPECT_TRUE(g.Shown(kControls)) << "the driving controls are back";
    EXPECT_TRUE(g.Drivable());
    g.PlaceBus(x);
    ASSERT_TRUE(g.RunUntil([&] { return g.Shown(kComplete); }, 8.0)) << "the level completes";
}

}  // namespace

TEST(RoutePlayE2E, TwoLevelsNextAndATimeOut) {
    Game g;
    ASSERT_TRUE(g.Start());
    ASSERT_EQ(g.State()["scene"], "GamePlay") << g.Stderr();
    EXPECT_EQ(g.StoreInt("CurrentLevel"), 1);
    g.Ask({{"cmd", "store_set"}, {"key", "TotalCash"}, {"type", "int"}, {"value", 1000}});
    const float zeroTime = g.Get(kUi, "GameManager", "ZeroTime").get<float>();
    EXPECT_GT(zeroTime, 0.0f);
    EXPECT_LT(zeroTime, 0.01f);

    // Level 1, Madrid to Berlin, from where the bus starts.
    {
        SCOPED_TRACE("level 1: Madrid to Berlin");
        g.Run(3.0);
        ASSERT_NO_FATAL_FAILURE(ChooseRouteAtStop(g, 0, zeroTime));
        EXPECT_EQ(g.Text(Route(0, "NextStation")), "Berlin");
        EXPECT_EQ(g.Text(Route(0, "Distance")), "120 KM");
        const std::string shown = g.Text(Route(0, "Time"));
        EXPECT_TRUE(shown == "01 Hours 29 Mints" || shown == "01 Hours 30 Mints") << shown;
        EXPECT_EQ(g.Text(Route(1, "NextStation")), "London");
        EXPECT_EQ(g.Text(Route(1, "Time")), "00 Hours 59 Mints");
        EXPECT_EQ(g.StoreInt("HitTrigger"), 0) << "the route list took the refill request";
        ASSERT_NO_FATAL_FAILURE(DriveTo(g, 200.0));

        // The statement: job money, half of it for comfort kept full (the bus is set down, never
        // driven), the time bonus from the countdown, paid at once.
        const float left = g.RemainingTime();
        EXPECT_GT(left, 250.0f);
        EXPECT_FALSE(g.CountdownRuns());
        const int bonus = static_cast<int>(std::floor(2.0f * left));
        EXPECT_EQ(g.Text(Statement("CurrentCity")), "Madrid");
        EXPECT_EQ(g.Text(Statement("EndCity")), "Berlin");
        EXPECT_EQ(g.Text(Statement("DistanceTarvelled")), "120 KM");
        EXPECT_EQ(g.Text(Statement("Cash")), "$ 400");
        EXPECT_EQ(g.Text(Statement("PessengerComfort")), "$ 200");
        EXPECT_EQ(g.Text(Statement("TimeBouns")), "$ " + std::to_string(bonus));
        EXPECT_EQ(g.Text(Statement("TotalRevenue")), "$ " + std::to_string(600 + bonus));
        EXPECT_EQ(g.StoreInt("TotalCash"), 1000 + 600 + bonus);
        const int xp = g.StoreInt("CurrentXP");
        EXPECT_GE(xp, 10);
        EXPECT_LE(xp, 29);
        EXPECT_EQ(g.StoreInt("OldCity"), 0);
        EXPECT_EQ(g.StoreInt("OldPath"), 0);
        EXPECT_EQ(g.Panels(), "01000");
        EXPECT_FALSE(g.Shown(kControls));
        const Json state = g.State();
        EXPECT_EQ(state["audioPaused"], true);
        EXPECT_FLOAT_EQ(state["timeScale"].get<float>(), 1.0f) << "the statement does not freeze the scene";

        // The alighting goes on behind the statement; it pays nothing more.
        g.Run(11.0);
        EXPECT_EQ(g.StoreInt("TotalCash"), 1000 + 600 + bonus) << "paid once";
        EXPECT_EQ(g.StoreInt("CurrentXP"), xp);
    }

    // Next: on from the arrival city, where the bus stopped.
    {
        SCOPED_TRACE("Next to Berlin");
        const std::vector<double> stood = g.Position(kBus);
        ASSERT_TRUE(g.Click(Statement("NextButton")));
        EXPECT_EQ(g.StoreInt("CurrentLevel"), 2);
        EXPECT_EQ(g.StoreInt("RouteSelected"), 0);
        EXPECT_EQ(g.StoreInt("NewPlay"), 0) << "the boarding stop acted on it in its update";
        EXPECT_EQ(g.Panels(), "00000");
        EXPECT_TRUE(g.Shown(kControls));
        EXPECT_EQ(g.State()["audioPaused"], false);
        EXPECT_FALSE(g.CutScene());
        EXPECT_TRUE(g.Drivable());
        const std::vector<double> now = g.Position(kBus);
        EXPECT_LT(std::hypot(now[0] - stood[0], now[1] - stood[1], now[2] - stood[2]), 0.5)
            << "the bus carries on from where it stopped";
        EXPECT_TRUE(g.Shown("/BerlinStop"));
        EXPECT_FALSE(g.Shown("/MadridStop")) << "the finished city's stop is retired";
        EXPECT_FALSE(g.Shown("/MadridBerlinEnd"));
        const Json bus = g.Find(kBus);
        for (const Json& child : bus["children"])
            EXPECT_EQ(child.get<std::string>().rfind("Passenger", 0), std::string::npos)
                << "no passenger of the last level is left on the bus";
        for (const char* name : {"Passenger0", "Passenger1", "Passenger2"}) {
            const std::string path = std::string("/Pessengers/") + name;
            EXPECT_TRUE(g.Shown(path)) << name;
            EXPECT_GT(g.Position(path)[0], 400.0) << name << " waits at Berlin";
        }
    }

    // Level 2, Berlin to London, from Berlin's departure stop.
    {
        SCOPED_TRACE("level 2: Berlin to London");
        const int xpBefore = g.StoreInt("CurrentXP");
        const int cashBefore = g.StoreInt("TotalCash");
        g.PlaceBus(400.0);
        ASSERT_NO_FATAL_FAILURE(ChooseRouteAtStop(g, 0, zeroTime));
        EXPECT_EQ(g.Text(std::string(kRoutes) + "/StationName"), "Berlin Hauptbahnhof");
        EXPECT_EQ(g.Text(Route(0, "CurrentStation")), "Berlin");
        EXPECT_EQ(g.Text(Route(0, "NextStation")), "London");
        ASSERT_NO_FATAL_FAILURE(DriveTo(g, 600.0));
        const int bonus = static_cast<int>(std::floor(2.0f * g.RemainingTime()));
        EXPECT_EQ(g.Text(Statement("CurrentCity")), "Berlin");
        EXPECT_EQ(g.Text(Statement("EndCity")), "London");
        EXPECT_EQ(g.Text(Statement("DistanceTarvelled")), "95 KM");
        EXPECT_EQ(g.Text(Statement("Cash")), "$ 300");
        EXPECT_EQ(g.Text(Statement("PessengerComfort")), "$ 150");
        EXPECT_EQ(g.Text(Statement("TimeBouns")), "$ " + std::to_string(bonus));
        EXPECT_EQ(g.Text(Statement("TotalRevenue")), "$ " + std::to_string(450 + bonus));
        EXPECT_EQ(g.StoreInt("TotalCash"), cashBefore + 450 + bonus);
        const int xp = g.StoreInt("CurrentXP") - xpBefore;
        EXPECT_GE(xp, 10);
        EXPECT_LE(xp, 29);
        EXPECT_EQ(g.StoreInt("OldCity"), 1);
        EXPECT_EQ(g.StoreInt("OldPath"), 0);
    }

    // "London" from "Berlin" leads back to Madrid.
    {
        SCOPED_TRACE("Next back to Madrid");
        g.Run(11.0);
        ASSERT_TRUE(g.Click(Statement("NextButton")));
        EXPECT_EQ(g.StoreInt("CurrentLevel"), 1);
        EXPECT_EQ(g.Panels(), "00000");
        EXPECT_TRUE(g.Shown("/MadridStop"));
        EXPECT_FALSE(g.Shown("/BerlinStop"));
    }

    // Level 3: the short route to London; the countdown runs out.
    {
        SCOPED_TRACE("level 3: the countdown runs out");
        g.PlaceBus(0.0);
        ASSERT_NO_FATAL_FAILURE(ChooseRouteAtStop(g, 1, zeroTime));
        const int cash = g.StoreInt("TotalCash");
        const int xp = g.StoreInt("CurrentXP");
        ASSERT_TRUE(g.RunUntil([&] { return g.Shown(kFailed); }, 45.0)) << "time out";
        EXPECT_EQ(g.Panels(), "00100");
        EXPECT_FLOAT_EQ(g.RemainingTime(), 0.0f);
        EXPECT_FALSE(g.CountdownRuns());
        EXPECT_FLOAT_EQ(g.State()["timeScale"].get<float>(), zeroTime);
        EXPECT_EQ(g.Text(std::string(kFailed) + "/FailedCurrentCity"), "Madrid");
        EXPECT_EQ(g.Text(std::string(kFailed) + "/FailedEndCity"), "London");
        EXPECT_EQ(g.StoreInt("TotalCash"), cash) << "a failure pays nothing";
        EXPECT_GE(g.StoreInt("CurrentXP") - xp, 5);
        EXPECT_LE(g.StoreInt("CurrentXP") - xp, 9);
        EXPECT_EQ(g.StoreInt("OldCity"), 1) << "still the last finished city";
        EXPECT_EQ(g.LogCount("LevelFailed"), 1);
        g.Run(2.0);
        EXPECT_EQ(g.StoreInt("TotalCash"), cash) << "nothing is paid later either";
        EXPECT_EQ(g.LogCount("LevelFailed"), 1) << "the level fails once";
    }

    EXPECT_EQ(g.Quit(), 0) << g.Stderr();
}
