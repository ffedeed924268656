// The reverse beep: it starts on the first frame in reverse, plays once (or
// on and on from a looping source), stops on the first check after the bus
// has left reverse, and plays again from the start on the next reverse.
#include "CabinTestBus.h"
#include "cabin/VehicleSoundSystem.h"
#include "engine/audio/AudioClip.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

struct Beeper {
    TestWorld w{0.02f};
    CabinTestBus bus{w};
    VehicleSoundSystem* sounds = nullptr;
    AudioSource* source = nullptr;
    std::shared_ptr<AudioClip> beep = AudioClip::Make("ReverseBeep", 0.5f);

    explicit Beeper(bool loop) {
        source = w.Add<AudioSource>("ReverseSound");
        source->playOnAwake = false;
        source->loop = loop;
        sounds = w.Add<VehicleSoundSystem>("Cabin");
        sounds->Reverse = source;
        sounds->ReverseBeep = beep;
        w.Tick();
    }
    void Direction(int d) { ASSERT_TRUE(bus.vehicle->SetDirection(d)); }
};

}  // namespace

TEST(VehicleSoundSystemTest, ALoopingBeepSoundsWhileInReverseAndStopsAfterLeavingIt) {
    Beeper b(/*loop=*/true);
    b.w.Ticks(3);
    EXPECT_FALSE(b.source->IsPlaying());
    b.Direction(-1);
    b.w.Tick();
    EXPECT_TRUE(b.source->IsPlaying()) << "on the first frame in reverse";
    EXPECT_EQ(b.source->clip, b.beep);
    EXPECT_FALSE(b.sounds->temp);
    b.w.RunSeconds(3.0f);
    EXPECT_TRUE(b.source->IsPlaying());

    b.Direction(1);
    b.w.Ticks(2);  // the wait ends after the first frame; the next frame's check stops it
    EXPECT_FALSE(b.source->IsPlaying());
    EXPECT_TRUE(b.sounds->temp);
}

TEST(VehicleSoundSystemTest, AShortBeepPlaysOnceAndAgainFromTheStartOnTheNextReverse) {
    Beeper b(/*loop=*/false);
    b.Direction(-1);
    b.w.Tick();
    ASSERT_TRUE(b.source->IsPlaying());
    b.w.RunSeconds(1.0f);
    EXPECT_FALSE(b.source->IsPlaying()) << "played once";
    EXPECT_FALSE(b.sounds->temp) << "waiting for the bus to leave reverse";

    b.Direction(1);
    b.w.Ticks(3);
    EXPECT_TRUE(b.sounds->temp);
    b.Direction(-1);
    b.w.Tick();
    EXPECT_TRUE(b.source->IsPlaying());
    EXPECT_LT(b.source->PlaybackTime(), 0.05f);
}

TEST(VehicleSoundSystemTest, TheEngineStoppingInReverseEndsTheBeep) {
    // A stopped engine leaves the gearbox in neutral: no longer "in reverse".
    Beeper b(/*loop=*/true);
    b.Direction(-1);
    b.w.Ticks(5);
    ASSERT_TRUE(b.source->IsPlaying());
    b.bus.vehicle->ToggleEngine();
    b.w.Ticks(3);
    EXPECT_FALSE(b.source->IsPlaying());
}
