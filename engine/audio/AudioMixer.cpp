/*
 * Mixes the playing voices into blocks of float samples. The control calls find a voice by its
 * source's id and edit its entry under one mutex; Mix takes the same mutex, adds each active voice
 * to the output and moves its position on. Time therefore passes only as Mix is called, at one
 * output frame per step.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

AudioMixer::AudioMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 48000) {
    voices_.reserve(32);
}

// The caller must hold the mutex, and must drop the pointer before unlocking, since adding or
// erasing voices can move the entries.
AudioMixer::Voice* AudioMixer::FindLocked(VoiceId id) {
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

void AudioMixer::Play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, double fromSeconds,
                      const VoiceSettings& settings) {
    std::lock_guard lock(mutex_);
    Voice* v = FindLocked(voice);
    // An existing entry is reused, so an id has at most one voice and a new Play restarts it.
    if (!v) v = &voices_.emplace_back();
    v->id = voice;
    v->clip = clip;
    v->seconds = std::isfinite(fromSeconds) && fromSeconds > 0 ? fromSeconds : 0.0;
    v->settings = settings;
    v->paused = false;
    // Without a clip the voice is entered as already finished, so it is neither mixed nor counted.
    v->finished = !clip;
}

void AudioMixer::Stop(VoiceId voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

void AudioMixer::Pause(VoiceId voice) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindLocked(voice)) v->paused = true;
}

void AudioMixer::Resume(VoiceId voice) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindLocked(voice)) v->paused = false;
}

void AudioMixer::SetVolume(VoiceId voice, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindLocked(voice)) v->settings.volume = Math::Clamp01(volume);
}

void AudioMixer::SetMute(VoiceId voice, bool mute) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindLocked(voice)) v->settings.mute = mute;
}

void AudioMixer::SetLoop(VoiceId voice, bool loop) {
    std::lock_guard lock(mutex_);
    // Looping switched on after a voice has finished does not revive it; that takes a new Play.
    if (Voice* v = FindLocked(voice)) v->settings.loop = loop;
}

void AudioMixer::SetGlobalPause(bool paused) {
    std::lock_guard lock(mutex_);
    // Kept apart from each voice's own flag, so lifting the global pause leaves individually
    // paused voices paused.
    globalPause_ = paused;
}

size_t AudioMixer::VoiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.finished; }));
}

// Gives -1 for an unknown or finished voice. A looping voice may briefly report its full length,
// because Mix wraps it only at the next frame.
double AudioMixer::VoiceTime(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_)
        if (v.id == voice && !v.finished) return v.seconds;
    return -1.0;
}

void AudioMixer::Mix(float* out, int frames, int channels) {
    if (!out || frames <= 0 || (channels != 1 && channels != 2)) return;
    // Cleared before the pause check, so a paused mixer delivers silence rather than old data.
    std::fill(out, out + static_cast<size_t>(frames) * channels, 0.0f);
    // Held for the whole block: control calls wait until it is mixed.
    std::lock_guard lock(mutex_);
    if (globalPause_) return;
    const double frameSeconds = 1.0 / outputRate_;
    for (Voice& v : voices_) {
        if (v.paused || v.finished || !v.clip) continue;
        const AudioClip& clip = *v.clip;
        const double length = clip.length;
        const size_t clipFrames = clip.FrameCount();
        const int clipChannels = clip.channels == 2 ? 2 : 1;
        // A muted voice gets zero gain but is not skipped, so its time still runs.
        const float gain = v.settings.mute ? 0.0f : Math::Clamp01(v.settings.volume);
        for (int f = 0; f < frames; ++f) {
            if (v.seconds >= length) {
                if (v.settings.loop && length > 0) {
                    // Keeps the overshoot: 1.52 seconds in a 1.5 second clip goes on at 0.02. A
                    // zero length never gets here and finishes instead.
                    v.seconds = std::fmod(v.seconds, length);
                } else {
                    v.finished = true;
                    break;
                }
            }
            // A clip without samples adds nothing but still plays out its length.
            if (gain > 0.0f && clipFrames > 0) {
                // Linear interpolation between the two nearest frames of the clip.
                const double pos = v.seconds * clip.sampleRate;
                // Capped because the stated length can exceed the samples held.
                const size_t i0 = std::min(static_cast<size_t>(pos), clipFrames - 1);
                // The last frame blends into the first when looping, otherwise into itself.
                const size_t i1 = i0 + 1 < clipFrames ? i0 + 1 : (v.settings.loop ? 0 : i0);
                const float frac = static_cast<float>(pos - std::floor(pos));
                float l =
                    clip.samples[i0 * clipChannels] * (1 - frac) + clip.samples[i1 * clipChannels] * frac;
                float r = l;
                if (clipChannels == 2)
                    r = clip.samples[i0 * 2 + 1] * (1 - frac) + clip.samples[i1 * 2 + 1] * frac;
                if (channels == 2) {
                    out[f * 2] += l * gain;
                    out[f * 2 + 1] += r * gain;
                } else {
                    // Mono output takes the average: 0.8 and 0.4 give 0.6.
                    out[f] += 0.5f * (l + r) * gain;
                }
            }
            v.seconds += frameSeconds;
        }
    }
    const size_t n = static_cast<size_t>(frames) * channels;
    // Clamped only after all voices are summed: 0.8 + 0.7 - 0.6 gives 0.9, where clamping after
    // each voice would give 0.4.
    for (size_t i = 0; i < n; ++i) out[i] = Math::Clamp(out[i], -1.0f, 1.0f);
}
