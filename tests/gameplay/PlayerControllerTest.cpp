/*
 * Drives the bus controller through its stop zones: boarding at the departure stop, alighting at
 * the destination, and the rules that hold either back. A test puts the bus into a zone, runs
 * frames, and reads the outcome from the stored settings, the recorded screen calls, the door's
 * toggle count and the cameras. Both stops follow a timetable of delayed calls on game time, so
 * checks are placed just before and after each expected moment. The stored route state decides
 * what the departure zone does, and leaving a zone makes the bus ready to react again. Tests that
 * involve the vehicle package build the scene with it; the others do without.
 */
#include "RouteScene.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/packages/vehicle/VehicleCamera.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/reflect/TypeRegistry.h"
#include "gameplay/StoreKeys.h"

#include <gtest/gtest.h>

namespace {

// The scene started, the bus (without the vehicle package) held outside every zone.
struct BusAtStops : RouteScene {
    // The start-up frames may already have called screens or written settings, so the records are
    // cleared after them. Every test then begins with no screen calls, "HitTrigger" at 0 and the
    // play canvas showing.
    BusAtStops() : RouteScene(RouteSceneOptions{}) {
        w.Tick();
        PlaceBus({0, 0.1f, -100.0f});
        w.Tick();
        screens->calls.clear();
        w.store().SetInt(StoreKeys::HitTrigger, 0);
        gamePlayCanvas->SetActive(true);
    }
    // Puts the bus standing in a zone and runs one frame (one physics step).
    void StandIn(SceneObject* zone, Vec3 velocity = {0, 0, 0}) {
        PlaceBus(zone->Position() + Vec3{0, 0.1f, 0}, velocity);
        w.Tick();
    }
    void Leave() {
        PlaceBus({0, 0.1f, -100.0f});
        w.Tick();
    }
    // The fallback -99 keeps a key that was never written apart from one that holds 0.
    int Store(const char* key) { return w.store().GetInt(key, -99); }
};

}  // namespace

// The stopped test: below 1.0 units per second the bus stands.
TEST(PlayerControllerTest, StandingMeansSlowerThanOneUnitPerSecond) {
    // What counts is the length of the velocity, not a single axis: (0.6, 0.8) has length 1.0 and
    // does not react, while (0.6, 0.79) has about 0.992 and does. The limit itself counts as
    // moving.
    struct Case {
        Vec3 velocity;
        bool reacts;
    } cases[] = {
        {{0.99f, 0, 0}, true},    {{1.0f, 0, 0}, false},
        {{0, 0, -0.99f}, true},   {{0.6f, 0, 0.8f}, false},  // length 1.0
        {{0.6f, 0, 0.79f}, true}, {{3.0f, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.velocity.x << "," << c.velocity.z);
        BusAtStops s;
        s.StandIn(s.startStop, c.velocity);
        // The first frame may have altered the speed, so it is set again to give the second frame
        // the same value to judge.
        s.busBody->SetVelocity(c.velocity);
        s.w.Tick();
        EXPECT_EQ(s.screens->Count("ShowRouteSelection") > 0, c.reacts);
        EXPECT_EQ(s.Store(StoreKeys::HitTrigger) == 1, c.reacts);
    }
}

TEST(PlayerControllerTest, DepartureZoneByRouteState) {
    // Missing: that step writes "HitTrigger" 1 and "RouteSelected" 0 and nothing else.
    {
        BusAtStops s;
        // A new in-memory store has no "RouteSelected" key at all, which is a different case from
        // a stored 0.
        s.w.engine().SetStore(SettingsStore::OpenMemory());
        s.StandIn(s.startStop);
        EXPECT_EQ(s.Store(StoreKeys::HitTrigger), 1);
        EXPECT_EQ(s.Store(StoreKeys::RouteSelected), 0);
        EXPECT_TRUE(s.screens->calls.empty());
        EXPECT_TRUE(s.gamePlayCanvas->ActiveSelf());
        s.w.Tick();
        EXPECT_EQ(s.screens->calls, std::vector<std::string>{"ShowRouteSelection"})
            << "the next step opens the list";
    }
    // 0: the route list opens on every step until a route is chosen.
    {
        BusAtStops s;
        s.StandIn(s.startStop);
        // StandIn has already run one frame, so four more make the five expected calls.
        s.w.Ticks(4);
        EXPECT_EQ(s.screens->Count("ShowRouteSelection"), 5);
        EXPECT_FALSE(s.gamePlayCanvas->ActiveSelf());
        EXPECT_EQ(s.pc->pickDropCount, 0);
        EXPECT_FALSE(s.pc->iSCutScene);
    }
    // 1: boarding begins.
    {
        BusAtStops s;
        s.ChooseRoute();
        s.StandIn(s.startStop);
        EXPECT_TRUE(s.screens->calls.empty());
        // Boarding moves the route state from 1 to 2, so further steps in the zone do not begin it
        // again.
        EXPECT_EQ(s.Store(StoreKeys::RouteSelected), 2);
        EXPECT_EQ(s.pc->pickDropCount, 1);
        EXPECT_TRUE(s.pc->iSCutScene);
        EXPECT_TRUE(s.busBody->IsKinematic());
        EXPECT_FALSE(s.drivingCam->ActiveSelf());
        EXPECT_TRUE(s.fadeCam->ActiveSelf());
        EXPECT_FALSE(s.gamePlayCanvas->ActiveSelf());
        EXPECT_FALSE(s.startStop->GetChild(1)->ActiveSelf());
        EXPECT_EQ(s.door->toggles, 1);
        EXPECT_TRUE(s.departure->isInvokeSit);
        EXPECT_EQ(s.departure->tempList, s.waypoints);
        EXPECT_EQ(s.departure->seatsList, s.seats);
        EXPECT_FALSE(s.pc->go) << "the update of the same frame scheduled the timetable";
        EXPECT_TRUE(s.pc->IsDelayedCallPending("showControl"));
    }
    // 2 with pickDropCount back at 0: only the refill request.
    for (int state : {2, 3}) {
        // State 3 is held to the same outcome as 2: the trigger is written, but the route state,
        // the door and the cut scene stay as they were.
        SCOPED_TRACE(state);
        BusAtStops s;
        s.w.store().SetInt(StoreKeys::RouteSelected, state);
        s.w.store().SetInt(StoreKeys::HitTrigger, 0);
        s.StandIn(s.startStop);
        EXPECT_EQ(s.Store(StoreKeys::HitTrigger), 1);
        EXPECT_EQ(s.Store(StoreKeys::RouteSelected), state);
        EXPECT_TRUE(s.screens->calls.empty());
        EXPECT_EQ(s.pc->pickDropCount, 0);
        EXPECT_FALSE(s.pc->iSCutScene);
        EXPECT_EQ(s.door->toggles, 0);
    }
}

TEST(PlayerControllerTest, BoardingTimetableRunsOnGameTime) {
    BusAtStops s;
    s.ChooseRoute();
    s.StandIn(s.startStop);
    const double t0 = s.w.time().GameTime();
    // Times are counted from the arrival and the remaining wait is worked out anew on each call,
    // so rounding to whole frames does not add up over the timetable.
    auto runTo = [&](double t) { s.w.RunSeconds(static_cast<float>(t0 + t - s.w.time().GameTime())); };
    // Expected after the arrival: the picture goes dark at 12 s, passengers are seated and the
    // picture returns at 15 s, the door moves again at 17.2 s, and driving comes back at 20.7 s.
    runTo(11.99);
    EXPECT_FALSE(s.IsFaded());
    runTo(12.01);
    EXPECT_TRUE(s.IsFaded());
    EXPECT_FALSE(s.pc->sitPessenger);
    runTo(14.99);
    EXPECT_FALSE(s.pc->sitPessenger);
    EXPECT_TRUE(s.IsFaded());
    runTo(15.01);
    EXPECT_TRUE(s.pc->sitPessenger);
    EXPECT_FALSE(s.IsFaded());
    EXPECT_EQ(s.door->toggles, 1);
    runTo(17.21);
    EXPECT_EQ(s.door->toggles, 2);
    EXPECT_NEAR(s.door->times.back() - t0, 17.2, 0.021);
    runTo(20.69);
    EXPECT_TRUE(s.pc->iSCutScene);
    runTo(20.71);
    EXPECT_FALSE(s.pc->iSCutScene);
    EXPECT_FALSE(s.busBody->IsKinematic());
    EXPECT_TRUE(s.drivingCam->ActiveSelf());
    EXPECT_FALSE(s.fadeCam->ActiveSelf());
    EXPECT_TRUE(s.gamePlayCanvas->ActiveSelf());
}

TEST(PlayerControllerTest, PausedTimetableHolds) {
    BusAtStops s;
    s.ChooseRoute();
    s.StandIn(s.startStop);
    // At a millionth of normal speed, 30 s of frames are worth about 0.00003 s of game time, so
    // the first entry at 12 s stays far away. The full 20.7 s still have to pass once the scale is
    // back at 1.
    s.w.time().SetTimeScale(0.000001f);
    s.w.RunSeconds(30.0f);
    EXPECT_FALSE(s.IsFaded());
    EXPECT_TRUE(s.pc->iSCutScene);
    s.w.time().SetTimeScale(1.0f);
    s.w.RunSeconds(20.8f);
    EXPECT_FALSE(s.pc->iSCutScene);
}

TEST(PlayerControllerTest, AlightingTimetableAndLevelComplete) {
    BusAtStops s;
    s.w.store().SetInt(StoreKeys::SelectedPath, 1);  // the route whose destination this is
    s.endStop->SetActive(true);
    // No boarding ran here, so its results are set by hand: two passengers on board and seated.
    // `isInvokeSit` is raised as well, so that its clearing can be seen.
    s.pc->allPessengerList = {s.passengers[0], s.passengers[1]};
    s.pc->sitPessenger = true;
    s.destination->isInvokeSit = true;
    s.StandIn(s.endStop);
    const double t0 = s.w.time().GameTime();
    // The arrival hands the passengers over to the stop: its `psg` list receives both and the
    // bus's own list is emptied.
    EXPECT_EQ(s.destination->psg.size(), 2u);
    EXPECT_TRUE(s.pc->allPessengerList.empty());
    EXPECT_FALSE(s.pc->sitPessenger);
    EXPECT_FALSE(s.destination->isInvokeSit);
    EXPECT_FALSE(s.endStop->GetChild(0)->ActiveSelf());
    EXPECT_TRUE(s.pc->isPessengerDrooped) << "raised when the timetable is scheduled";
    EXPECT_EQ(s.door->toggles, 1);
    EXPECT_TRUE(s.pc->iSCutScene);
    auto runTo = [&](double t) { s.w.RunSeconds(static_cast<float>(t0 + t - s.w.time().GameTime())); };
    // Expected after the arrival: level complete at 2 s, dark at 3 s, clear again at 6 s, and the
    // second door movement by 10.21 s. Unlike boarding, nothing ends the cut scene afterwards.
    runTo(1.99);
    EXPECT_TRUE(s.screens->calls.empty());
    runTo(2.01);
    EXPECT_EQ(s.screens->calls, std::vector<std::string>{"showlevelComplete"});
    runTo(2.99);
    EXPECT_FALSE(s.IsFaded());
    runTo(3.01);
    EXPECT_TRUE(s.IsFaded());
    runTo(6.01);
    EXPECT_FALSE(s.IsFaded());
    runTo(10.21);
    EXPECT_EQ(s.door->toggles, 2);
    runTo(30.0);
    EXPECT_TRUE(s.pc->iSCutScene) << "no driving back after alighting";
    EXPECT_EQ(s.screens->Count("showlevelComplete"), 1) << "the bus still stands in the zone, but only once";
}

TEST(PlayerControllerTest, LeavingZonesResetsTheReactionOnEveryDeparture) {
    BusAtStops s;
    s.endStop->SetActive(true);
    s.ChooseRoute();
    s.StandIn(s.startStop);
    ASSERT_EQ(s.pc->pickDropCount, 1);
    s.Leave();
    // While `pickDropCount` is 1 the bus has already reacted to the stop; back at 0, the next zone
    // can start its own sequence.
    EXPECT_EQ(s.pc->pickDropCount, 0);
    EXPECT_FALSE(s.departure->isPick);

    // A second departure from the same stop (back in a city after Next, the
    // bus never hidden): its latch is spent, yet the destination must react.
    s.w.store().SetInt(StoreKeys::RouteSelected, 1);
    // The first boarding left the route state at 2, which would bring just the refill request, so
    // it had to be put back to 1 before this.
    s.StandIn(s.startStop);
    EXPECT_EQ(s.pc->pickDropCount, 1);
    s.Leave();
    EXPECT_EQ(s.pc->pickDropCount, 0);
    EXPECT_FALSE(s.departure->isPick);
    s.StandIn(s.endStop);
    // Either sign is accepted as proof that the alighting began: the flag, or the level-complete
    // call already waiting.
    EXPECT_TRUE(s.pc->goAgain || s.pc->IsDelayedCallPending("LevelCompleted"));
    EXPECT_EQ(s.pc->pickDropCount, 1);

    // Leaving a destination resets the reaction and keeps the stop's isPick.
    s.Leave();
    EXPECT_EQ(s.pc->pickDropCount, 0);
    EXPECT_TRUE(s.destination->isPick);
    // So does showing the bus again.
    s.StandIn(s.endStop);
    EXPECT_EQ(s.pc->pickDropCount, 1);
    // Hiding and showing the bus resets the count without any zone being left, since the bus has
    // not moved.
    s.bus->SetActive(false);
    s.bus->SetActive(true);
    EXPECT_EQ(s.pc->pickDropCount, 0);
}

TEST(PlayerControllerTest, ComfortUsedUpFailsTheLevelOnEveryFrame) {
    BusAtStops s;
    s.pc->pessengerComfort = 0.0f;
    s.w.Ticks(5);
    EXPECT_EQ(s.screens->Count("showLevelFailed"), 5);
    // Any comfort above zero is enough to keep the level going, so the count stays at 5.
    s.pc->pessengerComfort = 0.01f;
    s.w.Ticks(5);
    EXPECT_EQ(s.screens->Count("showLevelFailed"), 5);
    s.pc->pessengerComfort = -3.0f;
    // No frame runs between setting -3 and switching the bus off and on, so the restored 100 comes
    // from the enabling itself.
    s.bus->SetActive(false);
    s.bus->SetActive(true);
    EXPECT_EQ(s.pc->pessengerComfort, 100.0f) << "enabling the bus restores comfort";
}

TEST(PlayerControllerTest, RegisteredOperationsRunByName) {
    BusAtStops s;
    std::string error;
    // The names are plain strings, so renaming or unregistering one of these operations shows up
    // when the test runs, not when it compiles. The error text is printed if the call is refused.
    ASSERT_TRUE(TypeRegistry::Global().InvokeByName(*s.pc, "PessengerSit", &error)) << error;
    EXPECT_TRUE(s.pc->sitPessenger);
    ASSERT_TRUE(TypeRegistry::Global().InvokeByName(*s.pc, "FadeCameraOn", &error)) << error;
    EXPECT_TRUE(s.IsFaded());
    ASSERT_TRUE(TypeRegistry::Global().InvokeByName(*s.pc, "BusDoorOpenClose", &error)) << error;
    EXPECT_EQ(s.door->toggles, 1);
}

// Driving is switched off and on through the vehicle package.
TEST(PlayerControllerTest, DrivingOffAndOnThroughTheVehiclePackage) {
    RouteScene s({.withVehicle = true});
    s.w.Ticks(2);
    s.PlaceBus({0, 0.6f, -100.0f});
    s.w.RunSeconds(2.0f);
    ASSERT_TRUE(s.vehicle->Enabled());
    auto* camera = s.drivingCam->GetComponent<VehicleCamera>();

    s.pc->CutScene();
    EXPECT_FALSE(s.vehicle->Enabled());
    EXPECT_TRUE(s.busBody->IsKinematic());
    EXPECT_FALSE(s.drivingCam->ActiveSelf());
    // Nothing gives driving back while the cut scene lasts.
    s.vehicle->SetEnabled(true);
    s.drivingCam->SetActive(true);
    s.w.Tick();
    EXPECT_FALSE(s.vehicle->Enabled());
    EXPECT_FALSE(s.drivingCam->ActiveSelf());

    // The camera component is disabled and the sound paused beforehand, so that the checks below
    // show showControl restoring them and not merely finding them on.
    camera->SetEnabled(false);
    s.w.engine().GetSystem<AudioSystem>().SetPaused(true);
    s.pc->showControl();
    EXPECT_TRUE(s.vehicle->Enabled());
    EXPECT_FALSE(s.busBody->IsKinematic());
    EXPECT_TRUE(s.drivingCam->ActiveSelf());
    EXPECT_TRUE(camera->Enabled());
    EXPECT_FALSE(s.w.engine().GetSystem<AudioSystem>().Paused());
    // One more frame shows that the rule which kept the vehicle off during the cut scene no longer
    // applies.
    s.w.Tick();
    EXPECT_TRUE(s.vehicle->Enabled());

    // The engine toggle.
    ASSERT_TRUE(s.vehicle->EngineRunning());
    // The same call stops a running engine at once but needs time to start it, so the second check
    // waits for `engineStartTime` and a little more.
    s.pc->StartEngine();
    EXPECT_FALSE(s.vehicle->EngineRunning());
    s.pc->StartEngine();
    s.w.RunSeconds(s.vehicle->engineStartTime + 0.1f);
    EXPECT_TRUE(s.vehicle->EngineRunning());
}

// The walking driver takes his seat before the route list may open.
TEST(PlayerControllerTest, TheRouteListWaitsForTheDriver) {
    BusAtStops s;
    // The bus stands in the zone for six frames without its driver. "HitTrigger" staying 0 shows
    // that the zone step itself is held back, not just the screen.
    s.pc->SetDriverAboard(false);
    s.StandIn(s.startStop);
    s.w.Ticks(5);
    EXPECT_EQ(s.screens->Count("ShowRouteSelection"), 0);
    EXPECT_EQ(s.Store(StoreKeys::HitTrigger), 0);
    s.pc->SetDriverAboard(true);
    s.w.Tick();
    EXPECT_GT(s.screens->Count("ShowRouteSelection"), 0);
}

// A level complete left over from an ended level, or for a route other than
// the one now played, pays nothing.
TEST(PlayerControllerTest, ALevelCompleteNeedsThisLevelsDestination) {
    for (bool ended : {true, false}) {
        SCOPED_TRACE(ended ? "timetables ended" : "another route chosen");
        BusAtStops s;
        s.w.store().SetInt(StoreKeys::SelectedPath, 1);
        s.endStop->SetActive(true);
        s.StandIn(s.endStop);
        // Either change comes right after the arrival, before the level complete due at 2 s. The
        // check must therefore be made when the delayed call falls due, not when it is scheduled.
        if (ended)
            s.pc->EndLevelTimetables();
        else
            s.w.store().SetInt(StoreKeys::SelectedPath, 2);
        // Twelve seconds reach past the last alighting entry at about 10.2 s, so a call that
        // survived would have shown itself.
        s.w.RunSeconds(12.0f);
        EXPECT_EQ(s.screens->Count("showlevelComplete"), 0);
        if (ended) {
            EXPECT_FALSE(s.IsFaded()) << "the alighting fade is gone too";
            EXPECT_EQ(s.door->toggles, 1) << "only the arrival's toggle";
        }
    }
}

// A bus whose driver has got out is only parked: neither stop zone reacts to
// it, and both react again once he is back in his seat.
TEST(PlayerControllerTest, StopZonesIgnoreAnEmptyBus) {
    for (bool departure : {true, false}) {
        SCOPED_TRACE(departure ? "departure" : "destination");
        RouteScene s({.withVehicle = true});
        s.w.Ticks(2);
        s.w.store().SetInt(StoreKeys::HitTrigger, 0);
        if (!departure) s.ChooseRoute();
        SceneObject* zone = departure ? s.startStop : s.endStop;
        // An inactive zone would be silent for the wrong reason, so the test first makes sure that
        // the zone could react.
        ASSERT_TRUE(zone->ActiveInHierarchy());
        // Control is taken away before the bus is placed, so there is no frame in which the bus
        // stands in the zone with its driver.
        s.vehicle->SetCanControl(false);
        s.PlaceBus(zone->Position() + Vec3{0, 0.6f, 0});
        s.screens->calls.clear();
        s.w.RunSeconds(1.0f);
        EXPECT_EQ(s.w.store().GetInt(StoreKeys::HitTrigger), 0);
        EXPECT_TRUE(s.screens->calls.empty());
        EXPECT_EQ(s.pc->pickDropCount, 0);
        EXPECT_FALSE(s.pc->iSCutScene);

        s.vehicle->SetCanControl(true);
        // The bus is not moved again: a zone has to react to a bus already standing in it, not
        // just to one that enters.
        s.w.RunSeconds(0.5f);
        if (departure)
            EXPECT_EQ(s.w.store().GetInt(StoreKeys::HitTrigger), 1);
        else
            EXPECT_TRUE(s.pc->iSCutScene) << "the alighting begins";
    }
}
