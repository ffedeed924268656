// NullAudioDevice: the device of headless runs. It hears nothing; the engine
// keeps the exact state of every source anyway.
#pragma once

#include "engine/audio/AudioDevice.h"

class NullAudioDevice final : public AudioDevice {
  public:
    void Play(VoiceId, const std::shared_ptr<const AudioClip>&, double, const VoiceSettings&) override {}
    void Stop(VoiceId) override {}
    void Pause(VoiceId) override {}
    void Resume(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    void SetMute(VoiceId, bool) override {}
    void SetLoop(VoiceId, bool) override {}
    void SetGlobalPause(bool) override {}
};
