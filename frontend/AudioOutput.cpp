/*
 * Connects the engine's mixer to an SDL audio device. Open starts SDL audio, settles the channel
 * count and rate, installs a mixer for that rate in the AudioSystem and only then starts playback.
 * From there SDL calls Callback on its own thread, which pulls samples from the mixer, until the
 * destructor closes the device.
 */
#include "frontend/AudioOutput.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <SDL.h>

#include <cstring>

std::unique_ptr<AudioOutput> AudioOutput::Open(Engine& engine, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<AudioOutput> out(new AudioOutput());
    out->engine_ = &engine;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOutput::Callback;
    // SDL keeps this raw pointer. The object lives on the heap, so handing the unique_ptr to the
    // caller does not move it.
    want.userdata = out.get();
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                       SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (out->device_ == 0) {
        error = std::string("no sound device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    out->channels_ = have.channels >= 2 ? 2 : 1;
    out->rate_ = have.freq > 0 ? have.freq : 48000;
    if (have.channels > 2) {
        // More channels than the mixer makes: let SDL convert from stereo.
        SDL_CloseAudioDevice(out->device_);
        // Without the channels flag SDL has to accept stereo and convert it, but the rate may
        // still differ, so it is read again.
        out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        out->channels_ = 2;
        out->rate_ = have.freq > 0 ? have.freq : 48000;
        if (out->device_ == 0) {
            error = std::string("no sound device: ") + SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
    }
    out->mixer_ = std::make_shared<AudioMixer>(out->rate_);
    engine.GetSystem<AudioSystem>().SetDevice(out->mixer_);
    // A device opens paused. Starting it last means the callback never sees a missing mixer or an
    // unsettled channel count.
    SDL_PauseAudioDevice(out->device_, 0);
    Log::Infof("Sound: {} Hz, {} channels ({})", out->rate_, out->channels_, out->DriverName());
    return out;
}

AudioOutput::~AudioOutput() {
    if (device_) SDL_CloseAudioDevice(device_);  // the callback has stopped once this returns
    if (engine_) engine_->GetSystem<AudioSystem>().SetDevice(nullptr);
    // When Open fails it has already shut the subsystem down and device_ is 0, so this does not do
    // it twice.
    if (device_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string AudioOutput::DriverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "?";
}

void AudioOutput::Callback(void* self, uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    float* samples = reinterpret_cast<float*>(stream);
    // One frame is one sample per channel: 8192 bytes of stereo floats are 8192 / 8 = 1024 frames.
    const int frames = bytes / static_cast<int>(sizeof(float) * out->channels_);
    out->mixer_->Mix(samples, frames, out->channels_);
    // Muting comes after mixing, so the voices keep advancing while silent.
    if (out->muted_.load(std::memory_order_relaxed)) std::memset(stream, 0, static_cast<size_t>(bytes));
}
