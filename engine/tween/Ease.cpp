/*
 * Computes eased progress from linear progress and converts between curves and their names. A new
 * curve needs both a case in Evaluate and a row in kNames; without the row, FromName cannot find
 * it and Name calls it "Linear".
 */
#include "engine/tween/Ease.h"

#include "engine/core/Math.h"

#include <array>
#include <cmath>
#include <utility>

namespace {
constexpr std::array<std::pair<Ease, std::string_view>, 10> kNames{{
    {Ease::Linear, "Linear"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
}};
}  // namespace

namespace Easing {

float Evaluate(Ease ease, float t) {
    t = Math::Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // Two mirrored parabolas that meet at t = 0.5, where both give 0.5; t = 0.75 gives 1 -
            // 2 * 0.0625 = 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            // The same mirroring with cubes: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InSine:
            return 1.0f - std::cos(t * Math::Pi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * Math::Pi * 0.5f);
        case Ease::InOutSine:
            return 0.5f - 0.5f * std::cos(t * Math::Pi);
    }
    // Reached only by a value outside the enumerators, which then moves linearly.
    return t;
}

std::optional<Ease> FromName(std::string_view name) {
    for (auto& [e, n] : kNames)
        if (n == name) return e;
    return std::nullopt;
}

std::string_view Name(Ease ease) {
    for (auto& [e, n] : kNames)
        if (e == ease) return n;
    return "Linear";
}

}  // namespace Easing
