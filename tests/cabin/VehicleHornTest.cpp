// The horn button: sounding while held with a short tail after release,
// presses ignored while it sounds, one delayed stop per tail, the button
// shrinking and springing back (also when a clip that does not loop ends
// under a held finger), animations taking over from the current scale, and
// the near-standstill of a paused game.
#include "cabin/VehicleHorn.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/PointerEvent.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

struct Horn {
    TestWorld w{0.02f};
    AudioSource* sound = nullptr;
    VehicleHorn* horn = nullptr;

    explicit Horn(bool loop = true, float clipLength = 2.0f) {
        sound = w.Add<AudioSource>("HornSound");
        sound->playOnAwake = false;
        sound->loop = loop;
        sound->clip = AudioClip::Make("Horn", clipLength);
        horn = w.Add<VehicleHorn>("HornButton");
        horn->hornSound = sound;
        w.Tick();
    }
    void Down() { horn->OnPointerDown(PointerEventData{}); }
    void Up() { horn->OnPointerUp(PointerEventData{}); }
    Vec3 Scale() const { return horn->Object().LocalScale(); }
    bool Rest() const { return VehicleHorn::SameScale(Scale(), Vec3{1, 1, 1}); }
    bool Held() const { return VehicleHorn::SameScale(Scale(), Vec3{0.9f, 0.9f, 1}); }
};

}  // namespace

TEST(VehicleHorn, SoundsWhileHeldShrinksAndSpringsBackAfterTheTail) {
    Horn h;
    EXPECT_EQ(h.horn->horn.Get(), &h.horn->Object());
    h.Down();
    EXPECT_TRUE(h.sound->IsPlaying());
    h.w.Ticks(3);
    EXPECT_FALSE(h.Held()) << "the shrink takes 0.1 s: a step at the press and one each frame";
    h.w.Tick();
    EXPECT_TRUE(h.Held());
    h.w.Ticks(20);
    EXPECT_TRUE(h.sound->IsPlaying()) << "a looping horn sounds as long as it is held";
    EXPECT_TRUE(h.Held());

    h.Up();
    EXPECT_TRUE(h.horn->hornStopPending);
    h.w.Tick();
    EXPECT_TRUE(h.sound->IsPlaying()) << "the tail is 0.05 s";
    h.w.Ticks(2);
    EXPECT_FALSE(h.sound->IsPlaying());
    EXPECT_FALSE(h.horn->hornStopPending);
    h.w.Ticks(10);  // the periodic check may start the spring-back again, from where it is
    EXPECT_TRUE(h.Rest());
}

TEST(VehicleHorn, APressWhileSoundingAndASecondReleaseChangeNothing) {
    Horn h;
    h.Down();
    h.w.Ticks(10);
    h.Up();
    h.w.Tick();
    h.Down();  // inside the tail: ignored, the tail still ends the sound
    h.w.Ticks(2);
    EXPECT_FALSE(h.sound->IsPlaying());

    // A release with nothing sounding starts no tail.
    h.Up();
    EXPECT_FALSE(h.horn->hornStopPending);

    // A second release during the tail starts no second stop: a new press
    // right after the tail keeps sounding past when that stop would fall.
    h.Down();
    h.w.Ticks(10);
    h.Up();
    h.w.Tick();
    h.Up();
    h.w.Ticks(2);
    ASSERT_FALSE(h.sound->IsPlaying());
    h.Down();
    h.w.Ticks(5);
    EXPECT_TRUE(h.sound->IsPlaying());
}

TEST(VehicleHorn, AClipThatEndsUnderAHeldFingerSpringsTheButtonBack) {
    Horn h(/*loop=*/false, /*clipLength=*/0.3f);
    h.Down();
    h.w.Ticks(10);
    EXPECT_TRUE(h.Held());
    h.w.Ticks(20);  // the clip ends at 0.3 s, a check every 0.1 s, 0.1 s to grow back
    EXPECT_FALSE(h.sound->IsPlaying());
    EXPECT_TRUE(h.Rest());
    h.Up();
    EXPECT_FALSE(h.horn->hornStopPending);
}

TEST(VehicleHorn, ANewAnimationContinuesFromTheCurrentScale) {
    Horn h;
    h.Down();
    h.w.Ticks(2);  // part way down
    const float partWay = h.Scale().x;
    ASSERT_LT(partWay, 1.0f);
    ASSERT_GT(partWay, 0.9f);
    h.horn->StopHornAnimation();
    h.w.Tick();
    EXPECT_GT(h.Scale().x, partWay);
    EXPECT_LT(h.Scale().x, 1.0f) << "it grows back from where it was, not from rest";
    h.w.Ticks(6);
    EXPECT_TRUE(h.Rest()) << h.Scale().x << " " << h.Scale().y << " " << h.Scale().z;
}

TEST(VehicleHorn, APausedGameAllButStopsTheAnimation) {
    Horn h;
    h.w.time().SetTimeScale(0.000001f);
    h.w.Tick();
    h.Down();
    h.w.Ticks(50);
    EXPECT_GT(h.Scale().x, 0.999f);
    h.Up();
    h.w.Ticks(50);
    EXPECT_TRUE(h.sound->IsPlaying()) << "the tail waits in game time";
}

// A cut scene hides the cabin while the horn is held: it falls silent, and the
// button is back at its own size when the cabin comes back.
TEST(VehicleHorn, HiddenWhileHeldItFallsSilentAndSpringsBack) {
    Horn h;
    h.Down();
    h.w.Ticks(10);
    ASSERT_TRUE(h.Held());
    h.horn->Object().SetActive(false);
    EXPECT_FALSE(h.sound->IsPlaying());
    h.w.Ticks(5);
    h.horn->Object().SetActive(true);
    h.w.Tick();
    EXPECT_TRUE(h.Rest());
    EXPECT_FALSE(h.horn->hornStopPending);
    h.Down();  // and it works as before
    h.w.Ticks(10);
    EXPECT_TRUE(h.Held());
    EXPECT_TRUE(h.sound->IsPlaying());
}
