#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Engine.h"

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

void AudioSystem::OnAnimate(float /*dt*/, float unscaledDt) {
    const int64_t frame = GetEngine().GetTime().FrameCount();
    for (AudioSource* s : sources_) {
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
    if (paused_) device_->SetGlobalPause(true);
    for (AudioSource* s : sources_) {
        if (s->playback_.state == AudioSource::State::Stopped || !s->playback_.playingClip) continue;
        device_->Play(s->voice_, s->playback_.playingClip, s->playback_.time, s->playback_.sent);
        if (s->playback_.state == AudioSource::State::Paused) device_->Pause(s->voice_);
    }
}
