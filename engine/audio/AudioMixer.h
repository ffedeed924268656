// AudioMixer: an audio device that mixes the playing clips' samples into an
// output buffer. The front end installs one and calls Mix from its sound
// card's callback; the engine's game thread tells it what plays. Its state is
// guarded by a mutex, and Mix allocates nothing.
#pragma once

#include "engine/audio/AudioDevice.h"

#include <mutex>
#include <vector>

class AudioMixer final : public AudioDevice {
  public:
    // `outputRate`: frames per second of the buffers Mix fills.
    explicit AudioMixer(int outputRate = 48000);

    void Play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, double fromSeconds,
              const VoiceSettings& settings) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetMute(VoiceId voice, bool mute) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void SetGlobalPause(bool paused) override;

    // Writes `frames` frames of `channels` (1 or 2) interleaved floats to `out`:
    // the sum of every audible voice, clamped to [-1, 1]. Voices that are paused
    // (or held by the global pause) keep their place; a muted voice plays on
    // silently. Clips without samples play silence for their length.
    void Mix(float* out, int frames, int channels);

    int OutputRate() const { return outputRate_; }
    // Voices still sounding or held (for tests and the inspector).
    size_t VoiceCount() const;
    // Seconds into its clip of a voice, or -1 when it does not play.
    double VoiceTime(VoiceId voice) const;

  private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        double seconds = 0.0;
        VoiceSettings settings;
        bool paused = false;
        bool finished = false;
    };
    Voice* FindLocked(VoiceId id);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    int outputRate_;
    bool globalPause_ = false;
};
