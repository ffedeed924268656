// The gameplay scene's screen manager on the two-city fixture: the revenue
// statement and what it pays, the level-failed screen, the Next table and the
// Next, Restart and Home flows, pause and resume, and stored numbers outside
// the configured tables.
#include "ScreensScene.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/ui/Text.h"
#include "gameplay/PassengerComfort.h"
#include "gameplay/StoreKeys.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The three objects of Madrid's route 1. A restart hides them together, while completing the level
// hides the first two and leaves the end active.
constexpr const char* kMadridBerlin[] = {"MadridBerlinMarkers", "MadridBerlinSprite", "MadridBerlinEnd"};

bool AudioPaused(ScreensScene& s) {
    return s.w.engine().GetSystem<AudioSystem>().Paused();
}

// Route `path` of the stored city chosen and set up, as the route list does.
void SetUpRoute(ScreensScene& s, int path) {
    // The city comes from CurrentLevel, so a test that wants another city stores it before calling
    // this. Next and Restart put RouteSelected back to 0, which is why the loops below set the
    // route up again on each pass.
    s.w.store().SetInt(StoreKeys::SelectedPath, path);
    s.gc->_GameController(s.w.store().GetInt(StoreKeys::CurrentLevel), path);
    s.w.store().SetInt(StoreKeys::RouteSelected, 1);
}

SceneObject* Marker(ScreensScene& s, const char* stop) {
    // The marker is found by its position among the stop's children, so reordering them in the
    // fixture would make these tests look at another object.
    return s.Named(stop)->GetChild(1);
}

}  // namespace

TEST(GameManagerTest, StatementForTheTimeLeftAndTheComfort) {
    // The job pays 400. Full comfort adds half of that, 200, and less comfort a matching share: 37
    // gives 74. Each second left adds 2, with the fraction dropped after doubling: 37.8 gives 75.6
    // and so 75, and 0.4 gives 0.8 and so 0. The first total is 400 + 200 + 75 = 675.
    struct Case {
        float left;
        float comfort;  // at arrival
        const char* comfortLine;
        const char* bonus;
        const char* total;
        int32_t paid;
    } cases[] = {{37.8f, 100.0f, "$ 200", "$ 75", "$ 675", 675},
                 {0.0f, 37.0f, "$ 74", "$ 0", "$ 474", 474},
                 {0.4f, 0.0f, "$ 0", "$ 0", "$ 400", 400}};
    for (const Case& c : cases) {
        ScreensScene s;
        SettingsStore& store = s.w.store();
        LogCapture log;
        s.StartWithBusAway();
        SetUpRoute(s, 1);
        // Hidden first, so that finding it active at the end proves the completion brought it
        // back.
        Marker(s, "MadridStop")->SetActive(false);
        // A balance other than 0 shows that the revenue is added to the cash and does not replace
        // it.
        store.SetInt(StoreKeys::TotalCash, 1000);
        s.timer->RemainingTime = c.left;
        s.pc->pessengerComfort = c.comfort;

        s.gm->showlevelComplete();
        EXPECT_EQ(s.gm->currentCity->text, "Madrid");
        EXPECT_EQ(s.gm->endCity->text, "Berlin");
        EXPECT_EQ(s.gm->distanceTarvelled->text, "120 KM");
        EXPECT_EQ(s.gm->cash->text, "$ 400");
        EXPECT_EQ(s.gm->pessengerComfort->text, c.comfortLine) << c.comfort;
        EXPECT_EQ(s.gm->pessengerComfortMoney, PassengerComfort::ComfortMoney(400, c.comfort));
        EXPECT_EQ(s.gm->timeBouns->text, c.bonus) << c.left;
        EXPECT_EQ(s.gm->totalRevenue->text, c.total) << c.left;
        EXPECT_EQ(s.gm->jobMoney, 400);
        EXPECT_EQ(s.gm->totalRevenueMoney, c.paid);
        EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), 1000 + c.paid);
        EXPECT_EQ(store.GetInt(StoreKeys::OldCity), 0);
        EXPECT_EQ(store.GetInt(StoreKeys::OldPath), 0);
        // The screen: statement alone, controls hidden, sound paused, time running.
        EXPECT_EQ(s.Panels(), "01000");
        EXPECT_FALSE(s.mainCanvas()->ActiveSelf());
        EXPECT_TRUE(AudioPaused(s));
        EXPECT_FLOAT_EQ(s.w.time().TimeScale(), 1.0f);
        EXPECT_FALSE(s.timer->isTimeStart);
        // The finished route's objects go, the departure stop's marker comes back.
        EXPECT_FALSE(s.Named("MadridBerlinMarkers")->ActiveSelf());
        EXPECT_FALSE(s.Named("MadridBerlinSprite")->ActiveSelf());
        EXPECT_TRUE(s.Named("MadridBerlinEnd")->ActiveSelf()) << "the bus stops retire the destination";
        EXPECT_TRUE(Marker(s, "MadridStop")->ActiveSelf());
        EXPECT_TRUE(log.Contains("Hi I am here"));
    }
}

TEST(GameManagerTest, CashAndExperienceOncePerCompletion) {
    ScreensScene s;
    SettingsStore& store = s.w.store();
    s.StartWithBusAway();
    std::set<int> gains;
    for (int level = 0; level < 30; ++level) {
        SetUpRoute(s, 1);
        s.timer->RemainingTime = 10.0f;  // $ 20 of time bonus, and $ 200 for full comfort
        const int cash = store.GetInt(StoreKeys::TotalCash);
        const int xp = store.GetInt(StoreKeys::CurrentXP);
        s.gm->showlevelComplete();
        // 400 for the job, 200 for full comfort and 2 x 10 for the time left. The restart at the
        // end of each pass refills the comfort, so the sum stays the same.
        ASSERT_EQ(store.GetInt(StoreKeys::TotalCash), cash + 620);
        const int gain = store.GetInt(StoreKeys::CurrentXP) - xp;
        ASSERT_GE(gain, 10);
        ASSERT_LE(gain, 29);
        gains.insert(gain);
        // Asked again while the statement is up (or failed behind it): nothing more is paid.
        s.gm->showlevelComplete();
        s.gm->showLevelFailed();
        ASSERT_EQ(store.GetInt(StoreKeys::TotalCash), cash + 620);
        ASSERT_EQ(store.GetInt(StoreKeys::CurrentXP), xp + gain);
        ASSERT_EQ(s.Panels(), "01000");
        // The restart takes the statement down and lets the next completion pay again. Without it
        // the second pass would gain nothing.
        s.gm->OnClickRestart();
    }
    // Thirty draws from the 20 values 10 to 29 give more than five different ones almost surely,
    // while a fixed amount would give one.
    EXPECT_GT(gains.size(), 5u) << "the experience is drawn at random";
}

TEST(GameManagerTest, FailureAddsExperienceOnly) {
    ScreensScene s;
    SettingsStore& store = s.w.store();
    s.StartWithBusAway();
    store.SetInt(StoreKeys::TotalCash, 500);
    // 7 and 8 are marks that a failure must leave alone, since it records no finished route.
    store.SetInt(StoreKeys::OldCity, 7);
    store.SetInt(StoreKeys::OldPath, 8);
    std::set<int> gains;
    for (int level = 0; level < 20; ++level) {
        SetUpRoute(s, 2);
        const int xp = store.GetInt(StoreKeys::CurrentXP);
        s.gm->showLevelFailed();
        const int gain = store.GetInt(StoreKeys::CurrentXP) - xp;
        // A failure gives 5 to 9, less than the smallest gain of 10 for a completed level.
        ASSERT_GE(gain, 5);
        ASSERT_LE(gain, 9);
        gains.insert(gain);
        ASSERT_EQ(s.Panels(), "00100");
        ASSERT_FLOAT_EQ(s.w.time().TimeScale(), s.gm->ZeroTime);
        ASSERT_FALSE(s.mainCanvas()->ActiveSelf());
        ASSERT_TRUE(AudioPaused(s));
        ASSERT_FALSE(s.timer->isTimeStart);
        ASSERT_EQ(s.gm->failedCurrentCity->text, "Madrid");
        ASSERT_EQ(s.gm->failedEndCity->text, "London");
        // Comfort used up fails the level on every frame: the screen is up once.
        s.pc->pessengerComfort = 0.0f;
        // Each of these frames finds the comfort at 0 and the level already failed. The experience
        // must not grow again.
        s.w.Ticks(5);
        ASSERT_EQ(store.GetInt(StoreKeys::CurrentXP), xp + gain);
        s.gm->OnClickRestart();
    }
    EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), 500);
    EXPECT_EQ(store.GetInt(StoreKeys::OldCity), 7);
    EXPECT_EQ(store.GetInt(StoreKeys::OldPath), 8);
    EXPECT_GT(gains.size(), 2u);
}

TEST(GameManagerTest, NextCityTable) {
    // Madrid, Berlin, Vienna and Rome are cities 1 to 4 as arrivals, wherever the bus came from.
    // London has no number of its own, so the departure decides: Berlin leads to 1, and Madrid,
    // Vienna and Rome lead to 2. 0 means no match. Names are compared exactly, so "madrid" and
    // "Madrid " fail.
    struct Case {
        const char* end;
        const char* current;
        int32_t city;
    } cases[] = {
        {"Madrid", "Rome", 1},   {"Madrid", "", 1},        {"Berlin", "Madrid", 2},
        {"Vienna", "Berlin", 3}, {"Rome", "Madrid", 4},    {"London", "Madrid", 2},
        {"London", "Berlin", 1}, {"London", "Vienna", 2},  {"London", "Rome", 2},
        {"London", "London", 0}, {"London", "madrid", 0},  {"Paris", "Madrid", 0},
        {"madrid", "Berlin", 0}, {"Madrid ", "Berlin", 0}, {"", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameManager::NextCityNumber(c.end, c.current), c.city) << c.end << " from " << c.current;
}

TEST(GameManagerTest, NextReadsTheStatementLabels) {
    ScreensScene s;
    SettingsStore& store = s.w.store();
    s.StartWithBusAway();
    struct Case {
        const char* end;
        const char* current;
        int32_t before;
        int32_t after;
    } cases[] = {
        {"London", "Madrid", 1, 2}, {"London", "Berlin", 2, 1}, {"London", "Vienna", 1, 2},
        {"London", "Rome", 1, 2},   {"Madrid", "Berlin", 2, 1}, {"Berlin", "Madrid", 1, 2},
        {"Paris", "Madrid", 2, 2},  // an arrival outside the table repeats the departure city
        {"london", "Berlin", 1, 1},
    };
    for (const Case& c : cases) {
        // In the rows that find a city the stored number starts out different from the expected
        // one, so a press that did nothing would be noticed.
        store.SetInt(StoreKeys::CurrentLevel, c.before);
        // No level is completed here: Next works from the text on the two labels, not from the
        // stored route. Changing how these labels are worded would therefore change where Next
        // leads.
        s.gm->endCity->SetText(c.end);
        s.gm->currentCity->SetText(c.current);
        s.gm->OnClickNext();
        EXPECT_EQ(store.GetInt(StoreKeys::CurrentLevel), c.after) << c.end << " from " << c.current;
        EXPECT_EQ(store.GetInt(StoreKeys::NewPlay), 1);
        // Cleared so that the next row has to set it again itself, including the rows that repeat
        // the departure city.
        store.SetInt(StoreKeys::NewPlay, 0);
    }
}

TEST(GameManagerTest, NextLeavesTheBusWhereItStands) {
    ScreensScene s;
    SettingsStore& store = s.w.store();
    s.StartWithBusAway();
    SetUpRoute(s, 1);
    s.w.Ticks(3);
    // The cut scene takes driving away, so the camera, body and vehicle checks further down show
    // that Next gives it back.
    s.pc->CutScene();  // as the alighting left it
    s.pc->pessengerComfort = 40.0f;
    store.SetInt(StoreKeys::RouteSelected, 2);
    s.gm->showlevelComplete();
    const Vec3 stood = s.bus->Position();

    s.gm->OnClickNext();
    EXPECT_EQ(store.GetInt(StoreKeys::CurrentLevel), 2) << "arrival Berlin";
    EXPECT_EQ(store.GetInt(StoreKeys::RouteSelected), 0);
    EXPECT_EQ(store.GetInt(StoreKeys::NewPlay), 1) << "until a bus stop acts on it";
    EXPECT_EQ(store.GetInt(StoreKeys::Restart), 0);
    EXPECT_EQ(store.GetInt(StoreKeys::SelectedPath), 1) << "kept until the next choice";
    EXPECT_FLOAT_EQ(s.pc->pessengerComfort, 100.0f);
    // The waiting group is moved to the new city's spawn point, while the bus is not moved at all.
    EXPECT_LT(Math::Distance(s.Named("Pessengers")->Position(), s.Named("BerlinGroupSpawn")->Position()),
              1e-4f);
    EXPECT_FALSE(s.timer->isTimeStart);
    EXPECT_EQ(s.Panels(), "00000");
    EXPECT_TRUE(s.mainCanvas()->ActiveSelf());
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), 1.0f);
    EXPECT_FALSE(AudioPaused(s));
    // Driving back, where the bus stands.
    EXPECT_TRUE(s.pc->drivingCam->ActiveSelf());
    EXPECT_FALSE(s.pc->fadeCam->ActiveSelf());
    EXPECT_FALSE(s.pc->iSCutScene);
    EXPECT_FALSE(s.busBody->IsKinematic());
    EXPECT_TRUE(s.vehicle->Enabled());
    // Exact equality holds because no frame has run since the press. After the ticks below the
    // body is under physics again and may settle a little, hence the 0.5 there.
    EXPECT_EQ(s.bus->Position(), stood);
    // The new city's departure stop, no route yet.
    EXPECT_TRUE(s.Named("BerlinStop")->ActiveSelf());
    // Berlin's stop is ready, but the end of its route stays hidden until a route is chosen.
    EXPECT_FALSE(s.Named("BerlinLondonEnd")->ActiveSelf());
    s.w.Ticks(3);
    EXPECT_LT(Math::Distance(s.bus->Position(), stood), 0.5f);
    EXPECT_TRUE(s.vehicle->Enabled()) << "nothing takes driving away again";
}

TEST(GameManagerTest, RestartPutsTheBusBackAtTheStart) {
    ScreensScene s;
    SettingsStore& store = s.w.store();
    s.StartWithBusAway();
    SetUpRoute(s, 1);
    s.w.Ticks(3);
    // A count other than 0 makes its reset by the restart visible.
    s.pc->pickDropCount = 1;
    s.gm->showLevelFailed();
    Marker(s, "MadridStop")->SetActive(false);
    for (const char* name : kMadridBerlin) ASSERT_TRUE(s.Named(name)->ActiveSelf()) << name;
    s.pc->pessengerComfort = 0.0f;

    s.gm->OnClickRestart();
    // Restart and NewPlay are separate requests: this button raises the first and leaves the
    // second at 0, and Next does the opposite.
    EXPECT_EQ(store.GetInt(StoreKeys::Restart), 1) << "until a bus stop acts on it";
    EXPECT_EQ(store.GetInt(StoreKeys::NewPlay), 0);
    EXPECT_EQ(store.GetInt(StoreKeys::RouteSelected), 0);
    EXPECT_EQ(store.GetInt(StoreKeys::CurrentLevel), 1);
    EXPECT_FLOAT_EQ(s.pc->pessengerComfort, 100.0f);
    EXPECT_FALSE(s.timer->isTimeStart);
    EXPECT_TRUE(Marker(s, "MadridStop")->ActiveSelf());
    for (const char* name : kMadridBerlin) EXPECT_FALSE(s.Named(name)->ActiveSelf()) << name;
    // Hidden and shown again by the set-up, at the city's start point.
    EXPECT_TRUE(s.bus->ActiveSelf());
    EXPECT_EQ(s.pc->pickDropCount, 0) << "the bus was enabled again";
    // Here the bus is moved to the spawn point, unlike Next, which leaves it where it stands.
    EXPECT_LT(Math::Distance(s.bus->Position(), s.Named("MadridBusSpawn")->Position()), 1e-3f);
    // IsStart asks for one placement of the bus and is cleared when that is done. Left set, it
    // would ask for the bus to be moved again at a later set-up.
    EXPECT_FALSE(s.gc->IsStart) << "the set-up used it";
    EXPECT_EQ(s.Panels(), "00000");
    EXPECT_TRUE(s.mainCanvas()->ActiveSelf());
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), 1.0f);
    EXPECT_FALSE(AudioPaused(s)) << "the player drives into the stop with sound";
    EXPECT_FALSE(s.pc->iSCutScene) << "the driver is aboard: driving comes back at once";
}

TEST(GameManagerTest, HomeShowsTheLoadingPanelForFourSeconds) {
    ScreensScene s;
    s.StartWithBusAway();
    s.gm->showLevelFailed();
    s.gm->OnClickHome();
    EXPECT_EQ(s.Panels(), "00010");
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), 1.0f);
    // Taken after the press, which sets the time scale back to 1. The failed screen had all but
    // stopped game time, and a wait counted in it would not end.
    const double home = s.w.time().GameTime();
    // Just short of the four seconds: the old scene must still be active, with no other scene even
    // asked for.
    s.w.RunSeconds(3.96f);
    EXPECT_EQ(s.w.engine().ActiveScene()->Name(), "GamePlay");
    EXPECT_EQ(s.gm->PendingSceneName(), "");
    EXPECT_EQ(s.Panels(), "00010");
    ASSERT_TRUE(s.RunUntil([&] { return s.w.engine().ActiveScene()->Name() == "MainMenu"; }, 1.0f));
    // The small allowance covers rounding in the sum of the frame times.
    EXPECT_GE(s.w.time().GameTime() - home, 4.0 - 1e-6);
    // The menu's city picker highlights the stored city.
    s.w.Tick();
    EXPECT_TRUE(s.Named("MadridPicture")->ActiveSelf());
    EXPECT_FALSE(s.Named("BerlinPicture")->ActiveSelf());
}

TEST(GameManagerTest, PauseHoldsTheCountdownAndResumeGoesOn) {
    ScreensScene s;
    s.StartWithBusAway();
    SetUpRoute(s, 1);
    s.w.Ticks(10);
    ASSERT_TRUE(s.timer->isTimeStart);

    s.gm->OnClickPause();
    EXPECT_EQ(s.Panels(), "10000");
    EXPECT_TRUE(s.gm->isPause);
    EXPECT_TRUE(AudioPaused(s));
    EXPECT_FALSE(s.mainCanvas()->ActiveSelf());
    // The scale is tiny but not 0: two seconds of frames add about 0.000002 seconds of game time,
    // far below the 0.0001 allowed for the countdown.
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), 0.000001f);
    const float held = s.timer->RemainingTime;
    const double game = s.w.time().GameTime();
    s.w.RunSeconds(2.0f);
    EXPECT_GT(s.w.time().GameTime(), game) << "almost still, not frozen";
    EXPECT_NEAR(s.timer->RemainingTime, held, 1e-4f);

    s.gm->OnClickResume();
    EXPECT_EQ(s.Panels(), "00000");
    // isPause follows the panel switch, and Resume does not go through it. The flag therefore
    // stays true while the game runs and cannot be read as "paused now".
    EXPECT_TRUE(s.gm->isPause) << "resume hides the panel directly";
    EXPECT_FALSE(AudioPaused(s));
    EXPECT_TRUE(s.mainCanvas()->ActiveSelf());
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), 1.0f);
    s.w.RunSeconds(1.0f);
    EXPECT_NEAR(s.timer->RemainingTime, held - 1.0f, 0.05f) << "no jump";

    // The bindable pause freezes time only.
    s.gm->showPause();
    EXPECT_EQ(s.Panels(), "10000");
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), 0.000001f);
    EXPECT_FALSE(AudioPaused(s));
    EXPECT_TRUE(s.mainCanvas()->ActiveSelf());
}

TEST(GameManagerTest, RouteSelectionAndThePanelSwitch) {
    ScreensScene s;
    s.StartWithBusAway();
    s.gm->ShowRouteSelection();
    // Asking a second time must leave the same state as asking once.
    s.gm->ShowRouteSelection();
    EXPECT_EQ(s.Panels(), "00001");
    EXPECT_TRUE(AudioPaused(s));
    EXPECT_FLOAT_EQ(s.w.time().TimeScale(), 0.000001f);
    EXPECT_TRUE(s.mainCanvas()->ActiveSelf()) << "the bus controller hides its own canvas";

    // The arguments are in the order of the digits in Panels(), so this call gives "10101". The
    // first one also sets isPause, which showLoading clears again below.
    s.gm->SetActivePanel(true, false, true, false, true);
    EXPECT_EQ(s.Panels(), "10101");
    EXPECT_TRUE(s.gm->isPause);
    s.gm->showLoading();
    EXPECT_EQ(s.Panels(), "00010");
    EXPECT_FALSE(s.gm->isPause);
}

TEST(GameManagerTest, StoredNumbersOutsideTheTablesChangeNothing) {
    ScreensScene s;
    SettingsStore& store = s.w.store();
    LogCapture log;
    s.StartWithBusAway();
    // The fixture has cities 1 and 2, counted from 1, so 0 and 3 are the nearest numbers outside.
    // The lowest int would overflow if 1 were taken off before the check. It is written as a
    // subtraction because 2147483648 does not fit an int.
    struct Case {
        int32_t city, path;
    } cases[] = {{0, 1}, {3, 1}, {-2147483647 - 1, 1}, {2147483647, 1}, {1, 0}, {1, 3}, {2, -1}};
    store.SetInt(StoreKeys::TotalCash, 50);
    store.SetInt(StoreKeys::OldCity, 7);
    s.gm->endCity->SetText("-");
    for (const Case& c : cases) {
        store.SetInt(StoreKeys::CurrentLevel, c.city);
        store.SetInt(StoreKeys::SelectedPath, c.path);
        // Cleared so that each pair must log its own refusal and cannot pass on the message of the
        // pair before.
        log.Clear();
        s.gm->showlevelComplete();
        EXPECT_EQ(s.Panels(), "00000") << c.city << "/" << c.path;
        EXPECT_EQ(store.GetInt(StoreKeys::TotalCash), 50);
        EXPECT_EQ(store.GetInt(StoreKeys::CurrentXP), 0);
        EXPECT_EQ(store.GetInt(StoreKeys::OldCity), 7);
        EXPECT_EQ(s.gm->endCity->text, "-");
        EXPECT_TRUE(log.Contains("nothing changes")) << c.city << "/" << c.path;
    }

    // Restart and Next need a configured city; a route outside the city only skips hiding it.
    store.SetInt(StoreKeys::CurrentLevel, 3);
    s.gm->OnClickRestart();
    s.gm->OnClickNext();
    EXPECT_EQ(store.GetInt(StoreKeys::Restart), 0);
    EXPECT_EQ(store.GetInt(StoreKeys::NewPlay), 0);
    EXPECT_EQ(store.GetInt(StoreKeys::CurrentLevel), 3);
    s.gm->currentCity->SetText("Madrid");
    s.gm->endCity->SetText("Vienna");  // city 3: not configured here
    store.SetInt(StoreKeys::CurrentLevel, 1);
    // The table turns Vienna into 3, and that result is checked against the configured cities as
    // well. The stored city stays 1 and no new play is requested.
    s.gm->OnClickNext();
    EXPECT_EQ(store.GetInt(StoreKeys::CurrentLevel), 1);
    EXPECT_EQ(store.GetInt(StoreKeys::NewPlay), 0);
    store.SetInt(StoreKeys::SelectedPath, 7);
    // Route 7 does not exist, but the city does, and that is enough to restart. Refusing here
    // would leave the player stuck on the result screen.
    s.gm->OnClickRestart();
    EXPECT_EQ(store.GetInt(StoreKeys::Restart), 1);
    EXPECT_TRUE(log.Contains("no route objects to hide"));

    // A failure still fails, without the names it cannot read.
    store.SetInt(StoreKeys::SelectedPath, 0);
    s.gm->failedEndCity->SetText("-");
    // City 1 is valid and route 0 is not, so the departure is named and the arrival label keeps
    // its "-". The experience is still given.
    s.gm->showLevelFailed();
    EXPECT_EQ(s.Panels(), "00100");
    EXPECT_EQ(s.gm->failedCurrentCity->text, "Madrid");
    EXPECT_EQ(s.gm->failedEndCity->text, "-");
    EXPECT_GE(store.GetInt(StoreKeys::CurrentXP), 5);
}

// The level-failed screen says why: the passengers' comfort, or else the time, ran out.
TEST(GameManagerTest, TheFailedScreenSaysWhatRanOut) {
    ScreensScene s;
    s.StartWithBusAway();
    Text* reason = s.w.Create("FailedReason")->AddComponent<Text>();
    s.gm->failedReason = reason;

    SetUpRoute(s, 1);
    // The comfort is still full, so the time is the one thing that has run out.
    s.timer->RemainingTime = 0.0f;
    s.gm->showLevelFailed();
    EXPECT_EQ(reason->text, "The time ran out before you reached the stop.");
    s.gm->OnClickRestart();

    // Riding passengers whose comfort the driving uses up: the bus fails the level, and nothing is paid.
    SetUpRoute(s, 1);
    // Time is left on the clock, so the failure below can come from the comfort alone.
    s.timer->RemainingTime = 30.0f;
    auto* comfort = s.pc->Object().AddComponent<PassengerComfort>();
    s.pc->sitPessenger = true;
    s.pc->iSCutScene = false;
    s.w.Tick();
    const int32_t cash = s.w.store().GetInt(StoreKeys::TotalCash);
    // The panels are checked before each charge, so two of the dearest crashes must leave some
    // comfort and the third must use up the rest.
    for (int crash = 0; crash < 3; ++crash) {
        EXPECT_EQ(s.Panels(), "00000") << crash;
        comfort->Charge(PassengerComfort::Cause::Crash, ComfortRules::kCrashCostMost);
        s.w.Tick();
    }
    // The comfort stops at exactly 0 even if the last charge is more than what was left.
    EXPECT_EQ(s.pc->pessengerComfort, 0.0f);
    EXPECT_EQ(s.Panels(), "00100");
    EXPECT_EQ(reason->text, "The passengers' comfort ran out. Brake gently and take corners slowly.");
    EXPECT_EQ(s.w.store().GetInt(StoreKeys::TotalCash), cash);
    // Restart: comfort is full again and the level runs on.
    s.gm->OnClickRestart();
    s.w.Ticks(3);
    EXPECT_EQ(s.pc->pessengerComfort, 100.0f);
    // The third digit is the failed panel. It is checked after three frames because comfort left
    // at 0 would have failed the level again by then.
    EXPECT_EQ(s.Panels()[2], '0') << "the failed screen is gone";
}
