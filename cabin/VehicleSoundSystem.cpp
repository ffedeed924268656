#include "cabin/VehicleSoundSystem.h"

#include "gameplay/VehicleLink.h"

void VehicleSoundSystem::Update() {
    if (!temp) return;  // beeping until the bus leaves reverse
    if (VehicleLink::Reversing()) {
        StartSequence(playSeatBeltAlarm());
    } else if (AudioSource* source = Reverse.Get()) {
        source->Stop();
    }
}

void VehicleSoundSystem::OnDisable() {
    // Hiding the cabin stops the wait that would re-arm the beep.
    temp = true;
}

TimedSequence VehicleSoundSystem::playSeatBeltAlarm() {
    if (AudioSource* source = Reverse.Get()) {
        source->clip = ReverseBeep;
        source->Play();
    }
    temp = false;
    co_await WaitUntil([] { return !VehicleLink::Reversing(); });
    temp = true;
}
