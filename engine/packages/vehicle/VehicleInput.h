// VehicleInput: what the driver asks of the vehicle in one moment.
#pragma once

struct VehicleInput {
    float throttle = 0.0f;  // 0 to 1
    float brake = 0.0f;     // 0 to 1
    float steer = 0.0f;     // -1 (left) to 1 (right)
    bool handbrake = false;
};
