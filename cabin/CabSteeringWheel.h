// CabSteeringWheel: the cab's steering wheel turns with the steering. Every
// frame it turns its own object about its local Z axis (the steering column)
// by the steered wheels' angle of `vehicle` times `ratio`, clockwise as the
// driver sees it for a right turn.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/packages/vehicle/VehicleController.h"

class CabSteeringWheel : public Component {
  public:
    Ref<VehicleController> vehicle;
    float ratio = 12.0f;  // degrees of the wheel per degree of the road wheels

    // Degrees the wheel stands turned now, right positive.
    float Turn() const { return turn_; }

    void Start() override;
    void Update() override;

  private:
    Quat rest_{1, 0, 0, 0};
    float turn_ = 0.0f;
};
