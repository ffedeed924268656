/*
 * Keeps two lists of sources: the enabled ones, which OnAnimate walks to sync and advance
 * playback, and the awoken ones, which back the cached scene query. Flags in each source's
 * playback state keep it from entering a list twice. Sources command the device themselves through
 * Device(), while this class sends the global pause and carries running sources over to a new
 * device.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

AudioSystem::AudioSystem(Engine& engine)
    : EngineSystem(engine), device_(std::make_shared<NullAudioDevice>()) {
    sources_.reserve(64);
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::Register(AudioSource& source) {
    if (source.playback_.registered) return;
    source.playback_.registered = true;
    sources_.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
    if (!source.playback_.registered) return;
    source.playback_.registered = false;
    auto it = std::find(sources_.begin(), sources_.end(), &source);
    if (it != sources_.end()) sources_.erase(it);
}

void AudioSystem::Track(AudioSource& source) {
    if (source.playback_.tracked) return;
    source.playback_.tracked = true;
    tracked_.push_back(&source);
    // The version changes on every entry and removal, so the cache also notices one source leaving
    // and another arriving, which the list's size would not show.
    ++trackedVersion_;
}

void AudioSystem::Untrack(AudioSource& source) {
    if (!source.playback_.tracked) return;
    source.playback_.tracked = false;
    auto it = std::find(tracked_.begin(), tracked_.end(), &source);
    if (it != tracked_.end()) tracked_.erase(it);
    ++trackedVersion_;
}

const std::vector<AudioSource*>& AudioSystem::OnActiveObjects(const Scene& scene) {
    auto shownIn = [&scene](const AudioSource& s) {
        const SceneObject& o = s.Object();
        return &o.GetScene() == &scene && o.ActiveInHierarchy() && !s.IsDestroying();
    };
    // The version has to match before the loop reads shown[i]: equal versions mean that shown was
    // sized for this same tracked list.
    bool same = active_.scene == &scene && active_.version == trackedVersion_;
    for (size_t i = 0; same && i < tracked_.size(); ++i)
        same = (active_.shown[i] != 0) == shownIn(*tracked_[i]);
    if (same) return active_.found;
    active_.scene = &scene;
    active_.version = trackedVersion_;
    active_.shown.resize(tracked_.size());
    for (size_t i = 0; i < tracked_.size(); ++i) active_.shown[i] = shownIn(*tracked_[i]) ? 1 : 0;
    AudioSource::FindAll(scene, active_.found);
    return active_.found;
}

void AudioSystem::OnAnimate(float /*dt*/, float unscaledDt) {
    const int64_t frame = GetEngine().GetTime().FrameCount();
    for (AudioSource* s : sources_) {
        // Sync runs even under the global pause, so changed settings and swapped clips still take
        // effect. It comes before Advance so that a replaced clip stops instead of moving on.
        s->Sync();
        if (!paused_) s->Advance(unscaledDt, frame);
    }
}

void AudioSystem::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    device_->SetGlobalPause(paused);
}

void AudioSystem::SetDevice(std::shared_ptr<AudioDevice> device) {
    device_ = device ? std::move(device) : std::make_shared<NullAudioDevice>();
    // Sent before the voices are started, so that the new device already knows of the pause when
    // they arrive.
    if (paused_) device_->SetGlobalPause(true);
    for (AudioSource* s : sources_) {
        if (s->playback_.state == AudioSource::State::Stopped || !s->playback_.playingClip) continue;
        device_->Play(s->voice_, s->playback_.playingClip, s->playback_.time, s->playback_.sent);
        if (s->playback_.state == AudioSource::State::Paused) device_->Pause(s->voice_);
    }
}
