// The wiper switch: both wipers, their speed and light, and the wiper sound
// that repeats clip after clip, stops at once when they are switched off and
// waits out the running clip's time when they are switched on again.
#include "cabin/WiperSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// Both transitions hang on the one bool, so an animator with this controller follows IsWiperOn
// between Idle and Wiping. A parse failure is reported with its text but does not stop the test;
// the null controller is then handed back.
std::shared_ptr<AnimatorController> WiperController() {
    std::string error;
    auto c = AnimatorController::FromJson(JsonValue::parse(R"({
      "name": "Wiper",
      "parameters": [{"name": "IsWiperOn", "type": "bool"}],
      "states": [{"name": "Idle"}, {"name": "Wiping"}],
      "transitions": [
        {"from": "Idle", "to": "Wiping", "conditions": [{"parameter": "IsWiperOn", "equals": true}]},
        {"from": "Wiping", "to": "Idle", "conditions": [{"parameter": "IsWiperOn", "equals": false}]}
      ]
    })"),
                                          error);
    EXPECT_TRUE(c) << error;
    return c;
}

constexpr Color kOn{0, 1, 0, 1};
constexpr Color kOff{0.2f, 0.2f, 0.2f, 1};

// One frame is 0.02 s and the clip lasts 1 s, so a whole clip takes 50 frames; the times in the
// tests are worked out from these two numbers. playOnAwake is off so that a sound heard in a test
// was started by the switch.
struct Wipers {
    TestWorld w{0.02f};
    WiperSystem* wipers = nullptr;
    Animator* right = nullptr;
    Animator* left = nullptr;
    AudioSource* sound = nullptr;
    Image* light = nullptr;

    Wipers() {
        auto controller = WiperController();
        right = w.Add<Animator>("WiperRight");
        right->controller = controller;
        left = w.Add<Animator>("WiperLeft");
        left->controller = controller;
        sound = w.Add<AudioSource>("WiperSound");
        sound->playOnAwake = false;
        sound->clip = AudioClip::Make("Wiper", 1.0f);
        light = w.Add<Image>("WiperLight");
        wipers = w.Add<WiperSystem>("Cabin");
        wipers->wiperRight = right;
        wipers->wiperLeft = left;
        wipers->AnimSpeed = 1.5f;
        wipers->WiperAudio = sound;
        wipers->wiperLight = light;
        wipers->OnColor = kOn;
        wipers->OffColor = kOff;
        w.Tick();
    }
};

}  // namespace

TEST(WiperSystemTest, TheSwitchWorksBothWipersTheirSpeedAndTheLight) {
    Wipers c;
    c.w.Ticks(3);
    EXPECT_FALSE(c.sound->IsPlaying()) << "off: no sound";

    c.wipers->WipersButton();
    EXPECT_TRUE(c.wipers->wiperOn);
    EXPECT_TRUE(c.wipers->isAudioOn);
    EXPECT_TRUE(c.right->GetBool("IsWiperOn"));
    EXPECT_TRUE(c.left->GetBool("IsWiperOn"));
    EXPECT_EQ(c.right->speed, 1.5f);
    EXPECT_EQ(c.left->speed, 1.5f);
    EXPECT_EQ(c.light->color, kOn);
    // The press itself sets the flags, parameters, speeds and colour, so those are checked at
    // once; the animator state and the sound are checked a frame later.
    c.w.Tick();
    EXPECT_TRUE(c.right->IsInState("Wiping"));
    EXPECT_TRUE(c.sound->IsPlaying());

    c.wipers->WipersButton();
    EXPECT_FALSE(c.wipers->wiperOn);
    EXPECT_FALSE(c.wipers->isAudioOn);
    EXPECT_FALSE(c.right->GetBool("IsWiperOn"));
    EXPECT_FALSE(c.left->GetBool("IsWiperOn"));
    EXPECT_EQ(c.light->color, kOff);
}

TEST(WiperSystemTest, TheSoundRepeatsClipAfterClipWhileTheWipersRun) {
    Wipers c;
    c.wipers->WipersButton();
    c.w.Tick();
    ASSERT_TRUE(c.sound->IsPlaying());
    EXPECT_FALSE(c.wipers->temp);
    // One frame plus 0.9 s leaves the first clip near 0.9 s, short of its end. The next 0.2 s
    // carries it past 1 s, so a playback time near 0.1 s means a fresh start.
    c.w.RunSeconds(0.9f);
    EXPECT_GT(c.sound->PlaybackTime(), 0.8f);
    c.w.RunSeconds(0.2f);  // past the clip's length: it has started again
    EXPECT_TRUE(c.sound->IsPlaying());
    EXPECT_LT(c.sound->PlaybackTime(), 0.15f);
    c.w.RunSeconds(5.0f);
    EXPECT_TRUE(c.sound->IsPlaying());
}

TEST(WiperSystemTest, OffAndOnWithinAClipStopsAtOnceAndResumesOnlyWhenItsTimeIsUp) {
    Wipers c;
    c.wipers->WipersButton();
    c.w.Tick();
    c.w.RunSeconds(0.3f);
    c.wipers->WipersButton();  // off
    c.w.Tick();
    EXPECT_FALSE(c.sound->IsPlaying()) << "cut off on the next frame";

    c.wipers->WipersButton();  // on again, 0.34 s into the clip's time
    // The clip's time began with the first frame: 0.34 s gone plus 0.5 s makes 0.84 s, still under
    // 1 s. Another 0.3 s makes 1.14 s, so the sound restarted about 0.14 s ago, within the 0.2 s
    // allowed below.
    c.w.RunSeconds(0.5f);
    EXPECT_FALSE(c.sound->IsPlaying()) << "the earlier wait has not run out";
    EXPECT_FALSE(c.wipers->temp);
    c.w.RunSeconds(0.3f);  // now it has
    EXPECT_TRUE(c.sound->IsPlaying());
    EXPECT_LT(c.sound->PlaybackTime(), 0.2f) << "from the beginning";
}

TEST(WiperSystemTest, HidingTheCabinDuringAClipDoesNotSilenceTheWipersForGood) {
    Wipers c;
    c.wipers->WipersButton();
    c.w.Tick();
    c.wipers->Object().SetActive(false);  // the wait that re-arms the sound stops with it
    c.w.Ticks(5);
    c.wipers->Object().SetActive(true);
    // Three seconds leave room for a full 1 s wait to run out after the cabin is shown again.
    c.w.RunSeconds(3.0f);
    EXPECT_TRUE(c.sound->IsPlaying());
}
