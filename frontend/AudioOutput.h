// AudioOutput: the sound card. It opens an SDL audio device (48 kHz stereo
// floats, or what the device offers), installs an AudioMixer as the engine's
// audio device and feeds the mixer's output to the card from SDL's audio
// thread. Muting silences the output while the voices play on, so that
// nothing jumps when the sound comes back.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class Engine;
class AudioMixer;

class AudioOutput {
  public:
    // Null (with the reason) when there is no sound device; the game then
    // plays on in silence.
    static std::unique_ptr<AudioOutput> Open(Engine& engine, std::string& error);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void SetMuted(bool muted) { muted_.store(muted); }
    bool Muted() const { return muted_.load(); }
    AudioMixer& Mixer() const { return *mixer_; }
    int Rate() const { return rate_; }
    std::string DriverName() const;

  private:
    AudioOutput() = default;
    static void Callback(void* self, uint8_t* stream, int bytes);

    Engine* engine_ = nullptr;
    std::shared_ptr<AudioMixer> mixer_;
    uint32_t device_ = 0;
    int channels_ = 2;
    int rate_ = 48000;
    std::atomic<bool> muted_{false};
};
