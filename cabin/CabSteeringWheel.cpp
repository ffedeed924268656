#include "cabin/CabSteeringWheel.h"

#include "engine/core/SceneObject.h"

#include <cmath>

void CabSteeringWheel::Start() {
    rest_ = Object().LocalRotation();
}

void CabSteeringWheel::Update() {
    const VehicleController* bus = vehicle.Get();
    const float angle = bus ? bus->SteerAngle() : 0.0f;
    turn_ = std::isfinite(angle) ? angle * ratio : 0.0f;
    // The column points away from the driver: a clockwise turn is a negative one about it.
    Object().SetLocalRotation(rest_ * Math::Euler(0.0f, 0.0f, -turn_));
}
