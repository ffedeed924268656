// GearSelector: the two-position gear slider of the driving controls. Its
// arrows follow the driving direction that the bus reports (forward shows the
// up arrow, anything else the down arrow); a press of the control snaps the
// slider to its other end. The slider shows the control's position only: the
// gear itself is the vehicle's, reached through the control's own wiring.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"

class GearSelector : public Component {
  public:
    Ref<Image> GearUpwards;                    // forward arrow
    Ref<Image> GearDownwards;                  // reverse arrow
    Ref<Scrollbar> GearBar;                    // the slider on this object, found on start
    Ref<VehicleController> vehicleController;  // the bus (tagged "Player"), found on start

    // Shows the arrow of the bus's driving direction.
    void SwitchGear();
    // Snaps the slider to its other end: below the middle to 1, else to 0.
    void ChangeSliderValue();

    void Start() override;
    void Update() override;

  private:
    bool changing_ = false;  // a value change of the slider that this control made
};
