#include "gameplay/TrafficSignal.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

bool TrafficSignal::OpenAt(double t) const {
    const double green = std::max(0.0f, greenTime), clear = std::max(0.0f, clearTime);
    const double cycle = 2.0 * (green + clear);
    if (cycle <= 0.0) return true;
    double phase = std::fmod(t + offset, cycle);
    if (phase < 0.0) phase += cycle;
    const double start = alongZ ? green + clear : 0.0;
    return phase >= start && phase < start + green;
}

void TrafficSignal::Start() {
    lines_.Find(Object());
    Apply();
}

void TrafficSignal::Update() {
    Apply();
}

void TrafficSignal::Apply() {
    // Only the line's own colliders; a change only when the light changes.
    lines_.SetClosed(!OpenAt(GetTime().GameTime()));
}
