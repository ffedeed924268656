/*
 * Turns the bus's speed, forward or backward, into a needle angle each frame, applied to the
 * rotation saved in Start so that turns do not add up.
 */
#include "cabin/Speedometer.h"

#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

float Speedometer::AngleFor(float kmh) const {
    // With the defaults, 50 km/h is a share of 0.5, giving -120 + 240 * 0.5 = 0 degrees.
    const float share = maxSpeed > 0.0f && std::isfinite(kmh) ? std::clamp(kmh / maxSpeed, 0.0f, 1.0f) : 0.0f;
    return minAngle + (maxAngle - minAngle) * share;
}

void Speedometer::Start() {
    rest_ = Object().LocalRotation();
}

void Speedometer::Update() {
    const VehicleController* bus = vehicle.Get();
    const float kmh = bus ? std::fabs(bus->ForwardSpeed()) * 3.6f : 0.0f;
    Object().SetLocalRotation(rest_ * Math::Euler(0.0f, AngleFor(kmh), 0.0f));
}
