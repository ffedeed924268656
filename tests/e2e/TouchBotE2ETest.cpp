// The bot's --touch mode end to end: in each of the three layouts it plays
// two levels with nothing but pointer events on the on-screen controls (and
// sensor readings for Tilt), as its recording shows; with no layout stored
// it answers the first level's choice, which stores Buttons.
#include "CitybusProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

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

INSTANTIATE_TEST_SUITE_P(
    Layouts, TouchBot, ::testing::Values(Layout{"NothingStored", -1}, Layout{"Wheel", 1}, Layout{"Tilt", 2}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });
