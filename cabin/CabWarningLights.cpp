/*
 * Recomputes three lamp colours each frame straight from the equipment, keeping no state of its
 * own.
 */
#include "cabin/CabWarningLights.h"

namespace {
void Light(MeshShape* lamp, bool lit, const Color& on, const Color& off) {
    if (lamp) lamp->color = lit ? on : off;
}
}  // namespace

void CabWarningLights::Update() {
    const SeatBeltSystem* belt = seatBelt.Get();
    const HandBrakeController* brake = handBrake.Get();
    const VehicleController* bus = vehicle.Get();
    // A missing reference makes its condition false, so that lamp is drawn unlit.
    Light(seatBeltLamp.Get(), belt && !belt->isSeatBelt, seatBeltColor, offColor);
    Light(handbrakeLamp.Get(), brake && brake->isBrake, handbrakeColor, offColor);
    Light(engineLamp.Get(), bus && !bus->EngineRunning(), engineColor, offColor);
}
