// VehicleEnterExit: a character on foot gets into the player's bus and out of
// it again, and control passes between the two.
//
// The bus is the one at the stored index "SelectedPlayer" of `vehicles`. Inside,
// the character object is hidden and the bus has control (its driving camera
// shown); outside, the character stands beside the bus's door, the bus is
// parked without a driver and its driving camera is hidden. Getting in and out
// happens only while the bus is no faster than `exitSpeedLimit`; getting in
// also needs the character within `enterDistance` of the door.
//
// Keyboard: F gets in or out (when keyboardInput is set).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <vector>

class SceneObject;
class VehicleController;

class VehicleEnterExit : public Component {
  public:
    Ref<SceneObject> character;
    std::vector<Ref<VehicleController>> vehicles;
    // The character starts in the driver's seat.
    bool startSeated = true;
    float exitSpeedLimit = 1.5f;  // m/s
    float enterDistance = 5.0f;   // metres from the door
    // The door: where the character steps out, in the bus's own space.
    Vec3 exitOffset{-2.0f, 0.0f, 4.0f};
    // Shown while the character is in the bus (the bus's driving camera).
    Ref<SceneObject> vehicleCamera;
    bool keyboardInput = true;

    bool IsSeated() const { return seated_; }
    // The bus at "SelectedPlayer" of `vehicles`; nullptr (and an error logged)
    // when the index lies outside the list.
    VehicleController* SelectedVehicle() const;
    // False, and nothing changes, when the move is not possible now.
    bool GetIn();
    bool GetOut();
    bool ToggleInOut();
    // Whether GetIn() / GetOut() would succeed now (nothing is logged).
    bool CanGetIn() const;
    bool CanGetOut() const;
    // Seats the character in the selected bus at once, wherever he stands and
    // however fast the bus goes (a level that starts again); false when there
    // is no selected bus.
    bool SeatNow();
    // Where the character steps out: the door of the selected bus, in world space.
    Vec3 DoorPosition(const VehicleController& bus) const;

    void Start() override;
    void Update() override;

  private:
    void Seat(VehicleController& bus);
    bool seated_ = false;
};
