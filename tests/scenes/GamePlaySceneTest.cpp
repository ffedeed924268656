// The GamePlay scene of assets/: it loads with no error and no warning, holds
// four departure cities with four routes each, five buses, the walking driver,
// traffic and gates, the cabin's controls work the selected bus, and two
// sample routes can be driven within their countdowns.
// tests/scenes/GamePlayRoutesLongTest.cpp drives all sixteen.
#include "GamePlayWorld.h"
#include "app/ScenePaths.h"
#include "cabin/PassengerAndLagguageDoorAnimation.h"
#include "cabin/VehicleHorn.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/packages/vehicle/VehicleInputButton.h"
#include "engine/spline/SplineMover.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "gameplay/BusStop.h"
#include "gameplay/Driver.h"
#include "gameplay/FrontTrigger.h"
#include "gameplay/GameController.h"
#include "gameplay/GateStopBarrier.h"
#include "gameplay/GateTrafficLine.h"
#include "gameplay/PassengerController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/Timer.h"
#include "screens/GameManager.h"
#include "screens/LevelSelection.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

// Warnings come first, then errors. Returning the lines and not a count means that comparing with
// an empty vector prints the offending messages when a test fails.
std::vector<std::string> Problems(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& l : log.Lines(LogLevel::Warning)) out.push_back(l);
    for (const auto& l : log.Lines(LogLevel::Error)) out.push_back(l);
    return out;
}

// The city a Next from the level-complete screen continues from.
int NextCity(const std::string& end, const std::string& from) {
    // City numbers here are 1-based, as in CurrentLevel, so a caller subtracts 1 before indexing
    // the controller's lists.
    static const std::map<std::string, int> direct = {
        {"Madrid", 1}, {"Berlin", 2}, {"Vienna", 3}, {"Rome", 4}};
    if (auto it = direct.find(end); it != direct.end()) return it->second;
    // London is not a departure city, so the answer depends on where the route began. Coming from
    // Berlin (2) the next departure is Madrid (1), and from anywhere else it is Berlin, so the bus
    // is not sent straight back to the city it left.
    if (end == "London") return from == "Berlin" ? 1 : 2;
    // Zero lies outside 1 to 4, so an arrival city that is not handled above fails the caller's
    // range check before it is used as an index.
    return 0;
}

}  // namespace

TEST(GamePlaySceneTest, LoadsAndStartsWithNoErrorOrWarning) {
    // The capture is created before the world so that messages logged while the scene loads are
    // checked too, along with those from the three seconds that follow.
    LogCapture log;
    GamePlayWorld g(1, 0);
    ASSERT_TRUE(g.loaded) << g.error;
    g.w.RunSeconds(3.0f);
    EXPECT_EQ(Problems(log), std::vector<std::string>{});
}

TEST(GamePlaySceneTest, CitiesRoutesStopsAndBusesAreWired) {
    GamePlayWorld g(1, 0);
    ASSERT_TRUE(g.loaded) << g.error;
    GameController* gc = g.Controller();
    ASSERT_TRUE(gc);
    const std::vector<std::string> names = {"Madrid", "Berlin", "Vienna", "Rome"};
    // The five lists are parallel, with entry c of each belonging to the same city. Their sizes
    // are asserted, not just expected, because the loop below indexes all of them with c.
    ASSERT_EQ(gc->cities.size(), 4u);
    ASSERT_EQ(gc->pessengerPickPoints.size(), 4u);
    ASSERT_EQ(gc->busStartSpwan.size(), 4u);
    ASSERT_EQ(gc->driverSpwan.size(), 4u);
    ASSERT_EQ(gc->pessengersSpwan.size(), 4u);
    // This set lives outside the city loop, so a destination stop shared by routes of two
    // different cities is caught as well as one shared within a city.
    std::set<const SceneObject*> drops;
    for (size_t c = 0; c < 4; ++c) {
        const City& city = gc->cities[c];
        EXPECT_EQ(city.startingCityName, names[c]);
        SceneObject* start = gc->pessengerPickPoints[c].Get();
        ASSERT_TRUE(start);
        EXPECT_TRUE(start->CompareTag("Start"));
        auto* stop = start->GetComponent<BusStop>();
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->PessengerArr.size(), 3u);
        ASSERT_TRUE(stop->pessengerParent.Get());
        EXPECT_GE(stop->pessengerParent->ChildCount(), 3);
        EXPECT_GE(start->ChildCount(), 2) << "Side and the marker";
        // The bus starts a few metres behind the departure zone, clear of it, so
        // the driver walks in before the player drives into the stop; the driver
        // starts a short walk from the bus.
        const float toStop = Math::Distance(gc->busStartSpwan[c]->Position(), start->Position());
        // The bound works out at 19.75, so together with the next line the bus must start between
        // 19.75 and 30 from the stop. Moving a spawn point or a stop by a few metres can break
        // either side.
        EXPECT_GT(toStop, 13.0f + 13.5f / 2.0f) << "the longest bus stands clear of the zone";
        EXPECT_LT(toStop, 30.0f);
        EXPECT_LT(Math::Distance(gc->driverSpwan[c]->Position(), gc->busStartSpwan[c]->Position()), 15.0f);
        ASSERT_EQ(city.cityPath.size(), 4u);
        ASSERT_EQ(city.pathPointsObject.size(), 4u);
        std::set<std::string> ends;
        for (size_t r = 0; r < 4; ++r) {
            const CityPaths& route = city.cityPath[r];
            SCOPED_TRACE(city.startingCityName + " -> " + route.endCityName);
            ends.insert(route.endCityName);
            EXPECT_NE(route.endCityName, city.startingCityName);
            EXPECT_TRUE(city.pathPointsObject[r].Get());
            EXPECT_TRUE(route.pathSprite.Get());
            // The sum is 50.7, so a route whose gameTime is 50 fails even though 50 is more than
            // the driving part alone.
            EXPECT_GT(route.gameTime, 20.7f + 30.0f) << "time to board and to drive";
            EXPECT_GT(route.gameShowTime, 3600.0f);
            EXPECT_GT(route.pathDistane, 100);
            EXPECT_GT(route.cash, 0);
            ASSERT_TRUE(route.pessengerDropPoint.Get());
            EXPECT_TRUE(route.pessengerDropPoint->CompareTag("Finish"));
            EXPECT_TRUE(route.pessengerDropPoint->GetComponent<BusStop>());
            EXPECT_GE(route.pessengerDropPoint->ChildCount(), 3) << "three drop points";
            // The second member of insert's result is false when the pointer is already in the
            // set, so a repeated stop fails on the route that repeats it.
            EXPECT_TRUE(drops.insert(route.pessengerDropPoint.Get()).second)
                << "one destination stop per route";
            EXPECT_GE(route.distanceWaypoints.size(), 1u);
            EXPECT_LE(route.distanceWaypoints.size(), 8u);
            for (const auto& p : route.distanceWaypoints) EXPECT_TRUE(p.Get());
        }
        EXPECT_EQ(ends.size(), 4u) << "four different arrival cities";
    }

    ASSERT_EQ(gc->bus.size(), 5u);
    // Sets are used to ask for variety across the fleet without fixing which bus has what. Two
    // entries in doorKinds means both true and false occurred, and five in speeds means no two
    // buses share a maxSpeed.
    std::set<bool> doorKinds;
    std::set<float> speeds;
    for (const auto& b : gc->bus) {
        ASSERT_TRUE(b.Get());
        SCOPED_TRACE(b->Name());
        EXPECT_TRUE(b->CompareTag("Player"));
        auto* pc = b->GetComponent<PlayerController>();
        ASSERT_TRUE(pc);
        auto* vc = b->GetComponent<VehicleController>();
        ASSERT_TRUE(vc);
        speeds.insert(vc->maxSpeed);
        EXPECT_GE(pc->wayPointsList.size(), 5u);
        for (const auto& wp : pc->wayPointsList) EXPECT_TRUE(wp.Get() && wp->CompareTag("wayPoint"));
        EXPECT_GE(pc->SeatPositsion.size(), 6u);
        EXPECT_TRUE(pc->drivingCam.Get() && pc->fadeCam.Get() && pc->animFadeCam.Get());
        EXPECT_TRUE(pc->gamePlayCanvas.Get() && pc->gamePlayCanvus.Get());
        // Tags are counted over the bus's whole tree. A tag that never occurs reads as 0 through
        // the map's index operator, so its check below fails with a plain count.
        std::map<std::string, int> tags;
        b->ForEachInTree([&](SceneObject& o) { ++tags[o.Tag()]; });
        EXPECT_GE(tags["Door"], 1);
        EXPECT_GE(tags["Door_Lagguage"], 1);
        EXPECT_EQ(tags["DriverPoint"], 1);
        EXPECT_GE(tags["gateOpener"], 1);
        // Every object tagged Door must carry the door animation component, because isHinged is
        // read from it directly.
        b->ForEachInTree([&](SceneObject& o) {
            if (o.CompareTag("Door"))
                doorKinds.insert(o.GetComponent<PassengerAndLagguageDoorAnimation>()->isHinged);
        });
    }
    EXPECT_EQ(doorKinds.size(), 2u) << "hinged and sliding doors across the fleet";
    EXPECT_EQ(speeds.size(), 5u) << "each bus handles differently";

    SceneObject* driver = gc->driver.Get();
    ASSERT_TRUE(driver);
    ASSERT_TRUE(driver->GetComponent<Driver>());
    // The flag is read before the test runs any frame, so it has to hold as soon as the scene has
    // loaded.
    EXPECT_TRUE(driver->GetComponent<Driver>()->isDriverCutScene);

    int traffic = 0;
    for (SceneObject* car : g.scene().FindAllWithTag("Traffic")) {
        ++traffic;
        EXPECT_TRUE(car->GetComponent<FrontTrigger>());
        EXPECT_TRUE(car->GetComponent<SplineMover>());
    }
    EXPECT_GE(traffic, 12);
    const auto gates = g.scene().FindObjectsOfType<GateStopBarrier>();
    ASSERT_GE(gates.size(), 2u);
    // As with the bus doors, both values of isRailingGate have to turn up among the gates.
    std::set<bool> slide;
    for (auto* gate : gates) {
        EXPECT_TRUE(gate->GateToOpen.Get());
        slide.insert(gate->isRailingGate);
    }
    EXPECT_EQ(slide.size(), 2u) << "a swinging barrier and a sliding railing";
    // The cars wait at each gate on both lanes of the street.
    std::map<const GateStopBarrier*, int> held;
    for (auto* line : g.scene().FindObjectsOfType<GateTrafficLine>()) {
        ASSERT_TRUE(line->gate.Get());
        // Lines are counted by the gate they refer to. In the check below, a gate that no line
        // refers to reads as 0 and fails, as does one with a line on a single lane.
        ++held[line->gate.Get()];
    }
    for (auto* gate : gates) EXPECT_EQ(held[gate], 2) << gate->Object().Name();

    SceneObject* ui = g.Find("GameUI");
    ASSERT_TRUE(ui);
    auto* list = ui->GetComponent<LevelSelection>();
    ASSERT_TRUE(list && ui->GetComponent<GameManager>());
    EXPECT_EQ(list->routes.size(), 4u);
    EXPECT_EQ(list->titleImages.size(), 4u);
}

TEST(GamePlaySceneTest, NextFromEveryArrivalLeadsToANearbyDepartureStop) {
    GamePlayWorld g(1, 0);
    ASSERT_TRUE(g.loaded) << g.error;
    GameController* gc = g.Controller();
    ASSERT_TRUE(gc);
    for (const City& city : gc->cities)
        for (const CityPaths& route : city.cityPath) {
            SCOPED_TRACE(city.startingCityName + " -> " + route.endCityName);
            // The departure city is passed along because an arrival in London is resolved by it.
            // All sixteen routes are checked against the same 400 limit.
            const int next = NextCity(route.endCityName, city.startingCityName);
            ASSERT_GE(next, 1);
            ASSERT_LE(next, 4);
            SceneObject* start = gc->pessengerPickPoints[static_cast<size_t>(next - 1)].Get();
            ASSERT_TRUE(start && start->CompareTag("Start"));
            EXPECT_LT(Math::Distance(start->Position(), route.pessengerDropPoint->Position()), 400.0f);
        }
}

TEST(GamePlaySceneTest, TheRouteListOpensAtEveryDepartureStop) {
    for (int city = 1; city <= 4; ++city) {
        SCOPED_TRACE(city);
        // The log and the world are made anew for each city, so a warning is reported under the
        // city that caused it and no scene state carries over. Bus city % 5 gives buses 1 to 4, a
        // different one each time.
        LogCapture log;
        GamePlayWorld g(city, city % 5);
        ASSERT_TRUE(g.loaded) << g.error;
        ASSERT_TRUE(g.DriveIntoDepartureStop()) << g.error;
        EXPECT_EQ(Problems(log), std::vector<std::string>{});
    }
}

// The cabin's controls come up with the first route chosen and, pressed where a
// player's finger goes, work the selected bus: each press changes what the
// control stands for, and nothing is left unwired or covered.
TEST(GamePlaySceneTest, TheCabinControlsComeUpWithTheFirstRouteAndWorkTheBus) {
    // Declared before the world and read on the last line of the test, the log covers loading,
    // boarding and every press in between.
    LogCapture log;
    GamePlayWorld g(2, 1);
    ASSERT_TRUE(g.loaded) << g.error;
    UISystem& ui = g.w.engine().GetSystem<UISystem>();
    // A failed ASSERT inside this lambda leaves only the lambda, not the test, so the checks after
    // a press still run. The three ticks give the queued click time to be handled before its
    // effect is looked at.
    auto press = [&](SceneObject* control) {
        std::string error;
        ASSERT_TRUE(control);
        ASSERT_TRUE(ui.QueueClick(*control, &error)) << error;
        g.w.Ticks(3);
    };
    ASSERT_TRUE(g.DriveIntoDepartureStop()) << g.error;
    g.w.Ticks(10);
    // The controls must be hidden while the first route is still unchosen, otherwise finding them
    // shown after boarding would prove nothing.
    EXPECT_FALSE(g.PanelShown("CabinControls"));
    // The row's real button is clicked here, whereas ChooseRouteAndBoard invokes OnClickSelect
    // directly, so this also tests that the button is wired and can be reached.
    press(g.scene().FindPath(std::string(ScenePaths::RouteList) + "/Route0/SelectButton"));
    PlayerController* pc = g.Player();
    // Two waits are needed. The flag is still false just after the click, so waiting only for it
    // to be false would succeed at once, before boarding had begun.
    ASSERT_TRUE(g.RunUntil([&] { return pc->iSCutScene; }, 2.0));
    ASSERT_TRUE(g.RunUntil([&] { return !pc->iSCutScene && g.Vehicle()->Enabled(); }, 25.0));
    ASSERT_TRUE(g.PanelShown("CabinControls"));

    // The selected bus's own parts.
    std::map<std::string, SceneObject*> part;
    PassengerAndLagguageDoorAnimation* leaf = nullptr;
    g.Bus()->ForEachInTree([&](SceneObject& o) {
        // When several objects share a name the last one visited is kept, and likewise leaf ends
        // up as the last door. A missing name reads as null and is caught by the assertion below.
        part[o.Name()] = &o;
        if (o.CompareTag("Door")) leaf = o.GetComponent<PassengerAndLagguageDoorAnimation>();
    });
    ASSERT_TRUE(leaf && part["Wipers"] && part["WiperLeft"]);
    ASSERT_TRUE(g.RunUntil([&] { return leaf->temp; }, 3.0)) << "the door comes to rest after boarding";
    // The state is read only after the door has settled, and the door case below compares with it,
    // so that case works whether boarding leaves the door open or closed.
    const bool doorWasOpen = leaf->isOpened;
    auto sound = [&](const char* name) { return g.Find(name)->GetComponent<AudioSource>(); };
    auto shown = [&](const char* name) { return g.PanelShown(name); };
    VehicleController* vehicle = g.Vehicle();
    Animator* wiper = part["WiperLeft"]->GetComponent<Animator>();
    AudioSource* wiperSound = part["Wipers"]->GetComponent<AudioSource>();

    // None of them covers the countdown, the pause button or the minimap.
    auto overlap = [](const Rect& a, const Rect& b) {
        // The comparisons are strict, so rectangles that merely share an edge do not overlap: one
        // ending at x = 100 and another starting at x = 100 pass.
        return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
    };
    g.Find("CabinControls")->ForEachInTree([&](SceneObject& o) {
        // Only objects that take presses are measured. The horn is named separately since it is
        // recognised by its VehicleHorn component, not by a Button.
        if (!o.GetComponent<Button>() && !o.GetComponent<VehicleHorn>()) return;
        for (const char* keep : {"Mins", "Secs", "PauseButton", "MiniMapPanel"})
            EXPECT_FALSE(overlap(*UISystem::ScreenRectOf(o), *UISystem::ScreenRectOf(*g.Find(keep))))
                << o.Name() << " covers " << keep;
    });

    // The tab slides the announcement panel out; it is out by the time its controls are pressed below.
    SceneObject* panel = g.Find("AnnouncementPanel");
    // The position is taken before the press, and any movement towards larger x within the three
    // ticks is enough here. The slide goes on while the steps below run.
    const float panelX = panel->Position().x;
    press(g.Find("AnnouncementTab"));
    EXPECT_GT(panel->Position().x, panelX);

    // Held, the horn sounds; let go, it stops.
    SceneObject* horn = g.Find("HornButton");
    // A queued click cannot show that a sound lasts as long as the press, so separate down and up
    // events are sent. Both use pointer 1 and the same point, so they belong to one touch.
    const Vec2 hornAt = *UISystem::ScreenCenterOf(*horn);
    ui.QueuePointer(PointerPhase::Down, 1, hornAt);
    g.w.Ticks(10);
    EXPECT_TRUE(sound("HornButton")->IsPlaying());
    ui.QueuePointer(PointerPhase::Up, 1, hornAt);
    // Half a second is allowed after release, so the sound need not stop on the very frame the
    // finger lifts.
    g.w.RunSeconds(0.5f);
    EXPECT_FALSE(sound("HornButton")->IsPlaying());

    // Each control, pressed in turn: what holds afterwards, and did not before.
    const struct {
        // The condition is evaluated twice, before and after the press. The lambdas hold
        // references to this test's locals, so they read live state each time and must not outlive
        // it.
        const char* control;
        std::function<bool()> done;
    } cases[] = {
        {"PassengerDoorButton",
         [&] { return leaf->isOpened != doorWasOpen && sound("DoorControls")->IsPlaying(); }},
        {"WiperButton", [&] { return wiper->IsInState("On") && wiperSound->IsPlaying(); }},
        {"SeatBeltButton",
         [&] { return !shown("SeatBeltWarning") && sound("BuckleSound")->ClipName() == "SeatBeltBuckle"; }},
        {"GearSlider",
         [&] {
             // Direction, both arrows and the beep are checked together, so a slider that changes
             // the gear but leaves the display or the alarm behind fails.
             return vehicle->DrivingDirection() == -1 && shown("ReverseArrow") && !shown("ForwardArrow") &&
                    sound("ReverseBeep")->IsPlaying();
         }},
        {"HandbrakeButton",
         [&] { return g.Find("HandbrakeInput")->GetComponent<VehicleInputButton>()->IsHeld(); }},
        {"StartButton", [&] { return !vehicle->EngineRunning(); }},
        {"Announcement0", [&] { return sound("AnnouncementPanel")->ClipName() == "AnnouncementChime"; }},
    };
    // The presses are not undone, so the cases build on each other: by the time StartButton is
    // pressed the wipers are on and reverse is selected. A case added or moved must have a
    // condition that is still false when its turn comes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_FALSE(c.done());
        press(g.Find(c.control));
        EXPECT_TRUE(c.done());
    }
    EXPECT_EQ(Problems(log), std::vector<std::string>{});
}

// Two sample routes, one through each gate; every route: GamePlayRoutesLongTest.
struct Sample {
    // The city and the path count from 1 and are reduced by 1 when they index the controller's
    // lists, while the bus is a plain index from 0. Sample{4, 3, 1} is thus Rome's third route
    // with the second bus.
    int city;
    int path;
    int bus;
};

// The fixture has no members of its own and exists to carry the Sample parameter to the test body.
class GamePlayRouteSample : public ::testing::TestWithParam<Sample> {};

TEST_P(GamePlayRouteSample, DrivenFromDepartureToDestinationWithinTheCountdown) {
    const Sample s = GetParam();
    GamePlayWorld g(s.city, s.bus);
    ASSERT_TRUE(g.loaded) << g.error;
    ASSERT_TRUE(g.ChooseRouteAndBoard(s.path)) << g.error;
    // DriveRoute counts this limit from its own call, when boarding is already over. The level's
    // Timer is therefore checked separately at the end, to show that the game's own countdown had
    // not run out either.
    const float countdown = g.Controller()
                                ->cities[static_cast<size_t>(s.city - 1)]
                                .cityPath[static_cast<size_t>(s.path - 1)]
                                .gameTime;
    ASSERT_TRUE(g.DriveRoute(countdown)) << g.error;
    EXPECT_GT(g.Find("GameController")->GetComponent<Timer>()->RemainingTime, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Routes, GamePlayRouteSample, ::testing::Values(Sample{1, 1, 0}, Sample{4, 3, 1}),
                         [](const auto& info) {
                             // The samples are named City1Route1 and City4Route3. The bus is left
                             // out of the name, and names must be unique within the suite, so the
                             // same route with a second bus would need it added.
                             return "City" + std::to_string(info.param.city) + "Route" +
                                    std::to_string(info.param.path);
                         });

// The menu's music and sound settings hold in play: with sound off the cabin's
// horn, doors, wipers and alarms are silent, with music off the music.
TEST(GamePlaySceneTest, TheMenusMusicAndSoundSettingsHoldInPlay) {
    for (int music : {0, 1}) {
        // Exactly one of the two settings is on in each pass, so a source that follows the wrong
        // setting fails in both.
        const int sound = 1 - music;
        {
            SCOPED_TRACE(testing::Message() << "music " << music << " sound " << sound);
            GamePlayWorld g(1, 0);
            ASSERT_TRUE(g.loaded) << g.error;
            // The settings are written once the scene has loaded but before the test runs a frame.
            // The keys have to match the stored names letter for letter, as spelled here.
            g.w.store().SetInt("IsMusicAuio", music);
            g.w.store().SetInt("IsSoundAuio", sound);
            // The first route chosen on its row's button brings the cabin controls up.
            ASSERT_TRUE(g.DriveIntoDepartureStop()) << g.error;
            g.w.Ticks(10);
            std::string error;
            SceneObject* select =
                g.scene().FindPath(std::string(ScenePaths::RouteList) + "/Route0/SelectButton");
            ASSERT_TRUE(select);
            ASSERT_TRUE(g.w.engine().GetSystem<UISystem>().QueueClick(*select, &error)) << error;
            PlayerController* pc = g.Player();
            // The cut scene has to be seen starting before its end is awaited, as the flag is
            // false both before and after it.
            ASSERT_TRUE(g.RunUntil([&] { return pc->iSCutScene; }, 2.0));
            ASSERT_TRUE(g.RunUntil([&] { return !pc->iSCutScene; }, 25.0));
            ASSERT_TRUE(g.PanelShown("CabinControls"));
            g.w.Ticks(2);
            std::vector<AudioSource*> sources;
            AudioSource::FindAll(g.scene(), sources);
            SceneObject* musicObject = g.Find("PlayMusic");
            ASSERT_TRUE(musicObject);
            // The music is expected to be playing in both passes: switching it off is done by
            // muting the source, not by stopping it.
            EXPECT_TRUE(musicObject->GetComponent<AudioSource>()->IsPlaying());
            int cabin = 0;
            for (AudioSource* s : sources) {
                if (&s->Object() == musicObject) {
                    EXPECT_EQ(s->mute, music == 0);
                } else {
                    ++cabin;
                    // Every source other than the music object must follow the sound setting, so a
                    // new source added to the scene is held to this rule too.
                    EXPECT_EQ(s->mute, sound == 0) << s->Object().Name();
                }
            }
            // Without a minimum count the loop could pass with no cabin source found at all.
            EXPECT_GT(cabin, 3) << "horn, doors, wipers and alarms among them";
        }
    }
}

// The cut-scene fade covers the level but not its screens: the statement that
// comes up while the alighting fades is drawn over the fade, readable.
TEST(GamePlaySceneTest, TheResultScreensAreDrawnOverTheCutSceneFade) {
    GamePlayWorld g(1, 0);
    ASSERT_TRUE(g.loaded) << g.error;
    SceneObject* ui = g.Find("UI");
    ASSERT_TRUE(ui);
    // Starting from -1 makes a missing object fail: without FadeOverlay the first check fails, and
    // without GameUI screens stays at -1, which cannot be greater than fade.
    int fade = -1, screens = -1;
    for (int i = 0; i < ui->ChildCount(); ++i) {
        if (ui->GetChild(i)->Name() == "FadeOverlay") fade = i;
        if (ui->GetChild(i)->Name() == "GameUI") screens = i;
    }
    ASSERT_GE(fade, 0);
    EXPECT_GT(screens, fade) << "later children are drawn over earlier ones";
}
