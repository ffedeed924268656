// Every screen of the real scenes on the screens players have: 16:9
// (1280 x 720), the long phones (2340 x 1080, 2400 x 1080), a 4:3 tablet
// (1024 x 768) and 21:9 (2520 x 1080). Each shown element stays inside the safe area, none
// lies under the ad banner, controls do not overlap and are thumb-sized, and no control or label
// covers what the driver reads (the minimap, the speed, the distance, the countdown, the comfort meter).
// The check reads whatever the scenes show, so controls added later are
// held to it too.
#include "GamePlayWorld.h"
#include "cabin/AnnouncementSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "support/ScreenElements.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

struct ScreenSize {
    int width, height;
};
constexpr ScreenSize kScreens[] = {{1280, 720}, {2340, 1080}, {2400, 1080}, {1024, 768}, {2520, 1080}};

using State = ScreenState;

// The game's own assets, with every class its scenes name.
bool InstallGameAssets(TestWorld& w, std::string& error) {
    RegisterGamePlayTypes();
    AssetManifest manifest;
    return manifest.LoadFolder(SourceDir() / "assets", error) && manifest.Install(w.engine(), error);
}

void ExpectSound(Engine& engine, const char* scene, const State& state) {
    for (const ScreenSize& s : kScreens) {
        engine.GetSystem<InputSystem>().SetScreenSize(s.width, s.height);
        const std::vector<std::string> faults = ScreenElements::LayoutFaults(engine);
        std::string all;
        for (const std::string& f : faults) all += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << scene << ", " << state.name << ":" << all;
        EXPECT_FALSE(ScreenElements::Visible(engine).empty())
            << scene << ", " << state.name << " shows nothing";
    }
}

// No control or label of the driving screen, as it stands, lies over the minimap or the HUD's readouts.
void ExpectReadoutsClear(GamePlayWorld& g, const char* state) {
    std::vector<const SceneObject*> readouts;
    for (const char* name : {"MiniMapPanel", "SpeedPanel", "DistancePanel", "Countdown", "ComfortMeter"}) {
        readouts.push_back(g.Find(name));
        EXPECT_NE(readouts.back(), nullptr) << name;
    }
    for (const ScreenSize& s : kScreens) {
        g.w.engine().GetSystem<InputSystem>().SetScreenSize(s.width, s.height);
        std::string all;
        for (const std::string& f : ScreenElements::CoverFaults(g.w.engine(), readouts)) all += "\n  " + f;
        EXPECT_TRUE(all.empty()) << "GamePlay, " << state << ":" << all;
    }
}

void ShowOnly(Scene& scene, const std::vector<const char*>& panels, const State& state) {
    for (const char* p : panels)
        if (SceneObject* o = scene.FindByName(p)) o->SetActive(false);
    for (const char* p : state.show) {
        SceneObject* o = scene.FindByName(p);
        ASSERT_NE(o, nullptr) << p;
        o->SetActive(true);
    }
}

}  // namespace

TEST(ScreenLayoutTest, EveryScreenOfTheDrivingSceneFitsEveryPhone) {
    GamePlayWorld g(1, 0);
    ASSERT_TRUE(g.loaded) << g.error;
    g.w.Ticks(5);
    const std::vector<const char*> panels = {
        "PausePanel",    "LevelCompletePanel", "LevelFailedPanel", "LoadingPanel", "RouteSelectionPanel",
        "CabinControls", "DrivingControls",    "GetOutButton",     "GetInButton",  "FootControls"};
    const State states[] = {
        // The driving screen with everything it can show at once.
        {"driving",
         {"GamePlayCanvas", "CabinControls", "DrivingControls", "StopCue", "SeatBeltWarning",
          "GetOutButton"}},
        // The driver on foot: his pads and the Get in button.
        {"on foot", {"GamePlayCanvas", "FootControls", "GetInButton"}},
        {"paused", {"PausePanel"}},
        {"level complete", {"LevelCompletePanel"}},
        {"level failed", {"LevelFailedPanel"}},
        {"loading", {"LoadingPanel"}},
        {"route list", {"RouteSelectionPanel"}},
    };
    for (const State& state : states) {
        ShowOnly(g.scene(), panels, state);
        ExpectSound(g.w.engine(), "GamePlay", state);
        if (std::string(state.name) == "driving" || std::string(state.name) == "on foot")
            ExpectReadoutsClear(g, state.name);
    }
    // The announcement panel slid out from the left edge.
    ShowOnly(g.scene(), panels, states[0]);
    SceneObject* announcements = g.Find("AnnouncementPanel");
    ASSERT_NE(announcements, nullptr);
    // Where its slide leaves it (the slide itself is the announcement system's own test).
    auto* slide = announcements->GetComponent<AnnouncementSystem>();
    auto* panel = announcements->GetComponent<RectTransform>();
    panel->SetAnchoredPosition(panel->AnchoredPosition() + Vec2{slide->ValueX, 0.0f});
    g.w.engine().GetSystem<InputSystem>().SetScreenSize(1280, 720);
    EXPECT_GT(UISystem::ScreenRectOf(*announcements)->x, 0.0f) << "the panel is out";
    ExpectSound(g.w.engine(), "GamePlay", {"announcements out", {}});
}

TEST(ScreenLayoutTest, TheSplashFitsEveryPhone) {
    TestWorld w(1.0f / 30.0f);
    std::string error;
    ASSERT_TRUE(InstallGameAssets(w, error)) << error;
    ASSERT_TRUE(w.engine().LoadSceneNow("Splash", &error)) << error;
    w.RunSeconds(1.5f);  // the texts have faded in
    ExpectSound(w.engine(), "Splash", {"splash", {}});
}

TEST(ScreenLayoutTest, EveryScreenOfTheMenuFitsEveryPhone) {
    TestWorld w(1.0f / 30.0f);
    std::string error;
    ASSERT_TRUE(InstallGameAssets(w, error)) << error;
    ASSERT_TRUE(w.engine().LoadSceneNow("MainMenu", &error)) << error;
    w.Ticks(3);
    const std::vector<const char*>& panels = MenuPanels();
    for (const State& state : MenuScreens()) {
        ShowOnly(w.scene(), panels, state);
        ExpectSound(w.engine(), "MainMenu", state);
    }
    // The reward popup dims the daily panel's buttons; its window does not cut across them.
    ShowOnly(w.scene(), panels, MenuScreens()[6]);
    SceneObject* popup = w.scene().FindByName("CollectPopup");
    ASSERT_NE(popup, nullptr);
    const SceneObject* window = popup->Find("Window");
    ASSERT_NE(window, nullptr);
    SceneObject* close = w.scene().FindByName("DailyRewardPanel")->Find("CloseButton");
    ASSERT_NE(close, nullptr);
    for (const ScreenSize& s : kScreens) {
        w.engine().GetSystem<InputSystem>().SetScreenSize(s.width, s.height);
        w.engine().GetSystem<UISystem>().LayoutAll();
        const Rect a = UISystem::ScreenRectOf(*window).value_or(Rect{}),
                   b = UISystem::ScreenRectOf(*close).value_or(Rect{});
        EXPECT_TRUE(a.yMin() >= b.yMax() - ScreenElements::kTolerance || a.xMin() >= b.xMax() ||
                    b.xMin() >= a.xMax())
            << "the popup's window cuts across CLOSE at " << s.width << "x" << s.height;
    }
}

// The result screens' lines with typical texts in them: no two of their labels lie over each other
// (the statement's comfort causes squeezed between the amounts, two long city names run together).
TEST(ScreenLayoutTest, TheResultScreensLinesStandApart) {
    GamePlayWorld g(1, 0);
    ASSERT_TRUE(g.loaded) << g.error;
    g.w.Ticks(5);
    for (const char* panelName : {"LevelCompletePanel", "LevelFailedPanel"}) {
        SceneObject* panel = g.Find(panelName);
        ASSERT_NE(panel, nullptr) << panelName;
        panel->SetActive(true);
        for (Text* t : panel->GetComponentsInChildren<Text>())
            if (t->text.empty()) t->text = "Santiago de Compostela";
        for (const ScreenSize& s : kScreens) {
            g.w.engine().GetSystem<InputSystem>().SetScreenSize(s.width, s.height);
            std::vector<ScreenElement> lines;
            for (const ScreenElement& e : ScreenElements::Visible(g.w.engine()))
                if (e.text && e.path.find(panelName) != std::string::npos) lines.push_back(e);
            for (size_t i = 0; i < lines.size(); ++i)
                for (size_t j = i + 1; j < lines.size(); ++j) {
                    const Rect &a = lines[i].rect, &b = lines[j].rect;
                    const float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
                    const float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
                    EXPECT_FALSE(w > ScreenElements::kTolerance && h > ScreenElements::kTolerance)
                        << lines[i].path << " and " << lines[j].path << " overlap at " << s.width << "x"
                        << s.height;
                }
        }
        panel->SetActive(false);
    }
}
