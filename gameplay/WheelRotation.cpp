#include "gameplay/WheelRotation.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

void WheelRotation::Start() {
    speed = GetTime().DeltaTime();
}

void WheelRotation::Update() {
    // The rate is per frame on purpose: only the pause value of the time scale stops it.
    if (GetTime().TimeScale() == kPauseTimeScale) return;
    // As Rotate about the own X axis, without the Euler conversion on every frame.
    if (speed != stepSpeed_) {
        stepSpeed_ = speed;
        step_ = Math::Euler({speed * kDegreesPerSecondOfSpeed, 0.0f, 0.0f});
    }
    SceneObject& o = Object();
    o.SetLocalRotation(o.LocalRotation() * step_);
}
