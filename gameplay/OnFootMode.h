// OnFootMode: the driver gets out of the bus and walks about on foot, and
// gets in again.
//
// The vehicle package's VehicleEnterExit does the seating (`enterExit`: the
// character, the buses and the door); this component adds the level's rules
// and the screen around it. Getting out is offered only while the selected
// bus stands still outside a cut scene and the game runs at full speed (no
// frozen screen). Out of the bus, the driving controls (`drivingControls`)
// and the bus's driving camera are put away and the on-foot pads
// (`footControls`) come up; the character's own camera shows the view.
// Getting in is offered near the door, and gives the driving controls, the
// camera and the bus back as they were.
//
// `getOutButton` and `getInButton` are shown only while their move is
// possible; the F key does the same as the button that is shown. While any
// object of `seatedWhile` is shown (the level's result screens), the driver
// is put back in his seat wherever he is, so a level that starts again
// starts with him at the wheel.
//
// The countdown and everything else of the level run on while he walks; the
// bus, parked without a driver, holds its handbrake and its stop zones wait
// for him (the vehicle package and PlayerController see to that).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/packages/vehicle/VehicleEnterExit.h"

#include <vector>

class PlayerController;

class OnFootMode : public Component {
  public:
    Ref<VehicleEnterExit> enterExit;
    Ref<SceneObject> footControls;                  // the pads; shown while on foot
    std::vector<Ref<SceneObject>> drivingControls;  // put away while on foot
    Ref<SceneObject> getOutButton;                  // shown while getting out is possible
    Ref<SceneObject> getInButton;                   // shown while getting in is possible
    std::vector<Ref<SceneObject>> seatedWhile;      // while one is shown, the driver sits
    bool keyboardInput = true;                      // F gets out or in

    bool IsOnFoot() const;
    bool CanGetOut() const;
    bool CanGetIn() const;
    // False, and nothing changes, when the move is not possible now.
    bool GetOut();
    bool GetIn();
    bool ToggleOnFoot();

    void Start() override;
    void Update() override;

  private:
    VehicleController* Bus() const;
    PlayerController* BusController() const;
    bool HeldSeated() const;
    void EnterDrivingScreen();
    void ShowButtons();

    std::vector<bool> drivingShown_;  // the driving controls' states when he got out
};
