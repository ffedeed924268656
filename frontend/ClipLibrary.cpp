/*
 * Fills in samples for the registered audio clips that have none. Install tries each clip's file
 * first through LoadWav, then a ClipSynth recipe of the same name, and counts the clip as silent
 * if neither works. A second pass registers the recipes whose names are still unused.
 */
#include "frontend/ClipLibrary.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "frontend/ClipSynth.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

bool ClipLibrary::LoadWav(const std::string& file, AudioClip& clip, std::string& error) {
    SDL_AudioSpec format;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.c_str(), &format, &data, &bytes)) {
        error = std::string("the sound file '") + file + "' cannot be read: " + SDL_GetError();
        return false;
    }
    // Mono stays mono, and anything wider is converted to stereo.
    const int channels = format.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS, channels,
                          format.freq) < 0) {
        SDL_FreeWAV(data);
        error = std::string("the sound file '") + file + "' has a format that cannot be converted";
        return false;
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate result. Going
    // from 16-bit samples to floats, for example, doubles the data.
    std::vector<Uint8> buffer(static_cast<size_t>(bytes) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(buffer.data(), data, bytes);
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = std::string("the sound file '") + file + "' could not be converted: " + SDL_GetError();
        return false;
    }
    // When no conversion was needed SDL_ConvertAudio did not run, so the size is the input length
    // rather than len_cvt.
    const size_t floats = static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len) / sizeof(float);
    std::vector<float> samples(floats);
    std::memcpy(samples.data(), buffer.data(), floats * sizeof(float));
    clip.SetSamples(std::move(samples), channels, format.freq);
    return true;
}

ClipLibraryReport ClipLibrary::Install(AssetDatabase& assets) {
    ClipLibraryReport report;
    for (const std::string& name : assets.Names<AudioClip>()) {
        std::shared_ptr<AudioClip> clip = assets.Find<AudioClip>(name);
        if (!clip || !clip->samples.empty()) continue;
        // Read before loading, because the clip's length afterwards is that of its samples. With
        // 1.5 s declared and a 1.7 s file, the difference exceeds 0.05 s and is logged, and the
        // length goes back to 1.5.
        const float declared = clip->length;
        if (!clip->file.empty()) {
            std::string error;
            if (LoadWav(clip->file, *clip, error)) {
                if (declared > 0.0f && std::fabs(clip->length - declared) > 0.05f)
                    Log::Warningf("The clip '{}' is declared {:.2f} s long, its file plays {:.2f} s", name,
                                  declared, clip->length);
                if (declared > 0.0f) clip->length = declared;
                ++report.fromFiles;
                continue;
            }
            // An unreadable file is not final: the clip can still get a synthesised sound by name
            // below.
            Log::Warning(error);
        }
        if (ClipSynth::Find(name)) {
            // A declared length of zero or less makes Render use the recipe's own length.
            clip->SetSamples(ClipSynth::Render(name, declared), 1, ClipSynth::kSampleRate);
            if (declared > 0.0f) clip->length = declared;
            ++report.synthesised;
            continue;
        }
        ++report.silent;
    }
    for (const ClipRecipe& recipe : ClipSynth::Recipes()) {
        const std::string name(recipe.name);
        bool present = false;
        // A registered name counts as present even if its clip stayed silent, so existing assets
        // are never replaced here.
        for (const std::string& n : assets.Names<AudioClip>()) present = present || n == name;
        if (present) continue;
        assets.Add<AudioClip>(ClipSynth::Make(name));
        ++report.added;
    }
    return report;
}
