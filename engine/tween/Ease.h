// Easing curves shared by tweens and animation controllers: each maps the
// linear progress t in [0, 1] of a motion to its eased progress, 0 at the
// start and 1 at the end.
#pragma once

#include <optional>
#include <string_view>

enum class Ease {
    Linear,
    InQuad,
    OutQuad,  // the tweens' default: fast start, gentle arrival
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
};

namespace Easing {
// The eased progress; t is clamped to [0, 1] first.
float Evaluate(Ease ease, float t);
// The curve with that exact name ("Linear", "OutQuad", ...), or empty.
std::optional<Ease> FromName(std::string_view name);
std::string_view Name(Ease ease);
}  // namespace Easing
