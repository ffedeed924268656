// CabWarningLights: the warning lights on the cab's dashboard, driven by the
// cabin equipment. Every frame: the seat-belt light is lit while the belt of
// `seatBelt` is unfastened, the handbrake light while `handBrake` holds the
// brake, and the engine light while the engine of `vehicle` is not running.
// A light is a shape; lit it takes its colour, unlit `offColor`.
#pragma once

#include "cabin/HandBrakeController.h"
#include "cabin/SeatBeltSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/render/MeshShape.h"

class CabWarningLights : public Component {
  public:
    Ref<SeatBeltSystem> seatBelt;
    Ref<HandBrakeController> handBrake;
    Ref<VehicleController> vehicle;
    Ref<MeshShape> seatBeltLamp, handbrakeLamp, engineLamp;
    Color seatBeltColor{1.0f, 0.1f, 0.1f, 1.0f};
    Color handbrakeColor{1.0f, 0.1f, 0.1f, 1.0f};
    Color engineColor{1.0f, 0.65f, 0.05f, 1.0f};
    Color offColor{0.18f, 0.18f, 0.2f, 1.0f};

    void Update() override;
};
