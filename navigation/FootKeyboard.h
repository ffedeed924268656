// FootKeyboard: the desktop keys of the character on foot, fed into the
// touch controls (`control`, a MobileControl1) so that both work the same
// character the same way.
//
// W A S D walk (forwards, left, back, right) while no finger holds the
// joystick; letting go of the keys stops the walk they started. The arrow
// keys turn the character (left, right) at `turnSpeed` and tilt its view
// (up, down) at `tiltSpeed` degrees per second, within `maxPitch` of level.
// The mouse needs nothing of its own: it is a pointer like a finger, so a
// drag on the right half of the screen looks about and one on the left half
// walks. Left Shift runs, as with the joystick.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "navigation/MobileControl1.h"

class FootKeyboard : public Component {
  public:
    Ref<MobileControl1> control;
    float turnSpeed = 120.0f;  // degrees per second
    float tiltSpeed = 60.0f;   // degrees per second
    float maxPitch = 60.0f;    // degrees up or down from level

    void Update() override;
    void OnDisable() override;

  private:
    bool walking_ = false;  // the keys set the joystick input
};
