/*
 * Drives AudioMixer directly, with no engine or sound device: voices are started under ids chosen
 * by the test, Mix fills a buffer with interleaved frames, and samples and voice positions are
 * compared. The mixers and clips use low rates, so a few frames make up easy fractions of a
 * second.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A mono clip of `frames` samples of `value` at 100 frames per second.
std::shared_ptr<AudioClip> Flat(float value, int frames, int channels = 1) {
    auto clip = AudioClip::Make("flat", 0.0f);
    // One float per channel in each frame. Setting the samples also replaces the length of 0 given
    // above: 100 frames at 100 per second make 1 second.
    clip->SetSamples(std::vector<float>(static_cast<size_t>(frames * channels), value), channels, 100);
    return clip;
}

TEST(AudioMixer, MixesAudibleVoicesWithTheirVolumeAndHoldsPausedOnes) {
    AudioMixer mixer(100);
    auto clip = Flat(0.5f, 100);  // one second
    EXPECT_FLOAT_EQ(clip->length, 1.0f);
    mixer.Play(1, clip, 0.0, VoiceSettings{0.5f, false, false});
    mixer.Play(2, clip, 0.0, VoiceSettings{1.0f, false, false});
    std::vector<float> out(20);
    mixer.Mix(out.data(), 10, 2);
    // The voices add up: 0.5 * 0.5 + 0.5 * 1.0 = 0.75, in both channels of the ten frames.
    for (float s : out) EXPECT_NEAR(s, 0.75f, 1e-6f);

    mixer.SetMute(2, true);  // muted: silent, but it plays on
    mixer.Pause(1);          // paused: silent and held
    mixer.Mix(out.data(), 10, 2);
    for (float s : out) EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_NEAR(mixer.VoiceTime(1), 0.1, 1e-9);
    EXPECT_NEAR(mixer.VoiceTime(2), 0.2, 1e-9);

    mixer.SetGlobalPause(true);
    mixer.Resume(1);
    // Voice 1 is no longer paused itself, but the global pause still holds it at 0.1.
    mixer.Mix(out.data(), 10, 2);
    EXPECT_NEAR(mixer.VoiceTime(1), 0.1, 1e-9);
    mixer.SetGlobalPause(false);
    mixer.Mix(out.data(), 10, 1);
    // Voice 2 is still muted, leaving voice 1 alone: 0.5 * 0.5.
    EXPECT_NEAR(out[0], 0.25f, 1e-6f);
}

TEST(AudioMixer, AClipEndsOrLoopsAndTheOutputIsClamped) {
    AudioMixer mixer(100);
    auto loud = Flat(0.9f, 50);
    mixer.Play(1, loud, 0.0, VoiceSettings{1.0f, false, false});
    mixer.Play(2, loud, 0.0, VoiceSettings{1.0f, false, true});
    std::vector<float> out(80);
    // 80 frames outlast the clip's 50. The voice that does not loop is dropped, and its time then
    // reads negative; the looping one wraps to 0.8 - 0.5 = 0.3.
    mixer.Mix(out.data(), 80, 1);
    EXPECT_FLOAT_EQ(out[0], 1.0f);   // 1.8 clamped
    EXPECT_FLOAT_EQ(out[70], 0.9f);  // only the looping voice is left
    EXPECT_EQ(mixer.VoiceCount(), 1u);
    EXPECT_LT(mixer.VoiceTime(1), 0.0);
    EXPECT_NEAR(mixer.VoiceTime(2), 0.3, 1e-9);
    mixer.Stop(2);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST(AudioMixer, ResamplesAndSpreadsMonoToStereo) {
    AudioMixer mixer(200);  // twice the clip's rate: every clip frame is heard twice
    auto clip = AudioClip::Make("ramp", 0.0f);
    clip->SetSamples({0.0f, 0.2f, 0.4f, 0.6f}, 1, 100);
    mixer.Play(7, clip, 0.0, VoiceSettings{});
    std::vector<float> out(8);
    mixer.Mix(out.data(), 4, 2);
    // Output frames 1 and 3 fall half way between two clip frames, so their values are
    // interpolated: 0.1 lies between 0.0 and 0.2, and 0.3 between 0.2 and 0.4.
    const float expected[] = {0.0f, 0.1f, 0.2f, 0.3f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[i * 2], expected[i], 1e-6f);
        EXPECT_NEAR(out[i * 2 + 1], expected[i], 1e-6f);
    }
}

}  // namespace
