// AudioClip: a named sound. Headless, a clip is its length in seconds; when a
// real device plays it, it also carries its samples (32-bit floats from -1 to
// 1, interleaved by channel), which tools or the front end fill in.
#pragma once

#include "engine/core/AssetDatabase.h"
#include "engine/core/SceneEvent.h"

#include <memory>
#include <string>
#include <vector>

struct AudioClip : Asset {
    float length = 0.0f;  // seconds
    int channels = 1;     // 1 (mono) or 2 (stereo)
    int sampleRate = 44100;
    std::vector<float> samples;  // frames x channels, or empty
    std::string file;            // where the samples are (the manifest gives the full path), or empty

    // Frames of sound held in `samples`.
    size_t FrameCount() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }

    // From {"name": "Horn", "length": 1.5} with optional "channels" (1 or 2),
    // "sampleRate" and "file" (the sound file the front end or a tool reads
    // the samples from). Null and a message when the record is not valid.
    static std::shared_ptr<AudioClip> FromJson(const JsonValue& json, std::string& error);
    // A clip of `length` seconds (tests, tools).
    static std::shared_ptr<AudioClip> Make(std::string name, float length);
    // Sets the samples and makes the length agree with them.
    void SetSamples(std::vector<float> interleaved, int channelCount, int rate);
};
