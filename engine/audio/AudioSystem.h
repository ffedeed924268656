// AudioSystem: the engine's audio. It keeps the enabled audio sources, moves
// their playback on in unscaled time in the animation step of the frame,
// holds the global audio pause, and talks to the audio device (a silent
// NullAudioDevice until the front end installs a real one).
#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/core/EngineSystem.h"

#include <memory>
#include <vector>

class AudioSource;

class AudioSystem : public EngineSystem {
  public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    int Order() const override { return 20; }
    void OnAnimate(float dt, float unscaledDt) override;

    // The global audio pause: holds every source where it is; lifting it lets
    // them go on. Sources started while it holds start held.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    // Installs the device that plays the sound (null: back to the silent one).
    // Sources that play now are started on it where they are.
    void SetDevice(std::shared_ptr<AudioDevice> device);
    AudioDevice& Device() const { return *device_; }

    // The enabled sources, in the order they were enabled.
    const std::vector<AudioSource*>& Sources() const { return sources_; }

  private:
    friend class AudioSource;
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);

    std::shared_ptr<AudioDevice> device_;
    std::vector<AudioSource*> sources_;
    bool paused_ = false;
};
