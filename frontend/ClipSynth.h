// ClipSynth: the game's sounds, made from numbers at start-up - the bus
// engine, horn, doors, wipers, seat-belt alarm and buckle, beeps, stop
// announcement chimes, menu music and a few menu sounds. Each has a name
// that scenes use for it (an "audio" entry of the manifest by that name,
// with its length, gets these samples in the window front end) and a
// believable length. Clips meant to loop (engine, music, reverse beep,
// wiper) join up without a click.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

struct AudioClip;

struct ClipRecipe {
    std::string_view name;
    float length = 0.0f;  // seconds
    bool loops = false;
    std::string_view sound;  // what it is, for the inspector and the docs
};

class ClipSynth {
  public:
    static constexpr int kSampleRate = 44100;

    // Every clip the synthesiser makes, in a fixed order.
    static const std::vector<ClipRecipe>& Recipes();
    static const ClipRecipe* Find(std::string_view name);

    // Mono samples from -1 to 1 of the named clip, `length` seconds long (the
    // recipe's length when not positive); empty for a name it does not know.
    static std::vector<float> Render(std::string_view name, float length = 0.0f,
                                     int sampleRate = kSampleRate);
    // The named clip as an asset (null for an unknown name).
    static std::shared_ptr<AudioClip> Make(std::string_view name);
};
