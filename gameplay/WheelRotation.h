// WheelRotation: a spinning model part, such as a wheel of a traffic vehicle.
// It turns about its own X axis by a fixed amount every frame: the frame time
// of the frame on which it started, times 500 degrees. The game's pause (time
// scale 0.000001) holds it still; traffic guards switch it off and on while a
// vehicle waits (FrontTrigger).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class WheelRotation : public Component {
  public:
    float speed = 0.0f;  // the frame time, in seconds, of the frame on which the part started

    // Degrees per frame for every second of `speed`.
    static constexpr float kDegreesPerSecondOfSpeed = 500.0f;
    // The time scale of the game's pause screens.
    static constexpr float kPauseTimeScale = 0.000001f;

    void Start() override;
    void Update() override;

  private:
    // The turn of one frame for `speed`, worked out again only when it changes.
    float stepSpeed_ = 0.0f;
    Quat step_{1, 0, 0, 0};
};
