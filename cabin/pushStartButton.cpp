/*
 * Sets the light's colour each frame from the engine state.
 */
#include "cabin/pushStartButton.h"

#include "gameplay/VehicleLink.h"

void pushStartButton::Update() {
    if (Image* light = pushStartLight.Get()) light->color = VehicleLink::EngineRunning() ? OnColor : OffColor;
}
