// The Splash and MainMenu scenes of assets/, loaded headless with every class
// of the game registered and clicked through their UI as a player would: the
// splash leads to the menu by itself; Play, the bus store, the city picker
// and Next lead into "GamePlay"; the store sells only for enough cash; the
// daily reward opens from the menu and pays.
#include "GamePlayWorld.h"
#include "app/ScenePaths.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/AssetManifest.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "rewards/DailyRewardManager.h"
#include "screens/StoreManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include "support/SourceDir.h"

namespace {

// Usage order: construct with a scene name, assert `loaded`, then act by path. Paths are looked up
// afresh on each call and no object pointer is kept, so the helpers go on working after the menu
// has led into another scene. A failed load, click or name entry leaves its reason in `error`,
// which the tests print.
class MenuScenes {
  public:
    explicit MenuScenes(const std::string& scene) : w(1.0f / 30.0f) {
        // The classes have to be registered before LoadSceneNow, which builds the scene's objects
        // from them.
        RegisterGamePlayTypes();
        const std::filesystem::path root = SourceDir();
        const std::filesystem::path assets = root / "assets";
        AssetManifest manifest;
        // Install runs only if the folder was read. Either failure ends the constructor with
        // `loaded` still false and no scene to look into, so a test must assert `loaded` before
        // calling anything else.
        if (!manifest.LoadFolder(assets, error) || !manifest.Install(w.engine(), error)) return;
        loaded = w.engine().LoadSceneNow(scene, &error);
        w.Tick();
    }

    bool loaded = false;
    std::string error;
    TestWorld w;

    std::string Scene() { return w.engine().ActiveScene()->Name(); }
    SceneObject* At(const std::string& path) { return w.scene().FindPath(path); }
    // An object that does not exist counts as not shown, the same as a hidden one or one under a
    // hidden parent.
    bool Shown(const std::string& path) {
        SceneObject* o = At(path);
        return o && o->ActiveInHierarchy();
    }
    std::string TextOf(const std::string& path) {
        SceneObject* o = At(path);
        Text* t = o ? o->GetComponentInChildren<Text>(true) : nullptr;
        // The placeholder names the path, so a failed text comparison tells which element had no
        // Text instead of crashing on null.
        return t ? t->text : "<no text at " + path + ">";
    }
    // A click at the centre of the element, through the UI as a touch; false and `error` when it cannot
    // be made (hidden, covered, nothing clickable there).
    bool Click(const std::string& path) {
        SceneObject* o = At(path);
        if (!o) {
            error = "no object at " + path;
            return false;
        }
        // QueueClick only queues the touch; the tick after it lets the UI handle it. A click
        // therefore costs one frame of 1/30 s, and its direct effects can be checked as soon as
        // Click returns.
        if (!w.engine().GetSystem<UISystem>().QueueClick(*o, &error)) return false;
        w.Tick();
        return true;
    }
    // Counts unscaled time, unlike GamePlayWorld::RunUntil, so a changed time scale cannot stretch
    // the wait. `done` is tested before the first tick: a condition that already holds costs no
    // frame. A limit of 4 s is about 120 ticks.
    template <class F>
    bool RunUntil(F done, double seconds) {
        const double end = w.time().UnscaledTime() + seconds;
        while (!done()) {
            if (w.time().UnscaledTime() > end) return false;
            w.Tick();
        }
        return true;
    }
    // The first opening asks for the player's name; it is given as the player types it.
    bool GiveName(const std::string& name) {
        if (!Shown(ScenePaths::NamePanel)) {
            error = "the name panel is not shown on the first opening";
            return false;
        }
        if (!Click(ScenePaths::NameField)) return false;
        // The text goes straight into the component; the click before it has already proved that
        // the field can be reached on the screen.
        At(ScenePaths::NameField)->GetComponent<InputField>()->SetText(name);
        return Click(ScenePaths::NameOkButton) && !Shown(ScenePaths::NamePanel);
    }
    // The click itself writes `error` when it fails; running out of the 4 s only returns false and
    // leaves `error` as it was.
    bool OpenStore() {
        return Click(ScenePaths::PlayButton) && RunUntil([&] { return Shown(ScenePaths::StorePanel); }, 4.0);
    }
    StoreManager* Store() { return At("/Menu")->GetComponent<StoreManager>(); }
};

// Warnings come first, then errors, not in the order they were logged. The tests compare the list
// with an empty one, so a failure prints the offending lines themselves.
std::vector<std::string> Problems(const LogCapture& log) {
    std::vector<std::string> out = log.Lines(LogLevel::Warning);
    for (const auto& l : log.Lines(LogLevel::Error)) out.push_back(l);
    return out;
}

}  // namespace

TEST(MenuScenesTest, SplashLeadsToTheMenuWhichLoadsWithNoErrorOrWarning) {
    // The capture is created before the world, so that messages logged while the scene loads are
    // counted too.
    LogCapture log;
    MenuScenes m("Splash");
    ASSERT_TRUE(m.loaded) << m.error;
    ASSERT_TRUE(m.RunUntil([&] { return m.Scene() == "MainMenu"; }, 6.0)) << "the splash did not lead on";
    // Three more seconds in the menu give anything that opens or logs late the chance to show
    // before the checks.
    m.w.RunSeconds(3.0f);
    EXPECT_TRUE(m.Shown(ScenePaths::PlayButton));
    EXPECT_TRUE(m.Shown("/MenuCanvas/TopBar"));
    EXPECT_FALSE(m.Shown("/MenuCanvas/DailyRewardPanel"))
        << "the daily reward must not block the way into play";
    EXPECT_EQ(Problems(log), std::vector<std::string>{});
}

TEST(MenuScenesTest, PlayStoreCityAndNextLeadIntoPlayAndTheMenuOpensAgain) {
    LogCapture log;
    MenuScenes m("MainMenu");
    ASSERT_TRUE(m.loaded) << m.error;
    ASSERT_TRUE(m.GiveName("Ana")) << m.error;
    EXPECT_EQ(m.TextOf("/MenuCanvas/TopBar/PlayerName"), "Ana");

    ASSERT_TRUE(m.Click(ScenePaths::PlayButton)) << m.error;
    EXPECT_TRUE(m.Shown("/MenuCanvas/LoadingPanel"));
    ASSERT_TRUE(m.RunUntil([&] { return m.Shown(ScenePaths::StorePanel); }, 4.0))
        << "Play did not open the store";
    EXPECT_TRUE(m.Store()->StoreElements.at(0)._Element->ActiveInHierarchy())
        << "the first bus in the showroom";

    // Bus 0 is owned from the first run: the main button selects it and the city picker follows.
    ASSERT_TRUE(m.Click(ScenePaths::BuyButton)) << m.error;
    ASSERT_TRUE(m.Shown(ScenePaths::CityPanel));
    // The default of -1 tells a key never written from bus 0, whose index is 0.
    EXPECT_EQ(m.w.store().GetInt("SelectedPlayer", -1), 0);
    // Cities count from 1 and buses from 0: City2 stores 2, while the first bus stores 0.
    ASSERT_TRUE(m.Click(std::string(ScenePaths::CityPanel) + "/City2")) << m.error;
    EXPECT_EQ(m.w.store().GetInt("CurrentLevel"), 2);
    EXPECT_TRUE(m.Shown(std::string(ScenePaths::CityPanel) + "/City2/Selected"));
    EXPECT_FALSE(m.Shown(std::string(ScenePaths::CityPanel) + "/City1/Selected"));

    ASSERT_TRUE(m.Click(ScenePaths::CityNextButton)) << m.error;
    EXPECT_TRUE(m.Shown("/MenuCanvas/LoadingPanel"));
    ASSERT_TRUE(m.RunUntil([&] { return m.Scene() == "GamePlay"; }, 10.0)) << "Next did not load GamePlay";
    // Read again after the load: the choice has to survive the change of scene, since GamePlay
    // starts from it.
    EXPECT_EQ(m.w.store().GetInt("CurrentLevel"), 2);
    EXPECT_EQ(Problems(log), std::vector<std::string>{});

    // Back in the menu, as Home on a result screen loads it: a second opening.
    ASSERT_TRUE(m.w.engine().LoadSceneNow("MainMenu", &m.error)) << m.error;
    m.w.Ticks(5);
    EXPECT_TRUE(m.Shown(ScenePaths::PlayButton));
    EXPECT_FALSE(m.Shown(ScenePaths::NamePanel)) << "the name is asked on the first opening only";
    EXPECT_EQ(m.TextOf("/MenuCanvas/TopBar/PlayerName"), "Ana");
    EXPECT_EQ(Problems(log), std::vector<std::string>{});
}

TEST(MenuScenesTest, TheStoreBuysALockedBusOnlyWithEnoughCash) {
    struct Case {
        bool enough;
        const char* message;
    };
    // Both cases sit right at the limit. With a price of 500, say, 499 is refused and stays 499,
    // while 500 is enough and leaves 0. Each case builds its own world, so the purchase of one
    // cannot unlock the bus for the other.
    for (const Case& c : {Case{false, "Not Enough Coins!"}, Case{true, "Purchased!"}}) {
        SCOPED_TRACE(c.message);
        MenuScenes m("MainMenu");
        ASSERT_TRUE(m.loaded) << m.error;
        ASSERT_GE(m.Store()->StoreElements.size(), 2u);
        const int price = static_cast<int>(m.Store()->StoreElements[1]._Price);
        ASSERT_GT(price, 0) << "the second bus is for sale";
        // Cash earned elsewhere (a level, the daily reward) is what the store counts.
        m.w.store().SetInt("TotalCash", c.enough ? price : price - 1);
        ASSERT_TRUE(m.GiveName("Ben")) << m.error;
        ASSERT_TRUE(m.OpenStore()) << m.error;
        // One step on from bus 0 shows bus 1, the one priced above and locked under "PlayerLock1".
        ASSERT_TRUE(m.Click(std::string(ScenePaths::StorePanel) + "/NextButton")) << m.error;
        EXPECT_TRUE(m.Shown(std::string(ScenePaths::StorePanel) + "/Padlock"));
        ASSERT_TRUE(m.Click(ScenePaths::BuyButton)) << m.error;
        EXPECT_TRUE(m.Shown(std::string(ScenePaths::StorePanel) + "/MessageBox"));
        EXPECT_EQ(m.TextOf(std::string(ScenePaths::StorePanel) + "/MessageBox"), c.message);
        EXPECT_EQ(m.w.store().GetInt("PlayerLock1") == 1, c.enough);
        EXPECT_EQ(m.w.store().GetInt("TotalCash"), c.enough ? 0 : price - 1);
        // Buying and selecting are separate presses, so the city picker stays closed after this
        // one in both cases.
        EXPECT_FALSE(m.Shown(ScenePaths::CityPanel));
        if (c.enough) {
            // Bought, now owned: the next press selects it.
            EXPECT_FALSE(m.Shown(std::string(ScenePaths::StorePanel) + "/Padlock"));
            ASSERT_TRUE(m.Click(ScenePaths::BuyButton)) << m.error;
            EXPECT_TRUE(m.Shown(ScenePaths::CityPanel));
            EXPECT_EQ(m.w.store().GetInt("SelectedPlayer"), 1);
        }
    }
}

TEST(MenuScenesTest, TheDailyRewardOpensFromTheMenuAndPaysTheDay) {
    MenuScenes m("MainMenu");
    ASSERT_TRUE(m.loaded) << m.error;
    ASSERT_TRUE(m.GiveName("Cai")) << m.error;
    ASSERT_TRUE(m.Click("/MenuCanvas/MenuPanel/DailyRewardButton")) << m.error;
    ASSERT_TRUE(m.Shown("/MenuCanvas/DailyRewardPanel"));
    // The day markers are read two frames later, which gives the newly opened panel time to set
    // them.
    m.w.Ticks(2);
    EXPECT_TRUE(m.Shown("/MenuCanvas/DailyRewardPanel/Day1/Glow")) << "day 1 is claimable on the first run";
    EXPECT_TRUE(m.Shown("/MenuCanvas/DailyRewardPanel/Day2/Locked"));

    ASSERT_TRUE(m.Click("/MenuCanvas/DailyRewardPanel/Day1")) << m.error;
    ASSERT_TRUE(m.Shown("/MenuCanvas/DailyRewardPanel/CollectPopup")) << "the claim offers the collection";
    EXPECT_TRUE(m.Shown("/MenuCanvas/DailyRewardPanel/Day1/Claimed"));
    // The amount is read before collecting and is not fixed here, so the test holds for other
    // reward values. The stored total can equal it exactly only because this world starts without
    // cash.
    const int cash =
        m.At("/MenuCanvas/DailyRewardPanel")->GetComponent<Velmora::DailyReward::DailyRewardManager>()->cash;
    EXPECT_GT(cash, 0);
    ASSERT_TRUE(m.Click("/MenuCanvas/DailyRewardPanel/CollectPopup/CollectButton")) << m.error;
    EXPECT_FALSE(m.Shown("/MenuCanvas/DailyRewardPanel/CollectPopup"));
    EXPECT_EQ(m.w.store().GetInt("TotalCash"), cash);
    // The store is checked right after the click, but the top bar gets one more frame to take over
    // the new total.
    m.w.Tick();
    EXPECT_EQ(m.TextOf("/MenuCanvas/TopBar/Cash"), std::to_string(cash));

    ASSERT_TRUE(m.Click("/MenuCanvas/DailyRewardPanel/CloseButton")) << m.error;
    EXPECT_FALSE(m.Shown("/MenuCanvas/DailyRewardPanel"));
    // Click fails on a covered element, so this also proves that the closed panel no longer lies
    // over the Play button.
    EXPECT_TRUE(m.Click(ScenePaths::PlayButton)) << m.error;
}
