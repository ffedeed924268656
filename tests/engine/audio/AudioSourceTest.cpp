/*
 * Tests AudioSource components together with the AudioSystem that keeps their playback time and
 * passes changes to an audio device. Most tests start a source, advance the world in frames of
 * 1/60 s and check its playing state and position, which need no device at all. Where the commands
 * themselves matter, a recording device is installed and its list of calls compared in order.
 * Other tests cover finding, copying and destroying sources, and reading clips from JSON.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes down what the engine tells the device, one line per call.
class RecordingDevice : public AudioDevice {
  public:
    std::vector<std::string> calls;
    // Mute and loop are written only when set, and volume is left out. std::to_string prints six
    // decimals, which is why the expected texts hold numbers like "0.500000".
    void Play(VoiceId, const std::shared_ptr<const AudioClip>& clip, double from,
              const VoiceSettings& s) override {
        calls.push_back("Play " + (clip ? clip->name : std::string("-")) + " from " + std::to_string(from) +
                        (s.mute ? " muted" : "") + (s.loop ? " loop" : ""));
    }
    void Stop(VoiceId) override { calls.push_back("Stop"); }
    void Pause(VoiceId) override { calls.push_back("Pause"); }
    void Resume(VoiceId) override { calls.push_back("Resume"); }
    void SetVolume(VoiceId, float v) override { calls.push_back("Volume " + std::to_string(v)); }
    void SetMute(VoiceId, bool m) override { calls.push_back(m ? "Mute" : "Unmute"); }
    void SetLoop(VoiceId, bool l) override { calls.push_back(l ? "Loop" : "NoLoop"); }
    void SetGlobalPause(bool p) override { calls.push_back(p ? "GlobalPause" : "GlobalResume"); }
};

// gtest builds a new fixture for each test, so the world, its audio system and any installed
// device are not shared between tests.
struct AudioFixture : ::testing::Test {
    TestWorld w{1.0f / 60.0f};
    AudioSource* source = nullptr;

    // Makes a source that stays silent until the test calls Play. The clip's name is built from
    // its length, so a length of 1 gives "Clip1.000000" in the device's calls.
    AudioSource* MakeSource(float clipLength, bool loop = false, const std::string& name = "Speaker") {
        AudioSource* s = w.Add<AudioSource>(name);
        s->playOnAwake = false;
        s->clip = AudioClip::Make("Clip" + std::to_string(clipLength), clipLength);
        s->loop = loop;
        return s;
    }
    AudioSystem& audio() { return w.engine().GetSystem<AudioSystem>(); }
};

// At 1/60 s per frame a clip of 1 s still plays after 59 frames and has ended after 60. A clip of
// length 0 counts as playing right after Play and ends with the first frame.
TEST_F(AudioFixture, IsPlayingTurnsFalseExactlyWhenTheClipLengthHasPlayed) {
    struct Case {
        float length;
        bool loop;
        int frames;  // of 1/60 s after Play
        bool playing;
    } cases[] = {
        {1.0f, false, 59, true},  {1.0f, false, 60, false}, {0.5f, false, 29, true},
        {0.5f, false, 30, false}, {1.0f, true, 200, true},  {0.0f, false, 1, false},
    };
    for (const Case& c : cases) {
        TestWorld world{1.0f / 60.0f};
        AudioSource* s = world.Add<AudioSource>("S");
        s->playOnAwake = false;
        s->clip = AudioClip::Make("c", c.length);
        s->loop = c.loop;
        s->Play();
        EXPECT_TRUE(s->IsPlaying());
        world.Ticks(c.frames);
        EXPECT_EQ(s->IsPlaying(), c.playing)
            << "length " << c.length << " loop " << c.loop << " frames " << c.frames;
    }
}

TEST_F(AudioFixture, PlaybackRunsOnUnscaledTimeAndALoopWraps) {
    AudioSource* once = MakeSource(1.0f);
    AudioSource* looped = MakeSource(1.0f, true, "Loop");
    w.time().SetTimeScale(0.000001f);  // a frozen screen does not hold sound
    once->Play();
    looped->Play();
    w.Ticks(90);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(looped->IsPlaying());
    // 90 frames are 1.5 s of real time, so the looped clip is 0.5 s into its second round.
    EXPECT_NEAR(looped->PlaybackTime(), 0.5f, 1e-3f);
}

TEST_F(AudioFixture, PlayingStartedDuringAFrameCountsFromThatFrame) {
    // A source started inside frame N has played nothing at the end of frame N.
    struct Starter : Component {
        AudioSource* target = nullptr;
        bool done = false;
        void Update() override {
            if (!done) target->Play();
            done = true;
        }
    };
    AudioSource* s = MakeSource(1.0f);
    w.Add<Starter>("Starter")->target = s;
    w.Tick();
    EXPECT_FLOAT_EQ(s->PlaybackTime(), 0.0f);
    // The starting tick added no time, so the clip of 60 frames is one short of its end after
    // these 59.
    w.Ticks(59);
    EXPECT_TRUE(s->IsPlaying());
    w.Tick();
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioFixture, GlobalPauseHoldsEverySourceAndLiftingItResumes) {
    AudioSource* a = MakeSource(1.0f, false, "A");
    AudioSource* b = MakeSource(2.0f, false, "B");
    a->Play();
    b->Play();
    w.Ticks(30);
    audio().SetPaused(true);
    w.Ticks(240);  // four seconds held
    // Under the global pause a source still counts as playing, unlike after its own Pause, where
    // IsPlaying turns false.
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_TRUE(a->IsPaused());
    EXPECT_NEAR(a->PlaybackTime(), 0.5f, 1e-4f);
    EXPECT_NEAR(b->PlaybackTime(), 0.5f, 1e-4f);

    // A source started while the pause holds starts held.
    AudioSource* c = MakeSource(0.25f, false, "C");
    c->Play();
    w.Ticks(60);
    EXPECT_TRUE(c->IsPlaying());
    EXPECT_FLOAT_EQ(c->PlaybackTime(), 0.0f);

    audio().SetPaused(false);
    EXPECT_FALSE(a->IsPaused());
    // A had played 30 of its 60 frames before the pause, so 29 more leave one to go. C needs 15
    // frames from its start and has ended by then, while B is only half way through its 120.
    w.Ticks(29);
    EXPECT_TRUE(a->IsPlaying());
    w.Tick();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_FALSE(c->IsPlaying());
}

TEST_F(AudioFixture, PauseAndUnPauseHoldOneSource) {
    AudioSource* s = MakeSource(1.0f);
    s->UnPause();  // not paused: nothing happens
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    w.Ticks(30);
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(s->IsPaused());
    w.Ticks(120);
    s->UnPause();
    EXPECT_TRUE(s->IsPlaying());
    // The 120 frames spent paused do not count; the position is still that of the first 30.
    EXPECT_NEAR(s->PlaybackTime(), 0.5f, 1e-4f);
    w.Ticks(30);
    EXPECT_FALSE(s->IsPlaying());
    // Play from a pause starts from the beginning.
    s->Play();
    w.Ticks(15);
    s->Pause();
    s->Play();
    EXPECT_FLOAT_EQ(s->PlaybackTime(), 0.0f);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioFixture, MuteSilencesButPlaybackGoesOn) {
    auto device = std::make_shared<RecordingDevice>();
    // Installed before Play, so the recording starts with that call.
    audio().SetDevice(device);
    AudioSource* s = MakeSource(1.0f);
    s->Play();
    w.Ticks(10);
    s->mute = true;
    // The new value of the field is passed on to the device by the time this tick is over.
    w.Tick();
    s->mute = true;  // unchanged: the device is not told again
    w.Ticks(10);
    EXPECT_TRUE(s->IsPlaying());
    // 10 + 1 + 10 frames, the muted ones included.
    EXPECT_NEAR(s->PlaybackTime(), 21.0f / 60.0f, 1e-4f);
    // These bring the total to 60 frames, the clip's whole length. The device is sent a Stop when
    // a clip runs out, not just when Stop is called.
    w.Ticks(39);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(device->calls, (std::vector<std::string>{"Play Clip1.000000 from 0.000000", "Mute", "Stop"}));

    // A source muted before it plays starts muted.
    device->calls.clear();
    s->Play();
    EXPECT_EQ(device->calls, (std::vector<std::string>{"Play Clip1.000000 from 0.000000 muted"}));
}

TEST_F(AudioFixture, TheDeviceHearsEveryChange) {
    auto device = std::make_shared<RecordingDevice>();
    AudioSource* s = MakeSource(1.0f);
    s->Play();
    w.Ticks(30);
    audio().SetDevice(device);  // a device installed late picks up what plays, where it is
    // 30 frames at 1/60 s had been played before the device was there, hence the start at 0.5.
    EXPECT_EQ(device->calls, (std::vector<std::string>{"Play Clip1.000000 from 0.500000"}));
    device->calls.clear();
    s->volume = 0.25f;
    s->loop = true;
    // Lets the engine pick up both field changes before Pause; the expected list has volume ahead
    // of loop. The calls after it reach the device with no further tick.
    w.Tick();
    s->Pause();
    s->UnPause();
    audio().SetPaused(true);
    audio().SetPaused(false);
    s->Stop();
    EXPECT_EQ(device->calls, (std::vector<std::string>{"Volume 0.250000", "Loop", "Pause", "Resume",
                                                       "GlobalPause", "GlobalResume", "Stop"}));
    EXPECT_FALSE(s->IsPlaying());
    // Stop also rewinds, whereas Pause keeps the position.
    EXPECT_FLOAT_EQ(s->PlaybackTime(), 0.0f);
}

TEST_F(AudioFixture, ANewClipStopsThePlaybackUntilPlay) {
    AudioSource* s = MakeSource(1.0f);
    s->Play();
    w.Tick();
    s->clip = AudioClip::Make("Other", 2.0f);
    // True at once, without waiting for a tick, and the tick below must not start the new clip by
    // itself.
    EXPECT_FALSE(s->IsPlaying());
    w.Tick();
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    // 1.5 s would have finished the old clip of 1 s, so still playing shows that the new length of
    // 2 s is in use.
    w.Ticks(90);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->ClipName(), "Other");
}

TEST_F(AudioFixture, DisablingStopsAndPlayOnAwakePlaysOnEveryEnable) {
    AudioSource* s = MakeSource(1.0f);
    s->playOnAwake = true;
    s->Play();
    w.Ticks(30);
    s->Object().SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    {
        // Kept in a block of its own so that this capture has ended before the one further down
        // begins.
        LogCapture log;
        s->Play();  // a hidden source cannot play
        EXPECT_FALSE(s->IsPlaying());
        EXPECT_TRUE(log.Contains("cannot play"));
    }
    s->Object().SetActive(true);
    // Activation alone starts the source, with no tick or Play call, and from the beginning
    // instead of the half second reached before.
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->PlaybackTime(), 0.0f);

    // Without a clip, Play warns once and plays nothing.
    LogCapture log;
    s->clip = nullptr;
    s->Play();
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    // Play was called twice, but the warning is given once.
    EXPECT_EQ(log.Count("without a clip"), 1);
}

TEST_F(AudioFixture, FindAllSeesSourcesOnActiveObjectsOnly) {
    // The audio system's kept answer must follow every change the walk sees.
    AudioSystem& system = w.engine().GetSystem<AudioSystem>();
    // Compares two answers to one question, FindAll and the system's own list, in contents and
    // order. The trace adds the step's name to a failure.
    auto expect = [&](const std::vector<AudioSource*>& want, const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(AudioSource::FindAll(w.scene()), want);
        EXPECT_EQ(system.OnActiveObjects(w.scene()), want);
    };
    AudioSource* a = MakeSource(1.0f, false, "A");
    AudioSource* hidden = MakeSource(1.0f, false, "Hidden");
    SceneObject* parent = w.Create("Parent");
    AudioSource* child = w.Create("Child", parent)->AddComponent<AudioSource>();
    AudioSource* disabled = MakeSource(1.0f, false, "Disabled");
    expect({a, hidden, child, disabled}, "made");
    disabled->SetEnabled(false);  // a disabled source on an active object still counts
    hidden->Object().SetActive(false);
    // Hides the child through its parent, although the child's own object was not switched off.
    parent->SetActive(false);
    std::vector<AudioSource*> found;
    AudioSource::FindAll(w.scene(), found);
    EXPECT_EQ(found, (std::vector<AudioSource*>{a, disabled}));
    expect({a, disabled}, "hidden");
    parent->SetActive(true);
    expect({a, child, disabled}, "parent shown");
    AudioSource* late = w.Create("Late")->AddComponent<AudioSource>();
    expect({a, child, disabled, late}, "one added");
    // Destroys the component alone. It drops out of both answers at once, although the removal
    // itself waits for the tick.
    w.scene().Destroy(child);
    expect({a, disabled, late}, "one marked for destruction");
    w.Tick();
    expect({a, disabled, late}, "destroyed");
    // Here the whole object goes, and its source with it.
    w.scene().Destroy(&late->Object());
    w.Tick();
    expect({a, disabled}, "its object destroyed");
}

TEST_F(AudioFixture, ACopyHasItsOwnVoiceAndStartsStopped) {
    AudioSource* s = MakeSource(1.0f);
    s->Play();
    w.Tick();
    SceneObject* copy = w.scene().Instantiate(s->Object());
    auto* c = copy->GetComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    // The voice identifies a source to the device, so a shared one would let the copy's calls act
    // on the original's sound.
    EXPECT_NE(c->Voice(), s->Voice());
    EXPECT_FALSE(c->IsPlaying());
    // The clip, in contrast, is shared: both pointers lead to the same one.
    EXPECT_EQ(c->clip, s->clip);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioFixture, DestroyingAPlayingSourceStopsItsVoice) {
    auto device = std::make_shared<RecordingDevice>();
    audio().SetDevice(device);
    AudioSource* s = MakeSource(1.0f);
    s->Play();
    w.scene().Destroy(&s->Object());
    // Destroy takes effect during the tick, where the voice must be stopped and the source leave
    // the system's list.
    w.Tick();
    EXPECT_EQ(device->calls.back(), "Stop");
    EXPECT_TRUE(audio().Sources().empty());
    // One more tick makes sure that the system runs on without touching the destroyed source.
    w.Tick();
}

TEST(AudioClipJson, ReadsNameAndLengthAndRefusesBadRecords) {
    std::string error;
    auto clip = AudioClip::FromJson(JsonValue::parse(R"({"name": "Horn", "length": 1.5})"), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, "Horn");
    EXPECT_FLOAT_EQ(clip->length, 1.5f);

    struct Case {
        const char* json;
        const char* fragment;
    } bad[] = {
        {R"({"length": 1})", "name"},
        {R"({"name": "A"})", "length"},
        {R"({"name": "A", "length": -1})", "negative"},
        {R"({"name": "A", "length": "1"})", "number"},
        {R"({"name": "A", "length": 1, "loudness": 3})", "loudness"},
        {R"({"name": "A", "length": 1, "channels": 3})", "channels"},
        {R"([1, 2])", "object"},
    };
    for (const Case& c : bad) {
        // Cleared so that a fragment left from an earlier case can't make this one pass.
        error.clear();
        EXPECT_FALSE(AudioClip::FromJson(JsonValue::parse(c.json), error)) << c.json;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << " -> " << error;
    }
}

}  // namespace
