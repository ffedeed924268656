// Speedometer: the needle of the cab's speed dial. Every frame it turns its
// own object about its local Y axis (the dial's face normal) from `minAngle`
// at a standstill to `maxAngle` at `maxSpeed` km/h of `vehicle`, and no
// further; 0 degrees points to the top of the dial, positive to the right.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/packages/vehicle/VehicleController.h"

class Speedometer : public Component {
  public:
    Ref<VehicleController> vehicle;
    float maxSpeed = 100.0f;  // km/h at the end of the scale
    float minAngle = -120.0f;
    float maxAngle = 120.0f;

    // The needle's angle for a speed in km/h.
    float AngleFor(float kmh) const;

    void Start() override;
    void Update() override;

  private:
    Quat rest_{1, 0, 0, 0};
};
