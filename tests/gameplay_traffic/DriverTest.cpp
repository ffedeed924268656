// The driver's walk to the bus: walking after 1 s, then from his arrival at
// the door point the doors, the fade and the seated driver on a timetable.
#include "TrafficTestSupport.h"
#include "cabin/PassengerAndLagguageDoorAnimation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "gameplay/Driver.h"
#include "gameplay/PlayerController.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A controller that can't be built is reported with its error text, but the test carries on and
// the caller gets an empty pointer.
std::shared_ptr<AnimatorController> Controller(const char* json) {
    std::string error;
    auto c = AnimatorController::FromJson(JsonValue::parse(json), error);
    EXPECT_TRUE(c) << error;
    return c;
}

// Stands, walks forward at 1 unit per second on "Walking", stops for the door on "DoorOpen".
const char* kWalker = R"({
  "name": "Driver",
  "parameters": [{"name": "Walking", "type": "trigger"}, {"name": "DoorOpen", "type": "trigger"}],
  "states": [
    {"name": "Idle"},
    {"name": "Walk", "tracks": [{"type": "move", "velocity": [0, 0, 1]}]},
    {"name": "OpenDoor", "length": 0.5}
  ],
  "transitions": [
    {"from": "*", "to": "OpenDoor", "conditions": [{"parameter": "DoorOpen"}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Walking"}]},
    {"from": "OpenDoor", "to": "Idle", "exitTime": 1}
  ]
})";

// One state and no transitions: the animator serves only to hold the isTrue flag, which FadeOn
// reads back.
const char* kFade = R"({
  "name": "Fade",
  "parameters": [{"name": "isTrue", "type": "bool"}],
  "states": [{"name": "Clear"}]
})";

// The bus with one hinged door leaf, the door point 3 units ahead of the
// walking driver, the fade overlay and a canvas of buttons.
struct WalkIn {
    TestWorld w{0.02f};
    PlayerController* pc = nullptr;
    PassengerAndLagguageDoorAnimation* leaf = nullptr;
    SceneObject* figure = nullptr;
    Animator* walker = nullptr;
    Animator* fade = nullptr;
    SceneObject* point = nullptr;
    SceneObject* seated = nullptr;
    SceneObject* buttons = nullptr;
    Driver* driver = nullptr;

    // Builds the whole scene before the first tick, because the driver looks up the bus when he
    // starts. Only the animators and the buttons are handed to him; his pController is left unset
    // so that the tests can see him find it himself.
    explicit WalkIn(bool cutScene) {
        RegisterTrafficForTests();
        SceneObject* bus = w.Create("Bus");
        bus->SetTag("Player");
        bus->SetPosition({0, 0, 30});
        pc = bus->AddComponent<PlayerController>();
        SceneObject* door = w.Create("Door", bus);
        door->SetTag("Door");
        leaf = door->AddComponent<PassengerAndLagguageDoorAnimation>();
        leaf->isHinged = true;
        leaf->ValueY = 80.0f;

        point = &Zone(w, "DriverPoint", "DriverPoint", {0, 0, 0})->Object();
        // The driver takes the first child of the door point he reaches as the seated figure, so
        // this must stay the first object created under it. It starts hidden so that a test can
        // tell when it is shown.
        seated = w.Create("SeatedDriver", point);
        seated->SetActive(false);

        fade = w.Add<Animator>("FadeCam");
        fade->controller = Controller(kFade);
        buttons = w.Create("Buttons");

        // Starts 3 units short of the door point, outside its zone, so the arrival comes from the
        // walk animation moving him along +z and not from the starting position.
        figure = &KinematicBox(w, "Walker", "Untagged", {0, 0, -3})->Object();
        walker = figure->AddComponent<Animator>();
        walker->controller = Controller(kWalker);
        driver = figure->AddComponent<Driver>();
        driver->isDriverCutScene = cutScene;
        driver->driverAnim = walker;
        driver->camFade = fade;
        driver->buttonCanvus = buttons;
    }

    bool FadeOn() const { return fade->GetBool("isTrue"); }
};

// The first game time at which `what` holds, frame by frame, up to `until`.
template <class F>
std::optional<double> FirstTime(TestWorld& w, double until, F&& what) {
    // `until` is an absolute game time, not a duration. A frame is run before each check, so a
    // condition that already holds is reported one frame late. Under a near-zero time scale game
    // time hardly advances and this loop would practically not end, so restore the scale before
    // calling it.
    while (w.time().GameTime() < until) {
        w.Tick();
        if (what()) return w.time().GameTime();
    }
    return std::nullopt;
}

// A scheduled call runs on a frame, so it can be seen up to one 0.02 s frame away from its nominal
// time; the rest allows for rounding.
constexpr double kFrame = 0.02 + 1e-6;

}  // namespace

TEST(DriverTest, WalkInTimetable) {
    WalkIn s(true);
    s.w.Tick();
    const double start = s.w.time().GameTime();
    EXPECT_FALSE(s.buttons->ActiveSelf()) << "the buttons are hidden on start";
    EXPECT_TRUE(s.pc->iSCutScene) << "the bus is held in cut-scene mode";
    EXPECT_FALSE(s.pc->DriverAboard()) << "the route list waits for him";
    EXPECT_EQ(s.driver->pController.Get(), s.pc);

    auto walking = FirstTime(s.w, 10, [&] { return s.walker->IsInState("Walk"); });
    ASSERT_TRUE(walking);
    EXPECT_NEAR(*walking - start, 1.0, kFrame);

    // The driver's reference to the seated figure is empty until he touches the door point, so its
    // first non-null value marks the arrival. The times below count from here: doors at 1.0 s,
    // fade at 1.2 s, and at 5.0 s the fade ends, the figures swap and the doors close.
    auto arrival = FirstTime(s.w, 10, [&] { return s.driver->driver.Get() != nullptr; });
    ASSERT_TRUE(arrival);
    EXPECT_EQ(s.driver->driver.Get(), s.seated) << "the door point's first child";
    EXPECT_TRUE(s.walker->IsInState("OpenDoor")) << "the door animation plays at once";
    EXPECT_FALSE(s.leaf->isOpened);
    EXPECT_FALSE(s.FadeOn());

    auto doors = FirstTime(s.w, 20, [&] { return s.leaf->isOpened; });
    ASSERT_TRUE(doors);
    EXPECT_NEAR(*doors - *arrival, 1.0, kFrame);
    auto fadeOn = FirstTime(s.w, 20, [&] { return s.FadeOn(); });
    ASSERT_TRUE(fadeOn);
    EXPECT_NEAR(*fadeOn - *arrival, 1.2, kFrame);
    EXPECT_TRUE(s.figure->ActiveSelf());
    EXPECT_FALSE(s.seated->ActiveSelf());

    auto fadeOff = FirstTime(s.w, 20, [&] { return !s.FadeOn(); });
    ASSERT_TRUE(fadeOff);
    EXPECT_NEAR(*fadeOff - *arrival, 5.0, kFrame);
    EXPECT_TRUE(s.seated->ActiveSelf()) << "the seated driver is shown";
    EXPECT_FALSE(s.figure->ActiveSelf()) << "the walking figure is gone";
    EXPECT_TRUE(s.pc->DriverAboard());
    EXPECT_FALSE(s.pc->iSCutScene) << "the player drives the bus into the stop";
    EXPECT_TRUE(s.pc->Object().GetComponent<PlayerController>() == s.pc);
    EXPECT_FALSE(s.leaf->isOpened) << "the doors close behind the seated driver";
    // Catches a late door call: the leaf toggles, so one call too many would open it again.
    s.w.RunSeconds(3.0f);
    EXPECT_FALSE(s.leaf->isOpened) << "and stay shut until the boarding opens them";
}

TEST(DriverTest, WithoutTheCutSceneFlagTheBusIsLeftAlone) {
    WalkIn s(false);
    s.w.Tick();
    EXPECT_FALSE(s.pc->iSCutScene);
    EXPECT_FALSE(s.buttons->ActiveSelf());
}

// Each arrival starts a timetable of its own without cancelling the earlier one, while the
// reference to the seated figure is overwritten. The calls of both timetables therefore interleave
// and act on the latest seat.
TEST(DriverTest, ASecondDoorPointSchedulesDoorsFadeAndHidingAgain) {
    WalkIn s(true);
    SceneObject* second = &Zone(s.w, "SecondPoint", "DriverPoint", {20, 0, 0})->Object();
    SceneObject* secondSeat = s.w.Create("SecondSeat", second);
    secondSeat->SetActive(false);
    s.w.Tick();
    auto arrival = FirstTime(s.w, 10, [&] { return s.driver->driver.Get() != nullptr; });
    ASSERT_TRUE(arrival);
    // 2 s lies between the door call at 1.0 s and the hiding at 5.0 s, so the first timetable is
    // half done when the second begins.
    s.w.RunSeconds(2.0f);  // the doors have opened; the figure is still there
    ASSERT_TRUE(s.leaf->isOpened);
    s.figure->SetPosition({20, 0, 0});
    s.w.Tick();
    const double secondArrival = s.w.time().GameTime();
    EXPECT_EQ(s.driver->driver.Get(), secondSeat);

    auto closed = FirstTime(s.w, 20, [&] { return !s.leaf->isOpened; });
    ASSERT_TRUE(closed) << "the doors toggle once more";
    // The second arrival's door call comes about 3 s after the first arrival and finds the leaf
    // open, so it shuts it.
    EXPECT_NEAR(*closed - secondArrival, 1.0, kFrame);
    auto hidden = FirstTime(s.w, 20, [&] { return !s.figure->ActiveSelf(); });
    ASSERT_TRUE(hidden);
    EXPECT_NEAR(*hidden - *arrival, 5.0, kFrame) << "the first timetable hides the figure";
    EXPECT_TRUE(secondSeat->ActiveSelf()) << "the seated driver of the last point reached is shown";
    EXPECT_FALSE(s.seated->ActiveSelf());

    // The second arrival was about 2 s after the first, so its last calls fall due about 7 s after
    // the first arrival. Running from 5 s to 8 s covers them.
    s.w.RunSeconds(3.0f);  // the second timetable ends on a hidden figure
    EXPECT_FALSE(s.figure->ActiveSelf());
    EXPECT_FALSE(s.FadeOn());
}

TEST(DriverTest, AFrozenScreenHoldsTheWalkTheCallsAndTheDoors) {
    WalkIn s(true);
    s.w.Tick();
    s.w.time().SetTimeScale(0.000001f);
    // At this scale 10 s of frames add only about 0.00001 s of game time, so the 1 s wait before
    // walking does not run out.
    s.w.RunSeconds(10.0f);
    EXPECT_TRUE(s.walker->IsInState("Idle"));
    EXPECT_NEAR(s.figure->Position().z, -3.0f, 1e-4f);

    s.w.time().SetTimeScale(1.0f);
    auto arrival = FirstTime(s.w, 20, [&] { return s.driver->driver.Get() != nullptr; });
    ASSERT_TRUE(arrival);
    // 1.1 s stops between the doors at 1.0 s and the fade at 1.2 s, so the freeze catches the
    // timetable with one call done and the next pending.
    s.w.RunSeconds(1.1f);
    EXPECT_TRUE(s.leaf->isOpened);
    s.w.time().SetTimeScale(0.000001f);
    s.w.RunSeconds(10.0f);
    EXPECT_FALSE(s.FadeOn()) << "the fade waits too";
    EXPECT_TRUE(s.figure->ActiveSelf());
    s.w.time().SetTimeScale(1.0f);
    // Together with the 1.1 s before the freeze this makes 5.1 s of game time, just past the
    // hiding at 5.0 s.
    s.w.RunSeconds(4.0f);
    EXPECT_FALSE(s.figure->ActiveSelf());
}

TEST(DriverTest, MissingReferencesAreReportedNotFollowed) {
    TestWorld w{0.02f};
    RegisterTrafficForTests();
    Zone(w, "DriverPoint", "DriverPoint", {0, 0, 0});  // with no seated driver under it
    Rigidbody* body = KinematicBox(w, "Walker", "Untagged", {0, 0, -10});
    auto* driver = body->Object().AddComponent<Driver>();
    driver->isDriverCutScene = true;  // and no bus in the scene
    // Capture must begin before the first tick, since the missing bus is looked up when the driver
    // starts.
    LogCapture log;
    w.Tick();
    // Moved into the zone only after the start, so the arrival is a fresh entry. The 6 s that
    // follow outlast the 5 s timetable, which runs here without animators, buttons, bus or seat.
    body->Object().SetPosition({0, 0, 0});
    w.RunSeconds(6.0f);
    EXPECT_TRUE(log.Contains("no PlayerController"));
    EXPECT_TRUE(log.Contains("has no seated driver"));
    EXPECT_FALSE(body->Object().ActiveSelf()) << "the walking figure still leaves";
}
