/*
 * Hands the player over between walking and driving by switching the character object, the bus's
 * control and the driving camera together. Start, GetIn and SeatNow seat him through Seat, GetOut
 * reverses it, and seated_ tells which of the two states holds. The bus is looked up from the
 * stored index at each call. CanGetIn and CanGetOut repeat the conditions of GetIn and GetOut
 * without logging, so a changed condition belongs in both places.
 */
#include "engine/packages/vehicle/VehicleEnterExit.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/store/SettingsStore.h"

VehicleController* VehicleEnterExit::SelectedVehicle() const {
    const int index = GetEngine().Store().GetInt("SelectedPlayer");
    // The index is checked while still signed, before the cast to size_t. With three entries 0 to
    // 2 pass, while -1 and 3 are refused.
    if (index < 0 || index >= static_cast<int>(vehicles.size())) {
        Log::Errorf("VehicleEnterExit on '{}': \"SelectedPlayer\" is {}, but the bus list has {} entries",
                    Object().Name(), index, vehicles.size());
        return nullptr;
    }
    VehicleController* bus = vehicles[static_cast<size_t>(index)].Get();
    // An empty entry gives nullptr just as a bad index does, so callers need a single test.
    if (!bus) Log::Errorf("VehicleEnterExit on '{}': bus {} of the list is missing", Object().Name(), index);
    return bus;
}

void VehicleEnterExit::Start() {
    // Every bus of the list waits for its driver; the selected one gets him now
    // if he starts seated.
    for (auto& v : vehicles)
        if (VehicleController* bus = v.Get()) bus->SetCanControl(false);
    if (VehicleController* bus = SelectedVehicle()) {
        // Runs after the loop above, since Seat() gives back the control that the loop took from
        // this bus.
        if (startSeated) {
            Seat(*bus);
        } else if (SceneObject* cam = vehicleCamera.Get()) {
            cam->SetActive(false);
        }
    }
}

void VehicleEnterExit::Update() {
    if (!keyboardInput) return;
    if (const InputSystem* keys = GetEngine().FindSystem<InputSystem>(); keys && keys->GetKeyDown(Key::F))
        ToggleInOut();
}

bool VehicleEnterExit::ToggleInOut() {
    return seated_ ? GetOut() : GetIn();
}

void VehicleEnterExit::Seat(VehicleController& bus) {
    // The character and the camera are optional: a missing one is skipped and the bus still gets
    // control.
    if (SceneObject* c = character.Get()) c->SetActive(false);
    bus.SetCanControl(true);
    if (SceneObject* cam = vehicleCamera.Get()) cam->SetActive(true);
    seated_ = true;
}

Vec3 VehicleEnterExit::DoorPosition(const VehicleController& bus) const {
    return bus.Object().TransformPoint(exitOffset);
}

bool VehicleEnterExit::CanGetIn() const {
    if (seated_) return false;
    // The lookup is repeated here because SelectedVehicle() logs an error for a bad index.
    const int index = GetEngine().Store().GetInt("SelectedPlayer");
    if (index < 0 || index >= static_cast<int>(vehicles.size())) return false;
    const VehicleController* bus = vehicles[static_cast<size_t>(index)].Get();
    if (!bus || bus->Speed() > exitSpeedLimit) return false;
    const SceneObject* c = character.Get();
    // Without a character there is no distance to keep, and the bus can be entered from anywhere.
    return !c || Math::Distance(c->Position(), DoorPosition(*bus)) <= enterDistance;
}

bool VehicleEnterExit::CanGetOut() const {
    if (!seated_) return false;
    const int index = GetEngine().Store().GetInt("SelectedPlayer");
    if (index < 0 || index >= static_cast<int>(vehicles.size())) return false;
    const VehicleController* bus = vehicles[static_cast<size_t>(index)].Get();
    return bus && bus->Speed() <= exitSpeedLimit;
}

bool VehicleEnterExit::SeatNow() {
    VehicleController* bus = SelectedVehicle();
    if (!bus) return false;
    Seat(*bus);
    return true;
}

bool VehicleEnterExit::GetIn() {
    if (seated_) return false;
    VehicleController* bus = SelectedVehicle();
    if (!bus) return false;
    if (bus->Speed() > exitSpeedLimit) {
        Log::Infof("VehicleEnterExit: the bus is moving at {:.1f} m/s; getting in waits", bus->Speed());
        return false;
    }
    if (const SceneObject* c = character.Get()) {
        const Vec3 door = DoorPosition(*bus);
        // Too far from the door is refused without a log line, unlike a moving bus.
        if (Math::Distance(c->Position(), door) > enterDistance) return false;
    }
    Seat(*bus);
    return true;
}

bool VehicleEnterExit::GetOut() {
    if (!seated_) return false;
    VehicleController* bus = SelectedVehicle();
    if (!bus) return false;
    // Each refusal comes before the first change, so a failed call leaves the driver fully seated.
    if (bus->Speed() > exitSpeedLimit) {
        Log::Infof("VehicleEnterExit: the bus is moving at {:.1f} m/s; getting out waits", bus->Speed());
        return false;
    }
    bus->SetCanControl(false);
    if (SceneObject* cam = vehicleCamera.Get()) cam->SetActive(false);
    if (SceneObject* c = character.Get()) {
        const SceneObject& b = bus->Object();
        // Takes just the heading of the bus, so the character stands upright even when the bus is
        // tilted on a slope. He is placed while still hidden and shown afterwards.
        c->SetPositionAndRotation(DoorPosition(*bus), Math::Euler(0.0f, b.EulerAngles().y, 0.0f));
        c->SetActive(true);
    }
    seated_ = false;
    return true;
}
