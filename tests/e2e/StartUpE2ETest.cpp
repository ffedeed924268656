// Start-up of the real binary: a run without a window loads none of the
// window front end's libraries; the front end's module is opened on demand.
#include "CitybusProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

std::string Maps(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Headless() {
    return {"--headless",
            "--automation",
            "--memory-store",
            "--seed",
            "5",
            "--assets",
            CitybusProcess::FixtureAssets()};
}

}  // namespace

TEST(StartUp, AHeadlessRunLoadsNoWindowLibraries) {
    CitybusProcess p;
    ASSERT_TRUE(p.Start(Headless()));
    ASSERT_TRUE(p.Ask(R"({"id":1,"cmd":"step","frames":2})"));
    const std::string maps = Maps(p.Pid());
    ASSERT_NE(maps.find("citybus"), std::string::npos) << "the process's own map";
    for (const char* lib : {"libSDL2", "libX11", "libepoxy", "libGL", "libasound", "libcitybus_window"})
        EXPECT_EQ(maps.find(lib), std::string::npos) << lib << " is mapped by a run without a window";
    p.CloseInput();
    EXPECT_EQ(p.Wait(), 0);
}

TEST(StartUp, AFrontEndModuleThatCannotBeOpenedIsAnAnsweredError) {
    CitybusProcess p;
    // Not a module at all: the picture cannot be drawn, and the game goes on.
    // (Pictures are taken by runs with a display, not by --headless ones.)
    std::vector<std::string> automation = Headless();
    automation.erase(automation.begin());
    ASSERT_TRUE(p.Start(
        automation,
        {"CITYBUS_WINDOW_MODULE=" + CitybusProcess::FixtureAssets() + "/manifest.json", "DISPLAY=:0"}));
    std::optional<std::string> answer = p.Ask(R"({"id":1,"cmd":"screenshot","file":"/nonexistent/x.png"})");
    ASSERT_TRUE(answer);
    const auto a = nlohmann::json::parse(*answer);
    EXPECT_FALSE(a["ok"].get<bool>());
    EXPECT_NE(a["error"].get<std::string>().find("cannot be opened"), std::string::npos) << *answer;
    answer = p.Ask(R"({"id":2,"cmd":"step","frames":1})");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(nlohmann::json::parse(*answer)["ok"].get<bool>());
    p.CloseInput();
    EXPECT_EQ(p.Wait(), 0);
}
