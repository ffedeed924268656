/*
 * Switches the stop line's colliders on and off with a repeating cycle of game time. Apply runs
 * every frame, but it asks OpenAt only when needed. It stores the time of the next edge and
 * returns early until then, unless a setting changes or the clock goes back.
 */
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
    // fmod keeps the sign of its first argument, so a negative offset can give a negative phase.
    if (phase < 0.0) phase += cycle;
    // With 6 s green and 3 s clear the cycle is 18 s: x lines open from phase 0 to 6, z lines from
    // 9 to 15.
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
    const double t = GetTime().GameTime();
    const bool same = measured_[0] == greenTime && measured_[1] == clearTime && measured_[2] == offset &&
                      measuredAlongZ_ == alongZ;
    if (same && t >= measuredAt_ && t < steadyUntil_) return;
    measured_[0] = greenTime;
    measured_[1] = clearTime;
    measured_[2] = offset;
    measuredAlongZ_ = alongZ;
    measuredAt_ = t;
    lines_.SetClosed(!OpenAt(t));
    // The next change of the light: the next of the cycle's four edges.
    const double green = std::max(0.0f, greenTime), clear = std::max(0.0f, clearTime);
    const double cycle = 2.0 * (green + clear);
    steadyUntil_ = t;
    if (cycle <= 0.0) return;
    double phase = std::fmod(t + offset, cycle);
    if (phase < 0.0) phase += cycle;
    for (const double edge : {green, green + clear, 2.0 * green + clear, cycle})
        if (edge > phase) {
            steadyUntil_ = t + (edge - phase) - 1e-6;  // never past the edge
            break;
        }
}
