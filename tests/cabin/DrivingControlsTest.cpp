// The game's driving controls: the gear slider and its arrows, the handbrake
// switch, the light of the start control and the stored control layout.
#include "CabinTestBus.h"
#include "cabin/GearSelector.h"
#include "cabin/HandBrakeController.h"
#include "cabin/MobileControl.h"
#include "cabin/pushStartButton.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Scrollbar.h"
#include "gameplay/StoreKeys.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// Puts each driving control into a world and works it through the methods the game's buttons call.
// The gear selector has two separate sides: its arrows follow the bus's driving direction on each
// frame, while ChangeSliderValue only throws the slider to its other end and leaves the gear
// alone. The handbrake, the start light and the control layout are tested without this fixture, by
// the input button, the lamp colour and the stored value they leave behind.
struct Gear {
    TestWorld w{0.02f};
    // Declared after the world because the bus is built inside it; it is also destroyed first.
    CabinTestBus bus{w};
    GearSelector* selector = nullptr;
    Scrollbar* bar = nullptr;
    Image* up = nullptr;
    Image* down = nullptr;

    Gear() {
        SceneObject* slider = w.Create("GearSlider");
        // On the same object as the selector, which looks for its slider there.
        bar = slider->AddComponent<Scrollbar>();
        selector = slider->AddComponent<GearSelector>();
        up = w.Add<Image>("GearUp");
        down = w.Add<Image>("GearDown");
        selector->GearUpwards = up;
        selector->GearDownwards = down;
        w.Tick();
    }
    bool UpShown() const { return up->Object().ActiveSelf(); }
    bool DownShown() const { return down->Object().ActiveSelf(); }
};

}  // namespace

TEST(GearSelectorTest, FindsItsSliderAndTheBusAndTheArrowsFollowTheDirection) {
    Gear g;
    // The fixture set neither reference, so both were found during its first frame.
    EXPECT_EQ(g.selector->GearBar.Get(), g.bar);
    EXPECT_EQ(g.selector->vehicleController.Get(), g.bus.vehicle);
    EXPECT_TRUE(g.UpShown());
    EXPECT_FALSE(g.DownShown());

    ASSERT_TRUE(g.bus.vehicle->SetDirection(-1));
    g.w.Tick();
    EXPECT_FALSE(g.UpShown());
    EXPECT_TRUE(g.DownShown());
    EXPECT_EQ(g.bar->Value(), 0.0f) << "the arrows do not move the slider";

    ASSERT_TRUE(g.bus.vehicle->SetDirection(1));
    g.w.Tick();
    EXPECT_TRUE(g.UpShown());
    EXPECT_FALSE(g.DownShown());
}

TEST(GearSelectorTest, TheSliderSnapsToItsOtherEnd) {
    // Below one half the slider goes to 1, from one half upwards it goes to 0; 0.49 and 0.5 sit on
    // either side of that border.
    struct Case {
        float from;
        float to;
    } cases[] = {{0.0f, 1.0f}, {0.49f, 1.0f}, {0.5f, 0.0f}, {0.8f, 0.0f}, {1.0f, 0.0f}};
    Gear g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        g.bar->SetValue(c.from);
        g.selector->ChangeSliderValue();
        EXPECT_EQ(g.bar->Value(), c.to);
    }
    EXPECT_EQ(g.bus.vehicle->DrivingDirection(), 1) << "the slider changes no gear";
}

TEST(GearSelectorTest, WiredToTheSlidersOwnChangeEventItFlipsOnceWithoutLoopingBack) {
    Gear g;
    int changes = 0;
    // The listener calls back into the method that is changing the value. Without a guard the
    // nested call would throw the slider back to 0 and raise the event again; one change and a
    // value of 1 show that it does nothing.
    g.bar->onValueChanged.AddListener([&] {
        ++changes;
        g.selector->ChangeSliderValue();
    });
    g.selector->ChangeSliderValue();
    EXPECT_EQ(g.bar->Value(), 1.0f);
    EXPECT_EQ(changes, 1);
}

TEST(GearSelectorTest, WithoutABusItSaysSoAndLeavesTheArrowsAlone) {
    TestWorld w;
    // Created before the components, so it also catches what they log while starting.
    LogCapture log;
    auto* selector = w.Add<GearSelector>("GearSlider");
    auto* up = w.Add<Image>("GearUp");
    auto* down = w.Add<Image>("GearDown");
    selector->GearUpwards = up;
    selector->GearDownwards = down;
    w.Ticks(2);
    // The object has no Scrollbar, so this call can only log that and return.
    selector->ChangeSliderValue();
    EXPECT_TRUE(log.Contains("no bus with a VehicleController tagged \"Player\""));
    EXPECT_TRUE(log.Contains("'GearSlider' has no Scrollbar"));
    EXPECT_TRUE(up->Object().ActiveSelf());
    EXPECT_TRUE(down->Object().ActiveSelf());
}

TEST(HandBrakeControllerTest, TwoPressesHoldAndReleaseTheButtonWithTheirSounds) {
    TestWorld w{0.02f};
    CabinTestBus bus{w};
    auto* button = w.Add<VehicleInputButton>("HandbrakeButton");
    button->input = VehicleButtonInput::Handbrake;
    auto* source = w.Add<AudioSource>("HandbrakeSound");
    source->playOnAwake = false;
    auto on = AudioClip::Make("HandbrakeOn", 0.5f);
    auto off = AudioClip::Make("HandbrakeOff", 0.5f);
    auto* brake = w.Add<HandBrakeController>("Cabin");
    brake->Handbrake_UIController = button;
    brake->HandbrakeSource = source;
    brake->handbrakeOn = on;
    brake->handbrakeOff = off;
    w.Tick();

    brake->handbrake();
    EXPECT_TRUE(brake->isBrake);
    // The first press leaves the button held until the second one releases it.
    EXPECT_TRUE(button->IsHeld());
    EXPECT_EQ(source->clip, on);
    EXPECT_TRUE(source->IsPlaying());
    w.Tick();
    brake->handbrake();
    EXPECT_FALSE(brake->isBrake);
    EXPECT_FALSE(button->IsHeld());
    EXPECT_EQ(source->clip, off);
    EXPECT_TRUE(source->IsPlaying());
    // The frame in between took the first clip to about 0.02 s, so a position below 0.01 s shows
    // that the second sound began from its own start.
    EXPECT_LT(source->PlaybackTime(), 0.01f);
}

TEST(PushStartButtonTest, TheLightTurnsGreenOnTheFirstFrameTheEngineRuns) {
    TestWorld w{0.02f};
    CabinTestBus bus{w, /*engineRunning=*/false};
    auto* light = w.Add<Image>("StartLight");
    auto* start = w.Add<pushStartButton>("StartButton");
    start->pushStartLight = light;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(start->OffColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(start->OnColor, (Color{0, 1, 0, 1}));
    w.Tick();
    EXPECT_EQ(light->color, start->OffColor);

    bus.vehicle->ToggleEngine();
    int frames = 0;
    // The limit of 500 frames, or 10 s, ends the loop if the engine never starts.
    while (!bus.vehicle->EngineRunning() && frames < 500) {
        EXPECT_EQ(light->color, start->OffColor) << "starting is not running";
        w.Tick();
        ++frames;
    }
    ASSERT_TRUE(bus.vehicle->EngineRunning());
    // No further tick is allowed: the light must change in the very frame in which the engine
    // begins to run, which needs the bus to update before the button.
    EXPECT_EQ(light->color, start->OnColor);

    bus.vehicle->ToggleEngine();
    w.Tick();
    EXPECT_EQ(light->color, start->OffColor);
}

TEST(MobileControlTest, OnlyLayoutsZeroToTwoAreStored) {
    struct Case {
        int index;
        int stored;  // after a stored 1
        bool warned;
    } cases[] = {{0, 0, false}, {2, 2, false}, {3, 1, true}, {-1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // A new world for each case, so no stored layout carries over.
        TestWorld w;
        auto* control = w.Add<MobileControl>("Controls");
        // None of the cases tries 1, so finding 1 afterwards means that the index was refused and
        // the old layout kept.
        w.store().SetInt(StoreKeys::Controller, 1);
        LogCapture log;
        control->ChangeController(c.index);
        EXPECT_EQ(w.store().GetInt(StoreKeys::Controller), c.stored);
        EXPECT_EQ(log.Contains("there is no control layout"), c.warned);
    }
}
