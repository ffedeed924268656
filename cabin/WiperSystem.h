// WiperSystem: the wiper switch of the cabin. It starts and stops both
// windscreen wipers (animation controllers with the bool "IsWiperOn") and
// their indicator light; while the wipers run, their sound plays clip after
// clip. Switching them off cuts the sound on the next frame; switched on again
// before the running clip's time is up, the sound comes back only when that
// time has run out.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

class WiperSystem : public Component {
  public:
    Ref<Animator> wiperRight;  // the two wipers
    Ref<Animator> wiperLeft;
    float AnimSpeed = 1.0f;  // playback speed of both wipers when they start
    Ref<AudioSource> WiperAudio;
    Ref<Image> wiperLight;  // indicator light on the dashboard
    Color OnColor = Color::White();
    Color OffColor = Color::White();
    bool wiperOn = false;    // the wipers run
    bool isAudioOn = false;  // the wiper sound may play
    bool temp = true;        // the wiper sound is armed

    // Switches the wipers on when they are off, and off when they run.
    void WipersButton();
    // The two steps of the switch.
    void WiperOn();
    void WiperOff();

    void Update() override;
    void OnDisable() override;

  private:
    // Plays the wiper sound and disarms it for the clip's length.
    TimedSequence playWiperAudio();
};
