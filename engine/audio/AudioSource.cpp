/*
 * Keeps the playback state of one source and passes it to the audio device as commands on the
 * source's voice. The state is worked out here and not read back from the device. Once a frame
 * AudioSystem calls Sync, which sends changed settings or stops on a swapped clip, and then,
 * unless the global pause holds, Advance, which moves the time on and ends or wraps the clip.
 * OnEnable and OnDisable put the source into and take it out of the list that gets these calls.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
// Ids start at 1 and count up for the whole program, so sources do not share a voice on the
// device; the atomic counter keeps this true across threads.
VoiceId NextVoice() {
    static std::atomic<VoiceId> next{1};
    return next.fetch_add(1);
}
}  // namespace

AudioSource::AudioSource() : voice_(NextVoice()) {}

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      loop(other.loop),
      mute(other.mute),
      volume(other.volume),
      playOnAwake(other.playOnAwake),
      voice_(NextVoice()) {}

VoiceSettings AudioSource::Settings() const {
    VoiceSettings s;
    // std::clamp lets a NaN through, and a NaN differs from itself, so Sync would send the volume
    // again every frame. Any non-finite volume becomes 0, while 1.5 becomes 1.
    s.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    s.mute = mute;
    s.loop = loop;
    return s;
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warningf("AudioSource on '{}': a disabled audio source cannot play", Object().Name());
        return;
    }
    if (!clip) {
        // The flag is not cleared later, so a source warns once in its life, however often Play is
        // called without a clip.
        if (!playback_.warnedNoClip)
            Log::Warningf("AudioSource on '{}': Play without a clip plays nothing", Object().Name());
        playback_.warnedNoClip = true;
        StopPlayback(true);
        return;
    }
    playback_.state = State::Playing;
    playback_.time = 0.0;
    playback_.startFrame = GetEngine().GetTime().FrameCount();
    // Kept apart from the public field, so that Sync and IsPlaying can tell when another clip has
    // been assigned since Play.
    playback_.playingClip = clip;
    playback_.sent = Settings();
    GetEngine().GetSystem<AudioSystem>().Device().Play(voice_, clip, 0.0, playback_.sent);
}

void AudioSource::StopPlayback(bool tellDevice) {
    const bool had = playback_.state != State::Stopped;
    playback_.state = State::Stopped;
    playback_.time = 0.0;
    playback_.playingClip.reset();
    if (had && tellDevice) GetEngine().GetSystem<AudioSystem>().Device().Stop(voice_);
}

void AudioSource::Stop() {
    StopPlayback(true);
}

void AudioSource::Pause() {
    if (playback_.state != State::Playing) return;
    playback_.state = State::Paused;
    GetEngine().GetSystem<AudioSystem>().Device().Pause(voice_);
}

void AudioSource::UnPause() {
    if (playback_.state != State::Paused) return;
    if (!IsActiveAndEnabled()) return;
    playback_.state = State::Playing;
    GetEngine().GetSystem<AudioSystem>().Device().Resume(voice_);
}

bool AudioSource::IsPlaying() const {
    // The clip comparison makes this false as soon as a new clip is assigned, even before the next
    // Sync stops the old one.
    return playback_.state == State::Playing && playback_.playingClip == clip;
}

bool AudioSource::IsPaused() const {
    if (playback_.state == State::Paused) return true;
    if (!IsPlaying()) return false;
    const AudioSystem* system = GetEngine().FindSystem<AudioSystem>();
    return system && system->Paused();
}

void AudioSource::SetPlaybackTime(float seconds) {
    const double length =
        playback_.playingClip ? playback_.playingClip->length : (clip ? clip->length : 0.0f);
    const double t = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, length) : 0.0;
    playback_.time = t;
    if (playback_.state == State::Stopped || !playback_.playingClip) return;
    AudioDevice& device = GetEngine().GetSystem<AudioSystem>().Device();
    // Playback is moved by starting the voice again at the new place, so a paused source has to be
    // put back on hold afterwards.
    device.Play(voice_, playback_.playingClip, t, playback_.sent);
    if (playback_.state == State::Paused) device.Pause(voice_);
}

void AudioSource::Sync() {
    if (playback_.state == State::Stopped) return;
    if (playback_.playingClip != clip) {
        StopPlayback(true);  // a new clip waits for Play
        return;
    }
    const VoiceSettings now = Settings();
    AudioDevice& device = GetEngine().GetSystem<AudioSystem>().Device();
    if (now.volume != playback_.sent.volume) device.SetVolume(voice_, now.volume);
    if (now.mute != playback_.sent.mute) device.SetMute(voice_, now.mute);
    if (now.loop != playback_.sent.loop) device.SetLoop(voice_, now.loop);
    playback_.sent = now;
}

void AudioSource::Advance(double seconds, int64_t frame) {
    if (playback_.state != State::Playing) return;
    if (playback_.startFrame == frame) return;  // started during this frame: it has played nothing yet
    const double length = playback_.playingClip ? playback_.playingClip->length : 0.0f;
    playback_.time += seconds;
    // A small tolerance, so that 60 frames of 1/60 s play a clip of 1 s to its end.
    if (playback_.time + 1e-6 < length) return;
    if (loop && length > 0.0) {
        // Keeps the overshoot so that loops do not drift: 2.05 s into a clip of 2 s goes on at
        // 0.05 s.
        playback_.time = std::fmod(playback_.time, length);
        // The tolerance can end a pass just short of the length, where fmod changes nothing:
        // 1.9999995 s of 2 s would stay there, so it becomes 0.
        if (playback_.time + 1e-6 >= length) playback_.time = 0.0;
    } else if (loop) {
        playback_.time = 0.0;  // a looping clip of no length plays on silently
    } else {
        StopPlayback(true);
    }
}

void AudioSource::Awake() {
    GetEngine().GetSystem<AudioSystem>().Track(*this);
}

void AudioSource::OnEnable() {
    GetEngine().GetSystem<AudioSystem>().Register(*this);
    // The engine marks the component live before it calls OnEnable, so the check in Play passes
    // here. Testing the clip first avoids the warning for a source without one.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    StopPlayback(true);
    if (AudioSystem* s = GetEngine().FindSystem<AudioSystem>()) s->Unregister(*this);
}

void AudioSource::OnDestroy() {
    if (AudioSystem* s = GetEngine().FindSystem<AudioSystem>()) {
        s->Unregister(*this);
        s->Untrack(*this);
    }
}

void AudioSource::FindAll(const Scene& scene, std::vector<AudioSource*>& out) {
    out.clear();
    scene.ForEachObject([&](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (auto& c : o.Components())
            if (!c->IsDestroying())
                if (auto* s = dynamic_cast<AudioSource*>(c.get())) out.push_back(s);
    });
}

std::vector<AudioSource*> AudioSource::FindAll(const Scene& scene) {
    std::vector<AudioSource*> out;
    FindAll(scene, out);
    return out;
}
