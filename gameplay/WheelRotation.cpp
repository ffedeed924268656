#include "gameplay/WheelRotation.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

void WheelRotation::Start() {
    speed = GetTime().DeltaTime();
}

void WheelRotation::Update() {
    // The rate is per frame on purpose: only the pause value of the time scale stops it.
    if (GetTime().TimeScale() == kPauseTimeScale) return;
    Object().Rotate({speed * kDegreesPerSecondOfSpeed, 0.0f, 0.0f});
}
