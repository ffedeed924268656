// The synthesised sounds: each has its length, is audible and within range;
// loops join without a jump; manifest clips get samples and keep the length
// the game's timing depends on.
#include "frontend/ClipLibrary.h"
#include "frontend/ClipSynth.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/AssetDatabase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / s.size());
}

TEST(ClipSynth, EveryRecipeSoundsForItsLength) {
    ASSERT_GE(ClipSynth::Recipes().size(), 12u);
    for (const ClipRecipe& r : ClipSynth::Recipes()) {
        SCOPED_TRACE(std::string(r.name));
        EXPECT_GT(r.length, 0.05f);
        EXPECT_LT(r.length, 30.0f);
        const std::vector<float> s = ClipSynth::Render(r.name);
        EXPECT_EQ(s.size(), static_cast<size_t>(std::llround(r.length * ClipSynth::kSampleRate)));
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(Rms(s), 0.01) << "too quiet to hear";
        if (r.loops) {
            // The last sample runs on into the first without a click.
            EXPECT_LT(std::fabs(s.back() - s.front()), 0.12f);
        } else {
            EXPECT_LT(std::fabs(s.front()), 0.02f);
            EXPECT_LT(std::fabs(s.back()), 0.02f);
        }
    }
}

TEST(ClipSynth, ASoundMadeForAnotherLengthHasThatLength) {
    EXPECT_EQ(ClipSynth::Render("Horn", 3.0f, 8000).size(), 24000u);
    EXPECT_EQ(ClipSynth::Render("Horn", -1.0f, 8000).size(), static_cast<size_t>(1.2f * 8000 + 0.5f));
    EXPECT_TRUE(ClipSynth::Render("NoSuchSound").empty());
    EXPECT_EQ(ClipSynth::Make("NoSuchSound"), nullptr);
    // The same sound every run.
    EXPECT_EQ(ClipSynth::Render("DoorOpen"), ClipSynth::Render("DoorOpen"));
}

TEST(ClipLibrary, ManifestClipsGetSoundAndKeepTheirLength) {
    AssetDatabase assets;
    assets.Add<AudioClip>(AudioClip::Make("Horn", 2.5f));     // a recipe, declared longer
    assets.Add<AudioClip>(AudioClip::Make("Whistle", 1.0f));  // no recipe, no file
    auto file = AudioClip::Make("Broken", 1.0f);
    file->file = "/nonexistent/broken.wav";
    assets.Add<AudioClip>(file);
    const ClipLibraryReport report = ClipLibrary::Install(assets);

    const auto horn = assets.Find<AudioClip>("Horn");
    EXPECT_FLOAT_EQ(horn->length, 2.5f);
    EXPECT_EQ(horn->FrameCount(), static_cast<size_t>(2.5f * ClipSynth::kSampleRate));
    EXPECT_TRUE(assets.Find<AudioClip>("Whistle")->samples.empty());
    EXPECT_TRUE(assets.Find<AudioClip>("Broken")->samples.empty());
    EXPECT_EQ(report.synthesised, 1);
    EXPECT_EQ(report.silent, 2);
    // Recipes no asset had are there by name for scenes loaded later.
    const auto music = assets.Find<AudioClip>("MenuMusic");
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->length, ClipSynth::Find("MenuMusic")->length);
    EXPECT_EQ(report.added, static_cast<int>(ClipSynth::Recipes().size()) - 1);
    // A second pass changes nothing.
    const ClipLibraryReport again = ClipLibrary::Install(assets);
    EXPECT_EQ(again.synthesised + again.added, 0);
}

}  // namespace
