// The seat belt: the buckle sounds, light and tint of its switch, and the
// alarm with its warning sign that repeats while the engine runs with the
// belt unfastened - cut at once by fastening, let finish by stopping the
// engine.
#include "CabinTestBus.h"
#include "cabin/SeatBeltSystem.h"
#include "engine/audio/AudioClip.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// The fixture never supplies red or green, so the button checks pin tints that SeatBeltSystem
// applies by itself. The two light colours below are handed to it as OnColor and OffColor.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kLightOn{0, 0.8f, 1, 1};
constexpr Color kLightOff{0.3f, 0.3f, 0.3f, 1};

// Members are built in the order they are declared, so the world has to stay above the bus, which
// is constructed from it.
struct Belt {
    TestWorld w{0.02f};
    CabinTestBus bus;
    SeatBeltSystem* belt = nullptr;
    AudioSource* alarm = nullptr;
    AudioSource* click = nullptr;
    std::shared_ptr<AudioClip> buckled = AudioClip::Make("Buckled", 0.3f);
    std::shared_ptr<AudioClip> unbuckled = AudioClip::Make("UnBuckled", 0.3f);
    SceneObject* warning = nullptr;
    Image* light = nullptr;
    Image* button = nullptr;

    explicit Belt(bool engineRunning = true) : bus(w, engineRunning) {
        alarm = w.Add<AudioSource>("Alarm");
        // Neither source may start by itself, so any sound a test hears was started by the belt
        // system.
        alarm->playOnAwake = false;
        // One second is the yardstick for the waits in the tests: 1.1 s reaches a second pass, 0.8
        // s is still inside the first.
        alarm->clip = AudioClip::Make("BeltAlarm", 1.0f);
        click = w.Add<AudioSource>("Click");
        click->playOnAwake = false;
        warning = w.Create("BeltWarning");
        warning->SetActive(false);
        light = w.Add<Image>("BeltLight");
        light->color = kLightOff;
        button = w.Add<Image>("BeltButton");
        belt = w.Add<SeatBeltSystem>("Cabin");
        belt->SeatBeltAlarm = alarm;
        belt->SeatBeltClick = click;
        belt->SeatbeltBuckled = buckled;
        belt->SeatbeltUnBuckled = unbuckled;
        belt->seatbeltWarning = warning;
        belt->SeatBeltLight = light;
        belt->SeatBeltBtn = button;
        belt->OnColor = kLightOn;
        belt->OffColor = kLightOff;
    }
};

}  // namespace

TEST(SeatBeltSystemTest, TheAlarmSoundsFromTheFirstFrameAndRepeatsWhileTheBeltIsOpen) {
    Belt b;
    b.w.Tick();
    EXPECT_TRUE(b.alarm->IsPlaying());
    EXPECT_TRUE(b.warning->ActiveSelf());
    EXPECT_EQ(b.button->color, kRed);
    EXPECT_FALSE(b.belt->temp);
    // The clip lasts 1.0 s, so after 1.1 s a single pass would be over. A playhead below 0.2 s
    // shows that a second pass has begun.
    b.w.RunSeconds(1.1f);
    EXPECT_TRUE(b.alarm->IsPlaying()) << "clip after clip";
    EXPECT_LT(b.alarm->PlaybackTime(), 0.2f);
}

TEST(SeatBeltSystemTest, FasteningCutsTheAlarmAndUnfasteningBringsItBackOnTheNextFrame) {
    Belt b;
    b.w.Tick();
    b.w.RunSeconds(0.4f);
    ASSERT_TRUE(b.alarm->IsPlaying());

    b.belt->SeatBeltButton();  // fasten
    EXPECT_TRUE(b.belt->isSeatBelt);
    EXPECT_FALSE(b.alarm->IsPlaying()) << "at once";
    EXPECT_EQ(b.click->clip, b.buckled);
    EXPECT_TRUE(b.click->IsPlaying());
    EXPECT_EQ(b.light->color, kLightOn);
    EXPECT_EQ(b.button->color, kGreen);
    EXPECT_FALSE(b.warning->ActiveSelf());
    // Three clip lengths give a wait left over from the cut alarm ample time to expire. Afterwards
    // temp is true again, so the alarm is armed for the next unfastening.
    b.w.RunSeconds(3.0f);  // the pending wait runs out, and nothing follows
    EXPECT_FALSE(b.alarm->IsPlaying());
    EXPECT_TRUE(b.belt->temp);

    b.belt->SeatBeltButton();  // unfasten
    EXPECT_FALSE(b.belt->isSeatBelt);
    EXPECT_EQ(b.click->clip, b.unbuckled);
    EXPECT_TRUE(b.click->IsPlaying());
    EXPECT_EQ(b.light->color, kLightOff);
    EXPECT_EQ(b.button->color, kRed);
    // Unfastening changes the light and tint at once but does not start the alarm itself; that
    // happens in the next frame.
    EXPECT_FALSE(b.alarm->IsPlaying());
    b.w.Tick();
    EXPECT_TRUE(b.alarm->IsPlaying());
    EXPECT_TRUE(b.warning->ActiveSelf());
}

TEST(SeatBeltSystemTest, StoppingTheEngineLetsTheClipFinishAndLeavesTheWarningUp) {
    Belt b;
    b.w.Tick();
    b.w.RunSeconds(0.3f);
    b.bus.vehicle->ToggleEngine();  // off
    // 0.3 s and 0.5 s make 0.8 s, still inside the 1.0 s clip.
    b.w.RunSeconds(0.5f);
    EXPECT_TRUE(b.alarm->IsPlaying()) << "the clip that plays finishes";
    b.w.RunSeconds(3.0f);
    EXPECT_FALSE(b.alarm->IsPlaying()) << "and no alarm follows";
    // Unlike fastening, stopping the engine does not take the sign down.
    EXPECT_TRUE(b.warning->ActiveSelf());
    EXPECT_EQ(b.button->color, kRed);
}

TEST(SeatBeltSystemTest, WithTheEngineOffTheAlarmWaitsForTheEngineToRun) {
    Belt b(/*engineRunning=*/false);
    b.w.RunSeconds(1.0f);
    EXPECT_FALSE(b.alarm->IsPlaying());
    EXPECT_FALSE(b.warning->ActiveSelf());

    b.bus.vehicle->ToggleEngine();  // the start sequence takes 1.5 s
    b.w.RunSeconds(1.3f);
    EXPECT_FALSE(b.alarm->IsPlaying()) << "starting is not running";
    // 1.3 s falls short of the 1.5 s start sequence, while 1.7 s in total is past it.
    b.w.RunSeconds(0.4f);
    EXPECT_TRUE(b.alarm->IsPlaying());
}

TEST(SeatBeltSystemTest, HidingTheCabinDuringAClipDoesNotSilenceTheAlarmForGood) {
    Belt b;
    b.w.Tick();
    // Only the object with the belt system is hidden; the alarm source sits on its own object.
    b.belt->Object().SetActive(false);
    b.w.Ticks(5);
    b.belt->Object().SetActive(true);
    // This is two and a half clip lengths, so a sound heard now belongs to a later pass and not to
    // the one that was interrupted.
    b.w.RunSeconds(2.5f);
    EXPECT_TRUE(b.alarm->IsPlaying());
}
