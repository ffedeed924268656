/*
 * Creates audio clips and keeps their length, channels and rate consistent. FromJson is strict and
 * refuses a bad record with a message, while Make and SetSamples replace bad numbers with usable
 * ones. FromJson stores only the description and the file path; samples arrive through SetSamples,
 * which then overwrites the described length, channels and rate.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <limits>

namespace {
// The key must be present, as `json` is const and indexing cannot add it; callers test with
// contains first. `out` is left alone on failure.
bool ReadNumber(const JsonValue& json, const char* key, double& out, std::string& error) {
    const JsonValue& v = json[key];
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
        error = std::string("audio clip '") + key + "' must be a finite number";
        return false;
    }
    out = v.get<double>();
    return true;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromJson(const JsonValue& json, std::string& error) {
    if (!json.is_object()) {
        error = "an audio clip must be a JSON object";
        return nullptr;
    }
    // Unknown members are refused first, so a misspelt "chanels" is reported instead of quietly
    // leaving the default. "type" is accepted but not read.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& k = it.key();
        if (k != "name" && k != "length" && k != "channels" && k != "sampleRate" && k != "file" &&
            k != "type") {
            error = "'" + k + "' is not a member of an audio clip";
            return nullptr;
        }
    }
    // Checked before the other values so that later messages can name the clip.
    if (!json.contains("name") || !json["name"].is_string() || json["name"].get<std::string>().empty()) {
        error = "an audio clip needs a non-empty \"name\"";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = json["name"].get<std::string>();
    if (!json.contains("length")) {
        error = "the audio clip '" + clip->name + "' needs a \"length\" in seconds";
        return nullptr;
    }
    double length = 0;
    if (!ReadNumber(json, "length", length, error)) return nullptr;
    // Tested as a double, before narrowing: 1e39 is finite as a double but does not fit a float.
    // Zero is allowed.
    if (length < 0 || length > std::numeric_limits<float>::max()) {
        error = "the audio clip '" + clip->name + "' has a negative or too large length";
        return nullptr;
    }
    clip->length = static_cast<float>(length);
    if (json.contains("channels")) {
        double c = 0;
        if (!ReadNumber(json, "channels", c, error)) return nullptr;
        // The exact comparison also refuses fractions such as 1.5, so the cast below loses
        // nothing.
        if (c != 1 && c != 2) {
            error = "the audio clip '" + clip->name + "' must have 1 or 2 channels";
            return nullptr;
        }
        clip->channels = static_cast<int>(c);
    }
    if (json.contains("sampleRate")) {
        double r = 0;
        if (!ReadNumber(json, "sampleRate", r, error)) return nullptr;
        // The floor test refuses fractional rates such as 44100.5.
        if (r < 1000 || r > 384000 || std::floor(r) != r) {
            error = "the audio clip '" + clip->name + "' has a sample rate outside 1000 to 384000";
            return nullptr;
        }
        clip->sampleRate = static_cast<int>(r);
    }
    if (json.contains("file")) {
        if (!json["file"].is_string()) {
            error = "the audio clip '" + clip->name + "' names its file with a string";
            return nullptr;
        }
        clip->file = json["file"].get<std::string>();
    }
    return clip;
}

// Never fails: a negative, infinite or NaN length becomes 0.
std::shared_ptr<AudioClip> AudioClip::Make(std::string name, float length) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = std::isfinite(length) && length > 0 ? length : 0.0f;
    return clip;
}

void AudioClip::SetSamples(std::vector<float> interleaved, int channelCount, int rate) {
    // Any count other than 2 is treated as mono. Channels must be set before FrameCount is called,
    // because it divides by them.
    channels = channelCount == 2 ? 2 : 1;
    sampleRate = rate > 0 ? rate : 44100;
    samples = std::move(interleaved);
    // For example, 7 stereo samples hold 7 / 2 = 3 whole frames, so 6 samples stay.
    samples.resize(FrameCount() * static_cast<size_t>(channels));  // drop a trailing half frame
    // The rate is above zero by now. 66150 frames at 44100 give 1.5 seconds.
    length = static_cast<float>(static_cast<double>(FrameCount()) / sampleRate);
}
