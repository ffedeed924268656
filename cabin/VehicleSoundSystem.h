// VehicleSoundSystem: the reverse beep. It sounds from the first frame the
// bus is in reverse gear (once, or on and on when the scene makes its source
// loop) and stops on the first frame after the bus has left reverse.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

class VehicleSoundSystem : public Component {
  public:
    Ref<AudioSource> Reverse;  // plays the beep
    std::shared_ptr<AudioClip> ReverseBeep;
    bool temp = true;  // the beep is armed

    void Update() override;
    void OnDisable() override;

  private:
    // Plays the beep and disarms it until the bus leaves reverse.
    TimedSequence playSeatBeltAlarm();
};
