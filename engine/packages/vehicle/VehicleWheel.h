// VehicleWheel: one wheel of a vehicle as the scene sets it up (a plain
// record). The suspension hangs from `position` straight down along the
// vehicle's own down axis; the tyre touches the road `radius` below the end
// of the suspension.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class SceneObject;

struct VehicleWheel {
    Vec3 position{0, 0, 0};  // where the suspension meets the body, in the vehicle's own space
    float radius = 0.5f;
    bool steer = false;       // turns with the steering
    bool drive = false;       // driven by the engine
    bool handbrake = false;   // locked by the handbrake
    Ref<SceneObject> visual;  // the wheel's model, placed and spun by the controller (optional)
};
