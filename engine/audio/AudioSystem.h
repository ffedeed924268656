// AudioSystem: the engine's audio. It keeps the enabled audio sources, moves
// their playback on in unscaled time in the animation step of the frame,
// holds the global audio pause, and talks to the audio device (a silent
// NullAudioDevice until the front end installs a real one).
#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/core/EngineSystem.h"

#include <cstdint>
#include <memory>
#include <vector>

class AudioSource;
class Scene;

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

    // Every audio source on an object active in the hierarchy of `scene`, in
    // scene order: what AudioSource::FindAll finds, without walking the scene
    // on every call. The scene is walked again only when a source was made or
    // destroyed, or one of them was shown, hidden or marked for destruction
    // since the last call; otherwise the answer is the last one. Valid until
    // the next call.
    const std::vector<AudioSource*>& OnActiveObjects(const Scene& scene);

  private:
    friend class AudioSource;
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    // Every awoken source that is not destroyed, whatever its object's state.
    void Track(AudioSource& source);
    void Untrack(AudioSource& source);

    std::shared_ptr<AudioDevice> device_;
    std::vector<AudioSource*> sources_;
    bool paused_ = false;

    std::vector<AudioSource*> tracked_;
    uint64_t trackedVersion_ = 0;
    // What OnActiveObjects answered last, and what it saw of the tracked sources.
    struct ActiveCache {
        const Scene* scene = nullptr;
        uint64_t version = ~uint64_t{0};
        std::vector<char> shown;  // per tracked source: on an active object of the scene, not being destroyed
        std::vector<AudioSource*> found;
    };
    ActiveCache active_;
};
