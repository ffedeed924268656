// AudioDevice: where the engine's audio sources are heard. The engine keeps
// the exact state of every source (playing, paused, time, mute) and tells the
// device about each change; the device mixes the clips' samples on its own
// clock. Headless runs use NullAudioDevice; the front end installs a real one
// (AudioSystem::SetDevice), for example an AudioMixer fed to the sound card.
//
// Every call comes from the game thread. A device that mixes on another
// thread guards its own state.
#pragma once

#include <cstdint>
#include <memory>

struct AudioClip;

// One playing sound: the id of the source that plays it.
using VoiceId = uint64_t;

struct VoiceSettings {
    float volume = 1.0f;  // 0 to 1
    bool mute = false;
    bool loop = false;
};

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    // The source starts `clip` at `fromSeconds` (replacing what it played).
    virtual void Play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, double fromSeconds,
                      const VoiceSettings& settings) = 0;
    virtual void Stop(VoiceId voice) = 0;
    // The source holds its place; Resume goes on from there.
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetMute(VoiceId voice, bool mute) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    // The global pause holds every voice; lifting it resumes the ones not paused on their own.
    virtual void SetGlobalPause(bool paused) = 0;
};
