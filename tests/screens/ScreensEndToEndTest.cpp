// The route-play loop on the two-city fixture scene, played through the
// screens as a player would: the bus stands at Madrid's departure stop, the
// route list opens, a row is clicked, the passengers board, the bus arrives
// and the revenue statement is paid; Next continues from Berlin, where a
// second level is driven; Next from there ("London" from "Berlin") returns to
// Madrid, where the countdown of the short route runs out; Restart and Home
// close the run.
#include "ScreensScene.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/packages/ads/AdsService.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "gameplay/StoreKeys.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr const char* kComplete = "/UI/GameUI/LevelCompletePanel";

// Waits at the departure stop for the route list and clicks row `row` (0-based).
void ChooseRouteAtStop(ScreensScene& s, int row) {
    ASSERT_TRUE(s.RunUntil([&] { return s.routePanel()->ActiveSelf(); }, 10.0f)) << "the route list opens";
    EXPECT_EQ(s.Panels(), "00001");
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), s.gm->ZeroTime);
    EXPECT_FALSE(s.mainCanvas()->ActiveSelf()) << "the bus controller hides the controls";
    ASSERT_TRUE(s.Click("/UI/GameUI/RouteSelectionPanel/Route" + std::to_string(row) + "/SelectButton"));
    EXPECT_EQ(s.w.store().GetInt(StoreKeys::SelectedPath), row + 1);
    EXPECT_FALSE(s.routePanel()->ActiveSelf());
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), 1.0f);
    EXPECT_TRUE(s.timer->isTimeStart);
    ASSERT_TRUE(s.RunUntil([&] { return s.w.store().GetInt(StoreKeys::RouteSelected) == 2; }, 1.0f))
        << "boarding begins";
}

// Boarding to driving, then the bus stands in the destination zone at `x`
// until the level-complete screen is up.
void DriveTo(ScreensScene& s, float x) {
    ASSERT_TRUE(s.RunUntil([&] { return !s.pc->iSCutScene; }, 22.0f)) << "driving comes back";
    EXPECT_TRUE(s.vehicle->Enabled());
    s.PlaceBus({x, 0.6f, 0});
    ASSERT_TRUE(s.RunUntil([&] { return s.completePanel()->ActiveSelf(); }, 8.0f)) << "the level completes";
}

}  // namespace

TEST(ScreensEndToEndTest, TwoLevelsNextAndATimeOut) {
    ScreensScene s({.city = 1, .adsReady = true});
    SettingsStore& store = s.w.store();
    LogCapture log;
    store.SetInt(StoreKeys::TotalCash, 1000);

    // Level 1, Madrid to Berlin. The rows were filled at start and again when the bus stood.
    s.w.RunSeconds(3.0f);
    ChooseRouteAtStop(s, 0);
    EXPECT_EQ(s.Label("/UI/GameUI/RouteSelectionPanel/Route0/NextStation")->text, "Berlin");
    EXPECT_EQ(s.Label("/UI/GameUI/RouteSelectionPanel/Route0/Distance")->text, "120 KM");
    const std::string shown = s.Label("/UI/GameUI/RouteSelectionPanel/Route0/Time")->text;
    EXPECT_TRUE(shown == "01 Hours 29 Mints" || shown == "01 Hours 30 Mints") << shown;
    EXPECT_EQ(s.Label("/UI/GameUI/RouteSelectionPanel/Route1/Time")->text, "00 Hours 59 Mints");
    EXPECT_EQ(store.GetInt(StoreKeys::HitTrigger), 0) << "the route list took the refill request";
    DriveTo(s, 200.0f);

    // The statement: job money, half of it for the full comfort, the time bonus from the countdown, paid at
    // once.
    const float left = s.timer->RemainingTime;
    EXPECT_GT(left, 250.0f);
    const int bonus = static_cast<int>(std::floor(2.0f * left));
    EXPECT_EQ(s.Label(std::string(kComplete) + "/CurrentCity")->text, "Madrid");
    EXPECT_EQ(s.Label(std::string(kComplete) + "/EndCity")->text, "Berlin");
    EXPECT_EQ(s.Label(std::string(kComplete) + "/DistanceTarvelled")->text, "120 KM");
    EXPECT_EQ(s.Label(std::string(kComplete) + "/Cash")->text, "$ 400");
    EXPECT_EQ(s.Label(std::string(kComplete) + "/PessengerComfort")->text, "$ 200");
    EXPECT_EQ(s.Label(std::string(kComplete) + "/TimeBouns")->text, "$ " + std::to_string(bonus));
    EXPECT_EQ(s.Label(std::string(kComplete) + "/TotalRevenue")->text, "$ " + std::to_string(600 + bonus));
    EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), 1000 + 600 + bonus);
    const int xp1 = store.GetInt(StoreKeys::CurrentXP);
    EXPECT_GE(xp1, 10);
    EXPECT_LE(xp1, 29);
    EXPECT_EQ(store.GetInt(StoreKeys::OldCity), 0);
    EXPECT_EQ(store.GetInt(StoreKeys::OldPath), 0);
    EXPECT_EQ(s.Panels(), "01000");
    EXPECT_FALSE(s.mainCanvas()->ActiveSelf());
    EXPECT_TRUE(s.w.engine().GetSystem<AudioSystem>().Paused());
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), 1.0f) << "the statement does not freeze the scene";
    EXPECT_FALSE(s.timer->isTimeStart);
    EXPECT_TRUE(log.Contains("Ads service: showing 'Interstitial_Android'")) << "the win/lose interstitial";

    // The alighting goes on behind the statement; then Next to the arrival city.
    s.w.RunSeconds(11.0f);
    EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), 1000 + 600 + bonus) << "paid once";
    const Vec3 stood = s.bus->Position();
    ASSERT_TRUE(s.Click(std::string(kComplete) + "/NextButton"));
    EXPECT_EQ(store.GetInt(StoreKeys::CurrentLevel), 2);
    EXPECT_EQ(store.GetInt(StoreKeys::RouteSelected), 0);
    EXPECT_EQ(store.GetInt(StoreKeys::NewPlay), 0) << "the boarding stop acted on it in its update";
    EXPECT_EQ(s.Panels(), "00000");
    EXPECT_TRUE(s.mainCanvas()->ActiveSelf());
    EXPECT_FALSE(s.w.engine().GetSystem<AudioSystem>().Paused());
    EXPECT_TRUE(s.vehicle->Enabled());
    EXPECT_FALSE(s.pc->iSCutScene);
    EXPECT_LT(Math::Distance(s.bus->Position(), stood), 0.5f) << "the bus carries on from where it stopped";
    EXPECT_TRUE(s.Named("BerlinStop")->ActiveSelf());
    EXPECT_FALSE(s.Named("MadridStop")->ActiveSelf()) << "the finished city's stop is retired";
    EXPECT_FALSE(s.Named("MadridBerlinEnd")->ActiveSelf());
    EXPECT_EQ(s.Stop("MadridStop")->psg.size(), 0u) << "the copies are gone";
    for (const char* name : {"Passenger0", "Passenger1", "Passenger2"}) {
        SceneObject* p = s.Named(name);
        EXPECT_TRUE(p->ActiveSelf()) << name;
        EXPECT_GT(p->Position().x, 400.0f) << name << " waits at Berlin";
    }

    // Level 2, Berlin to London, from Berlin's departure stop.
    s.PlaceBus({400.0f, 0.6f, 0});
    ChooseRouteAtStop(s, 0);
    EXPECT_EQ(s.Label("/UI/GameUI/RouteSelectionPanel/StationName")->text, "Berlin Hauptbahnhof");
    EXPECT_EQ(s.Label("/UI/GameUI/RouteSelectionPanel/Route0/CurrentStation")->text, "Berlin");
    EXPECT_EQ(s.Label("/UI/GameUI/RouteSelectionPanel/Route0/NextStation")->text, "London");
    const int cashBefore = store.GetInt(StoreKeys::TotalCash);
    DriveTo(s, 600.0f);
    const int bonus2 = static_cast<int>(std::floor(2.0f * s.timer->RemainingTime));
    EXPECT_EQ(s.Label(std::string(kComplete) + "/EndCity")->text, "London");
    EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), cashBefore + 300 + 150 + bonus2);
    const int xp2 = store.GetInt(StoreKeys::CurrentXP) - xp1;
    EXPECT_GE(xp2, 10);
    EXPECT_LE(xp2, 29);
    EXPECT_EQ(store.GetInt(StoreKeys::OldCity), 1);
    EXPECT_EQ(store.GetInt(StoreKeys::OldPath), 0);

    // "London" from "Berlin" leads back to Madrid.
    s.w.RunSeconds(11.0f);
    ASSERT_TRUE(s.Click(std::string(kComplete) + "/NextButton"));
    EXPECT_EQ(store.GetInt(StoreKeys::CurrentLevel), 1);
    EXPECT_TRUE(s.Named("MadridStop")->ActiveSelf());
    EXPECT_FALSE(s.Named("BerlinStop")->ActiveSelf());

    // Level 3: the short route to London; the countdown runs out.
    s.PlaceBus({0, 0.6f, 0});
    ChooseRouteAtStop(s, 1);
    const int cash = store.GetInt(StoreKeys::TotalCash);
    const int xp = store.GetInt(StoreKeys::CurrentXP);
    ASSERT_TRUE(s.RunUntil([&] { return s.failedPanel()->ActiveSelf(); }, 45.0f)) << "time out";
    EXPECT_EQ(s.Panels(), "00100");
    EXPECT_FLOAT_EQ(s.timer->RemainingTime, 0.0f);
    EXPECT_FALSE(s.timer->isTimeStart);
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), s.gm->ZeroTime);
    EXPECT_EQ(s.Label("/UI/GameUI/LevelFailedPanel/FailedCurrentCity")->text, "Madrid");
    EXPECT_EQ(s.Label("/UI/GameUI/LevelFailedPanel/FailedEndCity")->text, "London");
    EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), cash) << "a failure pays nothing";
    EXPECT_GE(store.GetInt(StoreKeys::CurrentXP) - xp, 5);
    EXPECT_LE(store.GetInt(StoreKeys::CurrentXP) - xp, 9);
    EXPECT_EQ(store.GetInt(StoreKeys::OldCity), 1) << "still the last finished city";
    EXPECT_EQ(log.Count("LevelFailed"), 1);

    // Restart: the same city from its start point.
    s.w.Tick();
    ASSERT_TRUE(s.Click("/UI/GameUI/LevelFailedPanel/RestartButton"));
    EXPECT_EQ(s.Panels(), "00000");
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), 1.0f);
    EXPECT_EQ(store.GetInt(StoreKeys::CurrentLevel), 1);
    EXPECT_TRUE(s.bus->ActiveSelf());
    EXPECT_LT(Math::Distance(s.bus->Position(), s.Named("MadridBusSpawn")->Position()), 0.5f);
    EXPECT_FALSE(s.Named("MadridLondonEnd")->ActiveSelf());
    ChooseRouteAtStop(s, 0);

    // Home: the loading panel alone for 4 seconds, then the menu scene.
    s.w.Tick();
    s.gm->OnClickPause();
    ASSERT_TRUE(s.Click("/UI/GameUI/PausePanel/HomeButton"));
    EXPECT_EQ(s.Panels(), "00010");
    const double home = s.w.time().GameTime();
    ASSERT_TRUE(s.RunUntil([&] { return s.w.engine().ActiveScene()->Name() == "MainMenu"; }, 6.0f));
    EXPECT_GE(s.w.time().GameTime() - home, 4.0);
}
