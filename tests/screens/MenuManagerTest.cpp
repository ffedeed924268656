// The main menu: first-run audio defaults and the music and sound buttons,
// the start of the scene, the panels behind the Back key, the way into play
// through the loading panel, and the cash display.
#include "MenuScene.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeRegistry.h"
#include "gameplay/StoreKeys.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The digits follow MenuScene::Panels(): menu, settings, city selection, quit, loading, store, top
// bar. So "1000001" is the menu panel with the top bar, and the quit confirmation is the one
// screen here that hides the bar. Comparing the whole string also catches a panel that was left
// open by the screen before.
constexpr const char* kMainMenu = "1000001";
constexpr const char* kSettings = "0100001";
constexpr const char* kCities = "0010001";
constexpr const char* kQuit = "0001000";
constexpr const char* kLoading = "0000101";
constexpr const char* kStore = "0000011";

// How many log lines are exactly `text`.
int Exactly(const LogCapture& log, const std::string& text) {
    int n = 0;
    // Whole lines are compared, so a longer message that merely contains the text does not count.
    for (const std::string& line : log.Lines()) n += line == text ? 1 : 0;
    return n;
}

}  // namespace

// Each case gets its own scene, writes only the keys it names, starts the menu and then reads back
// both the store and the button pictures. A stored 1 in isMusicSet counts as a first run just as
// an absent key does, and overrides zeros already stored for music and sound.
TEST(MenuManagerTest, StoredAudioSettingsAtStart) {
    struct Case {
        // Absent and 0 must stay distinct here: with all three keys absent the start turns both
        // sounds on, while isMusicSet at 0 with the other two absent gives off for both.
        std::optional<int32_t> isMusicSet, music, sound;  // before the start; nullopt: absent
        int32_t musicAfter, soundAfter;
        const char *musicSprite, *soundSprite;
    } cases[] = {
        // First run: both on, once per installation.
        {std::nullopt, std::nullopt, std::nullopt, 1, 1, "music on", "sound on"},
        {1, 0, 0, 1, 1, "music on", "sound on"},
        // Later starts keep what the player set.
        {0, 0, 1, 0, 1, "music off", "sound on"},
        {0, 1, 0, 1, 0, "music on", "sound off"},
        // Anything but 1 reads as off and is written back as 0.
        {0, 1, 7, 1, 0, "music on", "sound off"},
        {0, std::nullopt, std::nullopt, 0, 0, "music off", "sound off"},
    };
    for (const Case& c : cases) {
        MenuScene s;
        SettingsStore& store = s.w.store();
        // The keys have to be in place before Start(), which is where the menu reads them.
        if (c.isMusicSet) store.SetInt(StoreKeys::isMusicSet, *c.isMusicSet);
        if (c.music) store.SetInt(StoreKeys::IsMusicAuio, *c.music);
        if (c.sound) store.SetInt(StoreKeys::IsSoundAuio, *c.sound);
        s.Start();
        const std::string at = "case isMusicSet=" + std::to_string(c.isMusicSet.value_or(-1)) +
                               " music=" + std::to_string(c.music.value_or(-1)) +
                               " sound=" + std::to_string(c.sound.value_or(-1));
        // The default of -1 matches no expected value, so a key that the start failed to write
        // shows up as a mismatch instead of passing as 0. The flag must end at 0, or the next
        // start would again count as a first run and discard the player's choice.
        EXPECT_EQ(store.GetInt(StoreKeys::isMusicSet, -1), 0) << at;
        EXPECT_EQ(store.GetInt(StoreKeys::IsMusicAuio, -1), c.musicAfter) << at;
        EXPECT_EQ(store.GetInt(StoreKeys::IsSoundAuio, -1), c.soundAfter) << at;
        EXPECT_EQ(s.SpriteOf(s.musicButton), c.musicSprite) << at;
        EXPECT_EQ(s.SpriteOf(s.soundButton), c.soundSprite) << at;
    }
}

TEST(MenuManagerTest, MusicAndSoundButtonsToggleTheirFlagAndPicture) {
    MenuScene s;
    SettingsStore& store = s.w.store();
    s.Start();
    s.menu->OnClickSetting();
    EXPECT_EQ(s.Panels(), kSettings);

    // Nothing was stored before the start, so the first-run defaults apply and the first press
    // turns the music off.
    s.menu->OnClickMusic();
    EXPECT_EQ(store.GetInt(StoreKeys::IsMusicAuio), 0);
    EXPECT_EQ(s.SpriteOf(s.musicButton), "music off");
    EXPECT_EQ(s.SpriteOf(s.soundButton), "sound on") << "the other button is left alone";
    s.menu->OnClickMusic();
    EXPECT_EQ(store.GetInt(StoreKeys::IsMusicAuio), 1);
    EXPECT_EQ(s.SpriteOf(s.musicButton), "music on");

    s.menu->OnClickSound();
    EXPECT_EQ(store.GetInt(StoreKeys::IsSoundAuio), 0);
    EXPECT_EQ(s.SpriteOf(s.soundButton), "sound off");
    store.SetInt(StoreKeys::IsSoundAuio, 5);  // not 0: the next press turns it off
    s.menu->OnClickSound();
    EXPECT_EQ(store.GetInt(StoreKeys::IsSoundAuio), 0);
    s.menu->OnClickSound();
    EXPECT_EQ(store.GetInt(StoreKeys::IsSoundAuio), 1);
    EXPECT_EQ(s.SpriteOf(s.soundButton), "sound on");
}

TEST(MenuManagerTest, StartThawsTheGameAndPlaysTheMusic) {
    // The limit is 0.1: a scale below it, such as 0.099, counts as frozen and becomes 1, while 0.1
    // itself and anything slower than normal but above it is kept.
    struct Case {
        float scale, after;
    } cases[] = {{0.000001f, 1.0f}, {0.0f, 1.0f}, {0.099f, 1.0f}, {0.1f, 0.1f}, {0.5f, 0.5f}};
    for (const Case& c : cases) {
        MenuScene s;
        AudioSystem& audio = s.w.engine().GetSystem<AudioSystem>();
        audio.SetPaused(true);  // as the gameplay scene's result screens leave it
        s.w.time().SetTimeScale(c.scale);
        s.Start();
        EXPECT_FLOAT_EQ(s.w.time().TimeScale(), c.after) << c.scale;
        EXPECT_FALSE(audio.Paused());
        EXPECT_TRUE(s.music->IsPlaying());
        // Checks that the music has only just begun, with a small margin instead of an exact zero.
        EXPECT_LT(s.music->PlaybackTime(), 0.05f) << "from the start";
        EXPECT_EQ(s.Panels(), kMainMenu);
        EXPECT_EQ(s.w.time().sleepTimeout, Time::kNeverSleep);
    }
}

TEST(MenuManagerTest, BackKeyOnEachScreen) {
    MenuScene s;
    s.Start();

    // Main menu: the quit confirmation freezes time completely; Back again closes it.
    s.PressBack();
    EXPECT_EQ(s.Panels(), kQuit);
    // Compared exactly, since a tiny scale such as 0.000001 would still let time creep forward.
    EXPECT_EQ(s.w.time().TimeScale(), 0.0f);
    s.menu->ShowQuit();  // already up: nothing changes
    EXPECT_EQ(s.Panels(), kQuit);
    // This press is handled while the time scale is 0, so the Back key must work by frames and not
    // by game time.
    s.PressBack();
    EXPECT_EQ(s.Panels(), kMainMenu);
    EXPECT_EQ(s.w.time().TimeScale(), 1.0f);

    // Quit, then NO; quit, then YES.
    s.menu->ShowQuit();
    s.menu->OnClickNO();
    EXPECT_EQ(s.Panels(), kMainMenu);
    EXPECT_EQ(s.w.time().TimeScale(), 1.0f);
    // NO only closes the confirmation; the request to quit is checked after YES at the end of the
    // test.
    EXPECT_FALSE(s.w.engine().QuitRequested());

    // Settings: back to the main menu.
    s.menu->OnClickSetting();
    s.PressBack();
    EXPECT_EQ(s.Panels(), kMainMenu);

    // Store and city selection: nothing, unless the store's message box is up.
    for (void (MenuManager::*open)() : {&MenuManager::Store, &MenuManager::ShowLevelSelection}) {
        (s.menu->*open)();
        // The string is taken after opening, so one check serves both screens. The message box has
        // no digit in it and is checked separately. On the city selection its parent, the store
        // panel, is hidden, yet ActiveSelf still reports the box's own flag, and Back clears it
        // there too.
        const std::string panels = s.Panels();
        s.PressBack();
        EXPECT_EQ(s.Panels(), panels);
        s.dialogue->SetActive(true);
        s.PressBack();
        EXPECT_FALSE(s.dialogue->ActiveSelf());
        EXPECT_EQ(s.Panels(), panels);
    }

    // Loading: nothing.
    s.menu->LoadGamePlay();
    s.PressBack();
    EXPECT_EQ(s.Panels(), kLoading);

    // YES is called directly while the loading panel is up; it leaves a request in the engine that
    // the test can read.
    s.menu->OnClickYES();
    EXPECT_TRUE(s.w.engine().QuitRequested());
}

TEST(MenuManagerTest, PlayShowsTheLoadingPanelThenTheStore) {
    MenuScene s;
    s.Start();
    s.menu->OnclickPlay();
    EXPECT_EQ(s.Panels(), kLoading);
    EXPECT_TRUE(s.music->IsSourcePaused()) << "the music pauses while the loading panel is up";
    EXPECT_TRUE(s.scenery->ActiveSelf());

    // The two steps bracket the wait: the loading panel must still be up after 1.45 game seconds,
    // and the store must follow within a further 0.2. A change to the delay has to move both
    // numbers.
    s.RunGameSeconds(1.45);
    EXPECT_EQ(s.Panels(), kLoading);
    ASSERT_TRUE(s.RunUntil([&] { return s.Panels() == kStore; }, 0.2f));
    EXPECT_TRUE(s.music->IsPlaying());
    EXPECT_TRUE(s.showroom->ActiveSelf());
    EXPECT_FALSE(s.scenery->ActiveSelf());
    // The scene creates its bus models hidden, so the single 1 shows that opening the store
    // brought up the first bus.
    EXPECT_EQ(s.Models(), "10000");

    // The store opens with its message box closed.
    s.store->ShowDialogue("Purchased!", false);
    // Leaving the store hides its panel but not the box's own flag, so the box would reappear with
    // the panel if Store() did not close it.
    s.menu->ShowMenu();
    EXPECT_FALSE(s.showroom->ActiveSelf());
    EXPECT_TRUE(s.dialogue->ActiveSelf()) << "only opening the store closes the message box";
    s.menu->Store();
    EXPECT_FALSE(s.dialogue->ActiveSelf());
    EXPECT_EQ(s.Panels(), kStore);
}

TEST(MenuManagerTest, StoreBackShowsTheLoadingPanelThenTheMainMenu) {
    MenuScene s;
    s.Start();
    s.menu->Store();
    // Created after the store is opened, so that only lines logged from the Back press onward are
    // counted.
    LogCapture log;
    s.store->BackToMenu();
    EXPECT_EQ(s.Panels(), kLoading);
    EXPECT_TRUE(s.music->IsSourcePaused());
    s.RunGameSeconds(1.95);
    EXPECT_EQ(s.Panels(), kLoading);
    // "Back" is logged when the wait ends, not when the button is pressed: none at 1.95 seconds,
    // one once the main menu is up.
    EXPECT_EQ(Exactly(log, "Back"), 0);
    ASSERT_TRUE(s.RunUntil([&] { return s.Panels() == kMainMenu; }, 0.2f));
    EXPECT_EQ(Exactly(log, "Back"), 1);
    EXPECT_FALSE(s.showroom->ActiveSelf());
    EXPECT_TRUE(s.scenery->ActiveSelf());
    EXPECT_TRUE(s.music->IsPlaying());

    // Another text leaves the loading panel up, and says so.
    s.menu->Loading("Garage");
    // Three seconds is longer than the waits for the store and the main menu tested above, so a
    // panel still up means that no screen is coming.
    s.RunGameSeconds(3.0);
    EXPECT_EQ(s.Panels(), kLoading);
    EXPECT_TRUE(log.Contains("no screen follows the loading of \"Garage\""));
}

TEST(MenuManagerTest, CityPickerLeadsBackToTheStoreAndOnToGamePlay) {
    MenuScene s;
    bool built = false;
    // The builder only sets the flag and reports success with an empty scene, which lets the test
    // see when GamePlay is built without any gameplay objects.
    s.w.engine().RegisterScene("GamePlay", [&](Scene&, std::string&) {
        built = true;
        return true;
    });
    s.Start();
    s.menu->ShowLevelSelection();
    EXPECT_EQ(s.Panels(), kCities);
    EXPECT_FALSE(s.showroom->ActiveSelf());

    s.picker->onClickBack();
    EXPECT_EQ(s.Panels(), kStore);
    s.menu->ShowLevelSelection();

    s.picker->OnClickNext();
    EXPECT_EQ(s.Panels(), kLoading);
    EXPECT_TRUE(s.music->IsSourcePaused());
    s.RunGameSeconds(3.95);
    // Just before the wait ends no scene has been asked for yet, so the request is made after the
    // delay and not on the press of Next.
    EXPECT_EQ(s.menu->PendingSceneName(), "");
    EXPECT_FALSE(built);
    // The active scene is fetched anew on each check because the switch replaces it.
    ASSERT_TRUE(s.RunUntil([&] { return s.w.engine().ActiveScene()->Name() == "GamePlay"; }, 0.5f));
    EXPECT_TRUE(built);
}

TEST(MenuManagerTest, CashDisplayFollowsTheStoredCash) {
    MenuScene s;
    SettingsStore& store = s.w.store();
    s.Start();
    EXPECT_EQ(s.menuCash->text, "0");
    struct Case {
        int32_t stored;
        const char* shown;
    } cases[] = {{1500, "1500"}, {250, "250"}, {-40, "-40"}, {16777216, "16777216"}};
    // One scene serves all the cases, so the display has to follow falls and negative amounts as
    // well as rises. 16777216 is 2^24, up to which a float holds each whole number exactly, so the
    // comparison with _TotalCash loses nothing.
    for (const Case& c : cases) {
        store.SetInt(StoreKeys::TotalCash, c.stored);
        s.w.Tick();
        EXPECT_EQ(s.menuCash->text, c.shown);
        EXPECT_FLOAT_EQ(s.menu->_TotalCash, static_cast<float>(c.stored));
    }
}

TEST(MenuManagerTest, WatchVideoOnlyLogs) {
    MenuScene s;
    s.Start();
    // Capturing starts after Start(), so lines logged during the start do not upset the count of
    // one below.
    LogCapture log;
    s.menu->WatchVideo();
    s.menu->OnClickShare();
    s.menu->OnClickMoreGames();
    EXPECT_EQ(Exactly(log, "Video"), 1);
    EXPECT_EQ(log.Lines().size(), 1u) << "share and more games do nothing";
    EXPECT_EQ(s.Panels(), kMainMenu);
}

TEST(MenuManagerTest, ButtonsReachTheScreensByTheirNames) {
    MenuScene s;
    s.Start();
    const TypeRegistry& reg = TypeRegistry::Global();
    std::string error;
    // Methods are looked up by string and take their arguments as JSON. The seven flags stand in
    // the same order as the digits of Panels(), so true at the second and last places gives the
    // settings screen with the top bar.
    ASSERT_TRUE(reg.Invoke(*s.menu, "PanelActivity",
                           JsonValue::array({false, true, false, false, false, false, true}), nullptr,
                           nullptr, &error))
        << error;
    EXPECT_EQ(s.Panels(), kSettings);
    ASSERT_TRUE(reg.Invoke(*s.menu, "Loading", JsonValue::array({"Store"}), nullptr, nullptr, &error))
        << error;
    EXPECT_EQ(s.Panels(), kLoading);
    ASSERT_TRUE(
        reg.Invoke(*s.store, "ShowDialogue", JsonValue::array({"Hello", false}), nullptr, nullptr, &error))
        << error;
    EXPECT_EQ(s.dialogueText->text, "Hello");
    JsonValue loader;
    ASSERT_TRUE(reg.GetField(*s.menu, "asyncLoader", nullptr, loader, &error)) << error;
    EXPECT_EQ(loader, "");
    // A renamed member would still compile but no longer be found by its string, which is what
    // this loop catches.
    for (const char* field :
         {"_Name", "_Price", "_horsePower", "_Element", "speed", "acceleration", "breaking", "handling"})
        EXPECT_NE(reg.Find("_StoreElementProperties")->FindField(field), nullptr) << field;
}
