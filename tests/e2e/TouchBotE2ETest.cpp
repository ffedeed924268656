// The bot's --touch mode end to end: in each of the three layouts it plays
// two levels with nothing but pointer events on the on-screen controls (and
// sensor readings for Tilt), as its recording shows; with no layout stored
// it answers the first level's choice, which stores Buttons. And on the real
// driving screen a wheel drag and a tilt turn the bus the way they turn.
#include "CitybusProcess.h"
#include "app/ScenePaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <utility>

namespace {

using Json = nlohmann::json;

std::string Temp(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("citybus_touch_" + name + "_" + std::to_string(::getpid())))
        .string();
}

int RunAutomation(const std::string& store, const std::string& input, std::string* out) {
    return CitybusProcess::RunToEnd({"--headless", "--automation", "--store", store}, input, out);
}

struct Layout {
    const char* name;
    int stored;  // -1: nothing stored
};

void PrintTo(const Layout& layout, std::ostream* os) {
    *os << layout.name;
}

class TouchBot : public ::testing::TestWithParam<Layout> {};

}  // namespace

TEST_P(TouchBot, CompletesTwoLevelsOnTheOnScreenControlsAlone) {
    const Layout layout = GetParam();
    const std::string store = Temp(std::string(layout.name) + ".db");
    const std::string record = Temp(std::string(layout.name) + ".replay");
    std::filesystem::remove(store);
    std::string out, err;
    if (layout.stored >= 0) {
        const std::string set = R"({"cmd":"store_set","key":"Controller","type":"int","value":)" +
                                std::to_string(layout.stored) + "}\n";
        ASSERT_EQ(RunAutomation(store, set, &out), 0);
    }
    const std::string assets = std::string(CITYBUS_SOURCE_DIR) + "/assets";
    ASSERT_EQ(CitybusProcess::RunToEnd({"--headless", "--store", store, "--seed", "3", "--city", "1",
                                        "--assets", assets, "--autoplay", "2", "--touch", "--record", record},
                                       "", &out, &err),
              0)
        << out << err;
    EXPECT_NE(out.find("Autoplay: 2 of 2 levels completed; "), std::string::npos) << out;

    // What the bot sent: pointers (and readings), never drive.
    std::map<std::string, int> sent;
    std::map<int, int> pointers;
    std::ifstream lines(record);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        const Json entry = Json::parse(line);
        const std::string cmd = entry["request"].value("cmd", "");
        ++sent[cmd];
        if (cmd == "pointer") ++pointers[entry["request"].value("pointer", 0)];
    }
    EXPECT_EQ(sent["drive"], 0);
    EXPECT_GT(sent["pointer"], 100);
    EXPECT_GT(pointers[1], 0) << "the accelerator's finger";
    EXPECT_GT(pointers[2], 0) << "the brake's finger";
    if (layout.stored == 2)
        EXPECT_GT(sent["sensor"], 10) << "tilting steers";
    else
        EXPECT_GT(pointers[3], 0) << "the steering finger";

    // The first level's choice, answered with no layout stored, stored Buttons.
    ASSERT_EQ(RunAutomation(store, "{\"cmd\":\"store_get\",\"key\":\"Controller\"}\n", &out), 0);
    EXPECT_EQ(Json::parse(out)["value"], layout.stored >= 0 ? layout.stored : 0) << out;
    std::filesystem::remove(store);
    std::filesystem::remove(record);
}

// On the real driving screen, through the protocol: a finger on the
// accelerator and a drag of the wheel clockwise, or a tilt to the right, turn
// the bus to the right; the other way, to the left.
TEST(TouchControlsE2E, AWheelDragAndATiltTurnTheBusTheWayTheyAreTurned) {
    const std::string assets = std::string(CITYBUS_SOURCE_DIR) + "/assets";
    constexpr const char* kPedal = ScenePaths::Accelerator;
    constexpr const char* kWheel = ScenePaths::SteeringWheel;
    for (const int layout : {1, 2}) {
        for (const float side : {1.0f, -1.0f}) {
            SCOPED_TRACE(std::to_string(layout) + (side > 0 ? " right" : " left"));
            CitybusProcess p;
            ASSERT_TRUE(
                p.Start({"--headless", "--automation", "--memory-store", "--seed", "1", "--assets", assets}));
            auto ask = [&](const Json& request) {
                const auto line = p.Ask(request.dump());
                EXPECT_TRUE(line) << p.Stderr();
                Json answer = line ? Json::parse(*line) : Json::object();
                EXPECT_EQ(answer.value("ok", false), true) << request.dump() << " -> " << answer.dump();
                return answer;
            };
            auto centre = [&](const char* path) {
                const Json f = ask({{"cmd", "find"}, {"path", path}});
                return std::pair<float, float>{f["position"][0].get<float>(), f["position"][1].get<float>()};
            };
            auto heading = [&] { return ask({{"cmd", "find"}, {"tag", "Player"}})["euler"][1].get<float>(); };
            auto pointer = [&](const char* phase, int id, float x, float y) {
                ask({{"cmd", "pointer"}, {"phase", phase}, {"x", x}, {"y", y}, {"pointer", id}});
            };
            ask({{"cmd", "store_set"}, {"key", "CurrentLevel"}, {"type", "int"}, {"value", 1}});
            ask({{"cmd", "store_set"}, {"key", "Controller"}, {"type", "int"}, {"value", layout}});
            if (layout == 2) ask({{"cmd", "sensor"}, {"accelerometer", {9.81, 0, 0}}});  // held level
            ask({{"cmd", "load"}, {"scene", "GamePlay"}});
            // The driver walks in and takes his seat; then the bus is the player's.
            const std::string bus = ask({{"cmd", "find"}, {"tag", "Player"}})["path"].get<std::string>();
            auto seated = [&] {
                return ask({{"cmd", "get"},
                            {"path", bus},
                            {"component", "PlayerController"},
                            {"field", "iSCutScene"}})
                           .value("value", true) == false;
            };
            for (int s = 0; s < 60 && !seated(); ++s) ask({{"cmd", "run"}, {"seconds", 1}});
            ASSERT_TRUE(seated());
            ASSERT_TRUE(ask({{"cmd", "find"}, {"path", kPedal}}).value("activeInHierarchy", false));
            const auto [gx, gy] = centre(kPedal);
            pointer("down", 1, gx, gy);
            ask({{"cmd", "run"}, {"seconds", 2}});
            const float before = heading();
            if (layout == 1) {
                const auto [wx, wy] = centre(kWheel);
                pointer("down", 2, wx, wy + 60);
                ask({{"cmd", "step"}, {"frames", 1}});
                pointer("drag", 2, wx + side * 42, wy + 42);
                pointer("drag", 2, wx + side * 60, wy);  // a quarter turn
            } else {
                const float r = side * 0.35f;  // 20 degrees
                ask({{"cmd", "sensor"}, {"accelerometer", {9.81 * std::cos(r), 9.81 * std::sin(r), 0}}});
            }
            ask({{"cmd", "run"}, {"seconds", 1.5}});
            const float turned = std::remainder(heading() - before, 360.0f);
            EXPECT_GT(turned * side, 5.0f) << "turned " << turned << " degrees";
            p.CloseInput();
            EXPECT_EQ(p.Wait(), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TouchBot, ::testing::Values(Layout{"NothingStored", -1}, Layout{"Wheel", 1}, Layout{"Tilt", 2}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });
