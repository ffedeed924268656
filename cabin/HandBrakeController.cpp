/*
 * Flips the handbrake on each press; `isBrake` changes last because the button and the sound are
 * both chosen from its old value.
 */
#include "cabin/HandBrakeController.h"

#include "gameplay/VehicleLink.h"

void HandBrakeController::handbrake() {
    if (VehicleInputButton* button = Handbrake_UIController.Get()) VehicleLink::SetHeld(*button, !isBrake);
    if (AudioSource* source = HandbrakeSource.Get()) {
        source->clip = isBrake ? handbrakeOff : handbrakeOn;
        source->Play();
    }
    isBrake = !isBrake;
}
