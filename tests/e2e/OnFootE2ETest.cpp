// On foot in the real GamePlay scene, through the real citybus binary and
// nothing but protocol requests: after boarding, the Get out button puts the
// driver beside the door; pointer events on the joystick walk him 10 m away
// and back; F seats him again and the bus drives on; nothing stored changed.
#include "CitybusProcess.h"
#include "app/ScenePaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

class Game {
  public:
    bool Start() {
        return p_.Start({"--headless", "--automation", "--memory-store", "--seed", "3", "--assets",
                         std::string(CITYBUS_SOURCE_DIR) + "/assets", "--scene", "GamePlay", "--city", "1"});
    }
    Json Ask(const Json& request) {
        auto line = p_.Ask(request.dump());
        if (!line) {
            ADD_FAILURE() << "no answer to " << request.dump() << "\nstderr:\n" << p_.Stderr();
            return Json{{"ok", false}};
        }
        Json a = Json::parse(*line, nullptr, false);
        EXPECT_EQ(a.value("ok", false), true) << request.dump() << " -> " << *line;
        return a;
    }
    void Run(double seconds) { Ask({{"cmd", "run"}, {"seconds", seconds}}); }
    Json Find(const std::string& path) { return Ask({{"cmd", "find"}, {"path", path}}); }
    bool Shown(const std::string& path) { return Find(path).value("activeInHierarchy", false); }
    double Flat(const Json& a, const Json& b) {
        return std::hypot(a[0].get<double>() - b[0].get<double>(), a[2].get<double>() - b[2].get<double>());
    }
    Json Position(const std::string& path) { return Find(path)["position"]; }
    void Pointer(const char* phase, double x, double y) {
        Ask({{"cmd", "pointer"}, {"phase", phase}, {"x", x}, {"y", y}, {"pointer", 2}});
    }
    template <class F>
    bool RunUntil(F done, double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            if (done()) return true;
            Run(0.1);
        }
        return done();
    }

  private:
    CitybusProcess p_;
};

}  // namespace

TEST(OnFootE2E, GetOutWalkTenMetresAndBackGetInAndDriveOn) {
    Game g;
    ASSERT_TRUE(g.Start());
    // The driver walks in and takes his seat; the bus is then set down in the departure stop.
    g.Run(0.5);
    const std::string bus = g.Ask({{"cmd", "find"}, {"tag", "Player"}})["path"].get<std::string>();
    ASSERT_TRUE(g.RunUntil(
        [&] {
            return g.Ask({{"cmd", "get"},
                          {"path", bus},
                          {"component", "PlayerController"},
                          {"field", "iSCutScene"}})
                       .value("value", true) == false;
        },
        40));
    const Json stop = g.Ask({{"cmd", "find"}, {"tag", "Start"}});
    const Json heading = g.Find(bus)["euler"];
    g.Ask({{"cmd", "teleport"},
           {"path", bus},
           {"position", {stop["position"][0], stop["position"][1].get<double>() + 0.6, stop["position"][2]}},
           {"euler", heading}});
    ASSERT_TRUE(g.RunUntil([&] { return g.Shown(ScenePaths::RouteList); }, 30));
    g.Run(0.5);
    g.Ask({{"cmd", "click"}, {"path", std::string(ScenePaths::RouteList) + "/Route0/SelectButton"}});
    ASSERT_TRUE(g.RunUntil([&] { return g.Shown("/UI/GamePlayCanvas/GetOutButton"); }, 30))
        << "the boarding ends and the bus stands";
    const Json stored = g.Ask({{"cmd", "store_dump"}})["values"];

    g.Ask({{"cmd", "click"}, {"path", "/UI/GamePlayCanvas/GetOutButton"}});
    g.Run(0.2);
    ASSERT_TRUE(g.Shown("/Walker"));
    EXPECT_TRUE(g.Shown("/UI/FootControls"));
    EXPECT_FALSE(g.Shown("/UI/GamePlayCanvas/CabinControls"));
    const Json door = g.Position("/Walker");

    // The joystick, held to the left, walks him away from the bus's left side; to the right, back.
    g.Pointer("down", 300, 250);
    g.Pointer("drag", 180, 250);
    EXPECT_TRUE(g.RunUntil([&] { return g.Flat(g.Position("/Walker"), door) >= 10.0; }, 8));
    g.Pointer("up", 180, 250);
    g.Pointer("down", 300, 250);
    g.Pointer("drag", 420, 250);
    EXPECT_TRUE(g.RunUntil([&] { return g.Flat(g.Position("/Walker"), door) < 1.0; }, 8));
    g.Pointer("up", 420, 250);
    g.Run(0.1);
    EXPECT_TRUE(g.Shown("/UI/GamePlayCanvas/GetInButton"));

    const Json parked = g.Position("/Bus0_CityHopper");
    g.Ask({{"cmd", "key"}, {"key", "f"}, {"phase", "press"}});
    g.Run(0.1);
    EXPECT_FALSE(g.Shown("/Walker"));
    EXPECT_FALSE(g.Shown("/UI/FootControls"));
    EXPECT_TRUE(g.Shown("/UI/GamePlayCanvas/CabinControls"));
    g.Ask({{"cmd", "drive"}, {"throttle", 1}});
    g.Run(3);
    EXPECT_GT(g.Flat(g.Position("/Bus0_CityHopper"), parked), 3.0) << "the bus drives on";
    g.Ask({{"cmd", "drive"}, {"throttle", 0}, {"brake", 1}});
    EXPECT_EQ(g.Ask({{"cmd", "store_dump"}})["values"], stored) << "a walk changes nothing stored";
}
