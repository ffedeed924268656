// The window front end's sound, heard through SDL's file-writing audio driver:
// every sound of the game comes out of the mixer and the sound device at a
// plausible level without clipping, and muting and pausing silence it.
#include "app/GameTypes.h"
#include "frontend/AudioOutput.h"
#include "frontend/ClipLibrary.h"
#include "frontend/ClipSynth.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene_io/AssetManifest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct Phase {
    std::string what;
    bool silent = false;         // muted or paused: nothing may come out
    uintmax_t from = 0, to = 0;  // bytes of the output file
};

struct Level {
    double rms = 0.0;
    float peak = 0.0f;
};

uintmax_t Written(const fs::path& file) {
    std::error_code ec;
    const uintmax_t n = fs::file_size(file, ec);
    return ec ? 0 : n;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

TEST(AudioOnDisk, EverySoundComesOutAtAPlausibleLevelAndMuteAndPauseSilenceIt) {
    const fs::path file =
        fs::temp_directory_path() / ("citybus-sound-" + std::to_string(::getpid()) + ".raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    Engine engine(EngineOptions{7});
    std::string error;
    std::unique_ptr<AudioOutput> out = AudioOutput::Open(engine, error);
    if (!out) GTEST_SKIP() << "SDL has no file-writing audio driver here: " << error;
    ASSERT_EQ(out->DriverName(), "disk");
    AudioMixer& mixer = out->Mixer();

    // The cabin's sounds by the names the GamePlay scene gives them, the engine and the menu music.
    const std::vector<std::string> sounds = {
        "EngineIdle",  "BusHorn",     "BusDoor",           "WiperSweep",           "SeatBeltAlarm",
        "ReverseBeep", "HandbrakeOn", "AnnouncementChime", "AnnouncementNextStop", "AnnouncementFinalStop",
        "MenuMusic"};
    std::vector<Phase> phases;
    VoiceId voice = 1;
    auto play = [&](const std::string& name, const std::string& what, bool silent, auto during, auto after) {
        const auto clip = ClipSynth::Make(name);
        ASSERT_NE(clip, nullptr) << name;
        Phase p{what, silent};
        mixer.Play(voice, clip, 0.0, VoiceSettings{1.0f, false, true});
        during();
        p.from = Written(file);
        SleepMs(400);
        p.to = Written(file);
        after();
        mixer.Stop(voice++);
        SleepMs(120);
        phases.push_back(p);
    };
    auto nothing = [] {};
    for (const std::string& s : sounds) play(s, s, false, nothing, nothing);
    play(
        "BusHorn", "the horn, muted", true, [&] { out->SetMuted(true); }, [&] { out->SetMuted(false); });
    play(
        "MenuMusic", "the music, paused", true, [&] { mixer.SetGlobalPause(true); },
        [&] { mixer.SetGlobalPause(false); });
    play("BusHorn", "the horn again", false, nothing, nothing);
    const int rate = out->Rate();
    out.reset();  // closes the device: everything is on disk

    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float v = 0.0f;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
    fs::remove(file);
    ASSERT_GT(samples.size(), static_cast<size_t>(rate));

    // A few device buffers' margin at each end of a phase: the driver writes a buffer at a time.
    const uintmax_t margin = static_cast<uintmax_t>(rate) * 2 * sizeof(float) * 70 / 1000;
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.what);
        ASSERT_GT(p.to, p.from + 2 * margin);
        Level level;
        size_t n = 0;
        for (uintmax_t byte = p.from + margin; byte + sizeof(float) <= p.to - margin; byte += sizeof(float)) {
            const size_t i = static_cast<size_t>(byte / sizeof(float));
            if (i >= samples.size()) break;
            level.rms += samples[i] * samples[i];
            level.peak = std::max(level.peak, std::fabs(samples[i]));
            ++n;
        }
        ASSERT_GT(n, 1000u);
        level.rms = std::sqrt(level.rms / n);
        if (p.silent) {
            EXPECT_EQ(level.peak, 0.0f) << "sound while " << p.what;
        } else {
            EXPECT_GT(level.rms, 0.01) << "too quiet to hear";
            EXPECT_LT(level.rms, 0.5) << "too loud";
            EXPECT_LT(level.peak, 0.99f) << "clipped";
        }
    }
}

// Every sound the game's scenes name gets a sound in the window: none is left silent.
TEST(AudioOnDisk, EveryClipOfTheGamesManifestHasASound) {
    Engine engine(EngineOptions{7});
    std::string error;
    GameTypes::RegisterAll(TypeRegistry::Global());
    AssetManifest manifest;
    ASSERT_TRUE(manifest.LoadFolder(CITYBUS_ASSETS, error) && manifest.Install(engine, error)) << error;
    const ClipLibraryReport report = ClipLibrary::Install(engine.Assets());
    EXPECT_EQ(report.silent, 0);
    EXPECT_GE(report.synthesised, 16);
    for (const char* name : {"BusHorn", "BusDoor", "WiperSweep", "AnnouncementWelcome", "MenuMusic"}) {
        const auto clip = engine.Assets().Find<AudioClip>(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_FALSE(clip->samples.empty()) << name;
    }
}
