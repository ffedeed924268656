/*
 * Reaches the vehicle package through static calls that keep no state of their own. Calls that
 * take a bus look its vehicle component up afresh each time; on an object without one, commands do
 * nothing and queries return a fixed fallback. EngineRunning and Reversing take no bus, because
 * they read flags shared by the whole package.
 */
#include "gameplay/VehicleLink.h"

#include "engine/core/SceneObject.h"
#include "engine/packages/vehicle/VehicleCamera.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/packages/vehicle/VehicleInputButton.h"

VehicleController* VehicleLink::Find(SceneObject& bus) {
    return bus.GetComponent<VehicleController>();
}

void VehicleLink::SetDrivingEnabled(SceneObject& bus, bool enabled) {
    if (VehicleController* vehicle = Find(bus)) vehicle->SetEnabled(enabled);
}

bool VehicleLink::DriverAway(SceneObject& bus) {
    const VehicleController* vehicle = Find(bus);
    // False also covers an object without a vehicle, so it does not prove that someone is driving.
    return vehicle && !vehicle->canControl;
}

void VehicleLink::ShowCamera(SceneObject* cameraObject) {
    if (!cameraObject) return;
    cameraObject->SetActive(true);
    if (VehicleCamera* camera = cameraObject->GetComponent<VehicleCamera>()) camera->SetEnabled(true);
}

void VehicleLink::ToggleEngine(SceneObject& bus) {
    if (VehicleController* vehicle = Find(bus)) vehicle->ToggleEngine();
}

bool VehicleLink::EngineRunning() {
    return VehicleController::SharedEngineRunning();
}

bool VehicleLink::Reversing() {
    return VehicleController::SharedReverse();
}

int VehicleLink::Direction(SceneObject& bus) {
    const VehicleController* vehicle = Find(bus);
    return vehicle ? vehicle->DrivingDirection() : 1;
}

void VehicleLink::SetHeld(VehicleInputButton& button, bool held) {
    button.SetHeld(held);
}
