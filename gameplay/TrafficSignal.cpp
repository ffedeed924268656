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
    lines_.clear();
    for (Collider* line : Object().GetComponents<Collider>()) lines_.emplace_back(line);
    Apply();
}

void TrafficSignal::Update() {
    Apply();
}

void TrafficSignal::Apply() {
    const bool closed = !OpenAt(GetTime().GameTime());
    // Only the line's own colliders; a change only when the light changes.
    for (const Ref<Collider>& ref : lines_)
        if (Collider* line = ref.Get(); line && line->Enabled() != closed) line->SetEnabled(closed);
}
