// HandBrakeController: the handbrake switch. Each press applies or releases
// the handbrake by holding or letting go of the vehicle's own handbrake
// button, and plays the matching sound.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/packages/vehicle/VehicleInputButton.h"

#include <memory>

class HandBrakeController : public Component {
  public:
    Ref<VehicleInputButton> Handbrake_UIController;  // the vehicle's handbrake button
    bool isBrake = false;                            // the handbrake is applied
    Ref<AudioSource> HandbrakeSource;
    std::shared_ptr<AudioClip> handbrakeOn;   // applying
    std::shared_ptr<AudioClip> handbrakeOff;  // releasing

    // Applies a released handbrake, releases an applied one.
    void handbrake();
};
