/*
 * Computes mono sound effects and music from sine waves and filtered noise. Render is the centre:
 * it looks the name up with Find, sizes a buffer from length and rate, hands it to one of the
 * generators, then fades and clamps the result. The generators fill the whole buffer and share no
 * state; those that need noise start their own source from the same seed, so equal arguments give
 * equal samples. A new sound needs both an entry in Recipes and a branch in Render.
 */
#include "frontend/ClipSynth.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kPi = kTau / 2.0;

// A small deterministic noise source (the same sound every run).
struct Noise {
    // The xorshift steps below turn any nonzero state into another nonzero one, but zero would
    // stay zero forever, so the seed must not be 0.
    uint32_t state = 0x9e3779b9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and subtracting 1 centres it on zero.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// One-pole low-pass filter.
struct LowPass {
    // y is the last output, so one filter serves one signal, fed in sample order. The factor a is
    // the share of the gap to the input closed per sample: a cutoff of 2400 Hz at a rate of 48000
    // gives 1 - exp(-0.314), about 0.27.
    float a = 0.1f, y = 0.0f;
    LowPass(float cutoff, int rate) : a(static_cast<float>(1.0 - std::exp(-kTau * cutoff / rate))) {}
    float operator()(float x) { return y += a * (x - y); }
};

// With attack 0.03, decayStart 0.25 and end 1.3, the level is 1 from 0.03 to 0.25 s and 0.5 at
// 0.775 s, since (1.3 - 0.775) / 1.05 = 0.5. An attack of 0 skips the division, and the 1e-6 floor
// covers a release of no length.
float Env(double t, double attack, double decayStart, double end) {
    // Linear attack, hold, linear release to `end`.
    if (t < 0 || t >= end) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    if (t < decayStart) return 1.0f;
    return static_cast<float>(std::max(0.0, (end - t) / std::max(end - decayStart, 1e-6)));
}

// Negative times give silence, so callers can pass t - start for notes that have not begun. The
// higher partials fade faster than the fundamental, which makes the tone mellow as it rings, and
// the 4 ms ramp at the front avoids a click.
float Bell(double t, double freq) {
    // A struck bar: a few inharmonic partials that die away.
    if (t < 0) return 0.0f;
    const double e = std::exp(-t * 3.2);
    return static_cast<float>(e *
                              (0.6 * std::sin(kTau * freq * t) +
                               0.25 * std::sin(kTau * freq * 2.76 * t) * std::exp(-t * 4) +
                               0.12 * std::sin(kTau * freq * 5.4 * t) * std::exp(-t * 8)) *
                              std::min(1.0, t / 0.004));
}

// Note 69 is 440 Hz and 12 notes are an octave, so note 81 gives 880 Hz.
double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Keeps a looping clip seamless: every tone is rounded to whole cycles per loop.
double Whole(double freq, double length) {
    return std::max(1.0, std::round(freq * length)) / length;
}

void Engine(std::vector<float>& s, int rate, double length) {
    const double f0 = Whole(36.0, length), fire = Whole(18.0, length);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The throb moves between 0.55 and 1. Cubing the raised sine narrows its peaks, so they
        // sound like separate beats rather than a smooth swell.
        const double pulse = 0.55 + 0.45 * std::pow(0.5 + 0.5 * std::sin(kTau * fire * t), 3.0);
        double v = 0;
        // Whole multiples of f0 also fit the loop. The phase offset h * 0.7 keeps the harmonics
        // from all crossing zero together at the start.
        for (int h = 1; h <= 7; ++h) v += std::sin(kTau * f0 * h * t + h * 0.7) / (h * 0.9);
        s[i] = static_cast<float>(0.28 * v * pulse);
    }
}

void Horn(std::vector<float>& s, int rate, double length) {
    const double a = Whole(370.0, length), b = Whole(466.0, length);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0;
        for (int h = 1; h <= 6; ++h) v += (std::sin(kTau * a * h * t) + 0.8 * std::sin(kTau * b * h * t)) / h;
        // tanh bends the summed harmonics into -1..1, which adds the horn's rough edge and bounds
        // the level at 0.22.
        s[i] = static_cast<float>(0.22 * std::tanh(1.6 * v) * Env(t, 0.015, length - 0.01, length));
    }
}

void Pneumatic(std::vector<float>& s, int rate, double length, bool opening) {
    Noise n;
    LowPass lp(opening ? 3200.0f : 2400.0f, rate), body(120.0f, rate);
    // The knock of the door stopping falls 0.35 s before the end: at 1.25 s in a clip of 1.6 s.
    // The hiss fades out just after it and the rumble ends on it.
    const double thunk = length - 0.35;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The hiss and the rumble draw from the same noise source in turn, so changing the order
        // or number of Next calls changes both sounds.
        const float hiss = lp(n.Next()) * Env(t, 0.03, 0.25, thunk + 0.05) * (opening ? 0.9f : 0.7f);
        const double tt = t - thunk;
        const float knock =
            tt >= 0 ? static_cast<float>(std::exp(-tt * 22) * std::sin(kTau * 70 * tt)) : 0.0f;
        // The 120 Hz filter leaves little of the noise, hence the gain of 2.5.
        const float rumble = body(n.Next()) * Env(t, 0.1, thunk - 0.1, thunk) * 2.5f;
        s[i] = 0.55f * hiss + 0.7f * knock + 0.2f * rumble;
    }
}

void Wiper(std::vector<float>& s, int rate, double length) {
    Noise n;
    LowPass lp(1800.0f, rate);
    const double motor = Whole(95.0, length);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Two strokes per clip (out and back), each a rubbery swish.
        const double phase = std::fmod(t / length * 2.0, 1.0);
        const float stroke = static_cast<float>(std::sin(kPi * phase));
        s[i] =
            0.35f * lp(n.Next()) * stroke * stroke + 0.05f * static_cast<float>(std::sin(kTau * motor * t));
    }
}

// Each note is a start time in seconds and a MIDI number. Notes ring on over each other until the
// buffer ends, and start times do not scale with the clip's length, so a clip shorter than a start
// time loses that note.
void Chime(std::vector<float>& s, int rate, const std::vector<std::pair<double, int>>& notes, float gain) {
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0;
        for (const auto& [start, note] : notes) v += Bell(t - start, Midi(note));
        s[i] = static_cast<float>(gain * v);
    }
}

// The tone sounds for the first `on` seconds and the rest is silence. For ReverseBeep, 1 s long
// with on = 0.5, the gate is full from 0.005 to 0.495 s; the 5 ms ramps keep both edges from
// clicking.
void Beeps(std::vector<float>& s, int rate, double length, double freq, double on) {
    const double f = Whole(freq, length);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double gate = Env(t, 0.005, on - 0.005, on);
        s[i] = static_cast<float>(0.35 * gate * (std::sin(kTau * f * t) + 0.2 * std::sin(kTau * f * 3 * t)));
    }
}

void Click(std::vector<float>& s, int rate, double pitch, float gain) {
    Noise n;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The decay is steep enough to finish within a short clip: after 0.08 s the level is
        // exp(-7.2), under a thousandth.
        s[i] = gain * static_cast<float>(std::exp(-t * 90) * (0.5 * n.Next() + std::sin(kTau * pitch * t)));
    }
}

void Buckle(std::vector<float>& s, int rate) {
    Noise n;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0;
        // Two clicks 0.11 s apart. The first has fallen to exp(-6.6), about 0.001, when the second
        // begins.
        for (double at : {0.0, 0.11}) {
            const double tt = t - at;
            if (tt >= 0)
                v += std::exp(-tt * 60) *
                     (0.6 * n.Next() + 0.8 * std::sin(kTau * 2650 * tt) + 0.4 * std::sin(kTau * 4100 * tt));
        }
        s[i] = static_cast<float>(0.4 * v);
    }
}

// Like Bell, but with whole harmonics, so it sounds like a string. Harmonic h fades at the rate 3
// + 2.5h, so the brightness goes first.
float Pluck(double t, double freq) {
    if (t < 0) return 0.0f;
    double v = 0;
    for (int h = 1; h <= 4; ++h) v += std::sin(kTau * freq * h * t) * std::exp(-t * (3.0 + 2.5 * h)) / h;
    return static_cast<float>(v * std::min(1.0, t / 0.003));
}

void MenuMusic(std::vector<float>& s, int rate, double length) {
    // Eight bars at 120 beats a minute: C - G - Am - F, twice, with bass, a
    // soft pad and an arpeggio. The loop point falls on a bar line.
    const int chords[4][3] = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}};
    // The piece is always 32 beats, so the length sets the tempo: 16 s gives 0.5 s a beat, and
    // DrivingMusic's 24 s gives 0.75 s, or 80 beats a minute.
    const double beat = length / 32.0;
    // Positions within the chord, one per eighth note of a bar.
    const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const int bar = static_cast<int>(t / (4 * beat)) % 8;
        // Each chord holds for two bars: bars 0 and 1 take the first, bars 6 and 7 the last.
        const int* chord = chords[(bar / 2) % 4];
        const double barT = t - std::floor(t / (4 * beat)) * 4 * beat;
        const double twoBarT = t - std::floor(t / (8 * beat)) * 8 * beat;
        double v = 0;
        // Pad: the chord, fading in and out over its two bars.
        const double padEnv = std::sin(kPi * std::clamp(twoBarT / (8 * beat), 0.0, 1.0));
        for (int k = 0; k < 3; ++k) {
            const double f = Midi(chord[k]);
            v += 0.05 * padEnv * (std::sin(kTau * f * t) + 0.3 * std::sin(kTau * f * 2 * t));
        }
        // Bass on every beat.
        const double beatT = std::fmod(barT, beat);
        // 24 notes down puts the bass two octaves under the chord's root. Pluck restarts at zero
        // on each beat because beatT wraps.
        v += 0.16 * Pluck(beatT, Midi(chord[0] - 24)) * 1.5;
        // Arpeggio in eighths.
        const double eighth = beat / 2;
        const int step = static_cast<int>(barT / eighth) % 8;
        v += 0.12 * Pluck(std::fmod(barT, eighth), Midi(chord[arp[step]] + 12));
        s[i] = static_cast<float>(v);
    }
}

void Fanfare(std::vector<float>& s, int rate, bool win) {
    // Winning climbs and ends on two notes struck together at 0.45 s; losing steps down.
    std::vector<std::pair<double, int>> notes =
        win ? std::vector<std::pair<double, int>>{{0.0, 72}, {0.15, 76}, {0.30, 79}, {0.45, 84}, {0.45, 76}}
            : std::vector<std::pair<double, int>>{{0.0, 67}, {0.25, 63}, {0.5, 60}, {0.75, 55}};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0;
        for (const auto& [start, note] : notes)
            v += Pluck(t - start, Midi(note)) + 0.5 * Bell(t - start, Midi(note));
        s[i] = static_cast<float>(0.25 * v);
    }
}

}  // namespace

const std::vector<ClipRecipe>& ClipSynth::Recipes() {
    // Each entry holds the name, the length in seconds, whether the clip loops and a description.
    // The list is built once and stays unchanged, so the pointers Find returns remain valid.
    static const std::vector<ClipRecipe> recipes = {
        {"EngineIdle", 2.0f, true, "diesel engine idling"},
        {"Horn", 1.2f, false, "two-tone bus horn"},
        {"DoorOpen", 1.6f, false, "pneumatic door opening: hiss, then the leaf stops"},
        {"DoorClose", 1.4f, false, "pneumatic door closing"},
        {"Wiper", 1.2f, true, "one wiper sweep out and back"},
        {"SeatBeltAlarm", 1.0f, false, "seat-belt warning ding-ding"},
        {"Buckle", 0.35f, false, "seat-belt buckle click"},
        {"ReverseBeep", 1.0f, true, "reversing beep, half a second on, half off"},
        {"Beep", 0.2f, false, "short beep"},
        {"AnnouncementChime", 2.4f, false, "three-tone chime before a stop announcement"},
        {"ArrivalChime", 1.8f, false, "two-tone chime at a stop"},
        {"MenuMusic", 16.0f, true, "menu music, eight bars"},
        {"DrivingMusic", 24.0f, true, "the level's music, the menu's tune at two thirds of its pace"},
        {"ButtonClick", 0.08f, false, "menu button click"},
        {"Coin", 0.6f, false, "coins paid out"},
        {"LevelComplete", 2.0f, false, "level complete fanfare"},
        {"LevelFailed", 1.8f, false, "level failed"},
        // The names the GamePlay scene's cabin gives its sounds.
        {"BusHorn", 1.0f, false, "the bus's two-tone horn"},
        {"BusDoor", 1.8f, false, "the passenger door's pneumatic hiss"},
        {"WiperSweep", 1.0f, true, "one wiper sweep out and back"},
        {"SeatBeltBuckle", 0.4f, false, "seat-belt buckle click"},
        {"SeatBeltUnbuckle", 0.5f, false, "seat-belt unbuckled"},
        {"HandbrakeOn", 0.7f, false, "handbrake applied: a short air hiss"},
        {"HandbrakeOff", 0.5f, false, "handbrake released: air let in"},
        {"AnnouncementNextStop", 3.0f, false, "chime: next stop"},
        {"AnnouncementWelcome", 4.0f, false, "chime: welcome aboard"},
        {"AnnouncementHoldOn", 3.5f, false, "chime: hold on tight"},
        {"AnnouncementFinalStop", 4.0f, false, "chime: final stop"},
    };
    return recipes;
}

const ClipRecipe* ClipSynth::Find(std::string_view name) {
    for (const ClipRecipe& r : Recipes())
        if (r.name == name) return &r;
    return nullptr;
}

// An unknown name gives an empty result. A length that is not finite or not above zero falls back
// to the recipe's, and a rate of zero or less to kSampleRate. For example, 1.2 s at 48000 Hz makes
// 57600 samples.
std::vector<float> ClipSynth::Render(std::string_view name, float length, int sampleRate) {
    const ClipRecipe* recipe = Find(name);
    if (!recipe) return {};
    const int rate = sampleRate > 0 ? sampleRate : kSampleRate;
    const double len = (std::isfinite(length) && length > 0.0f) ? length : recipe->length;
    std::vector<float> s(static_cast<size_t>(std::llround(len * rate)), 0.0f);
    // A tiny length can round to no samples at all.
    if (s.empty()) return s;
    // A recipe name without a branch here would come out as silence of the right length, since the
    // buffer starts at zero.
    if (name == "EngineIdle")
        Engine(s, rate, len);
    else if (name == "Horn")
        Horn(s, rate, len);
    else if (name == "DoorOpen")
        Pneumatic(s, rate, len, true);
    else if (name == "DoorClose")
        Pneumatic(s, rate, len, false);
    else if (name == "Wiper")
        Wiper(s, rate, len);
    else if (name == "SeatBeltAlarm")
        Chime(s, rate, {{0.0, 81}, {0.45, 81}}, 0.5f);
    else if (name == "Buckle")
        Buckle(s, rate);
    else if (name == "ReverseBeep")
        Beeps(s, rate, len, 1000.0, len * 0.5);
    else if (name == "Beep")
        Beeps(s, rate, len, 1200.0, len * 0.8);
    else if (name == "AnnouncementChime")
        Chime(s, rate, {{0.0, 79}, {0.55, 76}, {1.1, 72}}, 0.55f);
    else if (name == "ArrivalChime")
        Chime(s, rate, {{0.0, 76}, {0.5, 72}}, 0.55f);
    else if (name == "MenuMusic" || name == "DrivingMusic")
        MenuMusic(s, rate, len);
    else if (name == "ButtonClick")
        Click(s, rate, 1800.0, 0.5f);
    else if (name == "Coin")
        Chime(s, rate, {{0.0, 88}, {0.09, 93}}, 0.45f);
    else if (name == "LevelComplete")
        Fanfare(s, rate, true);
    else if (name == "LevelFailed")
        Fanfare(s, rate, false);
    else if (name == "BusHorn")
        Horn(s, rate, len);
    else if (name == "BusDoor")
        Pneumatic(s, rate, len, true);
    else if (name == "WiperSweep")
        Wiper(s, rate, len);
    else if (name == "SeatBeltBuckle" || name == "SeatBeltUnbuckle")
        Buckle(s, rate);
    else if (name == "HandbrakeOn")
        Pneumatic(s, rate, len, false);
    else if (name == "HandbrakeOff")
        Pneumatic(s, rate, len, true);
    else if (name == "AnnouncementNextStop")
        Chime(s, rate, {{0.0, 76}, {0.45, 79}, {0.9, 84}}, 0.5f);
    else if (name == "AnnouncementWelcome")
        Chime(s, rate, {{0.0, 72}, {0.4, 76}, {0.8, 79}, {1.2, 84}}, 0.5f);
    else if (name == "AnnouncementHoldOn")
        Chime(s, rate, {{0.0, 79}, {0.35, 79}, {0.7, 74}}, 0.5f);
    else if (name == "AnnouncementFinalStop")
        Chime(s, rate, {{0.0, 84}, {0.5, 79}, {1.0, 76}, {1.5, 72}}, 0.5f);
    // A short fade at both ends of clips that do not loop, so none starts or stops with a click.
    if (!recipe->loops) {
        // The fade lasts 1/400 s, 120 samples at 48000 Hz, and at most half the clip so that the
        // two ends do not overlap. The first and last samples become exactly zero. Looping clips
        // skip it because it would leave a dip at each repeat.
        const size_t fade = std::min(s.size() / 2, static_cast<size_t>(rate / 400));
        for (size_t i = 0; i < fade; ++i) {
            const float g = static_cast<float>(i) / fade;
            s[i] *= g;
            s[s.size() - 1 - i] *= g;
        }
    }
    // Overlapping notes can add up to more than full level, so the peaks are cut here.
    for (float& v : s) v = std::clamp(v, -1.0f, 1.0f);
    return s;
}

std::shared_ptr<AudioClip> ClipSynth::Make(std::string_view name) {
    const ClipRecipe* recipe = Find(name);
    if (!recipe) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    // The samples are labelled with kSampleRate, so Render's default rate has to match it.
    clip->SetSamples(Render(name), 1, kSampleRate);
    // Set after the samples so that the clip reports the recipe's length.
    clip->length = recipe->length;
    return clip;
}
