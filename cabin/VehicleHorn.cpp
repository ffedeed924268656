/*
 * A press starts the sound, the shrinking and a check repeated every 0.1 seconds; a release starts
 * a delayed stop that ends the sound and restores the size. Both size changes go through
 * RunAnimation, which replaces the running animation so that two never pull at the scale together.
 * Start must record the original scale first, as each spring back aims for it.
 */
#include "cabin/VehicleHorn.h"

#include "engine/core/Time.h"

#include <algorithm>

bool VehicleHorn::SameScale(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    // Compares squared lengths, which needs no square root: 1e-10 is 0.00001 squared.
    return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}

void VehicleHorn::Start() {
    horn = &Object();
    initialHornScale = Object().LocalScale();
}

bool VehicleHorn::Sounding() const {
    const AudioSource* s = hornSound.Get();
    return s && s->IsPlaying();
}

void VehicleHorn::OnPointerDown(const PointerEventData& /*event*/) {
    if (Sounding()) return;  // still sounding, or in its tail: the tail ends it anyway
    StartHorn();
    StartSequence(CheckIfSoundFinished());
}

void VehicleHorn::OnPointerUp(const PointerEventData& /*event*/) {
    // The pending flag keeps a second release during the tail from starting another stop.
    if (Sounding() && !hornStopPending) StartSequence(StopHornDelayed());
}

void VehicleHorn::OnDisable() {
    // Hiding stops the sequences that would stop the horn and spring the button back.
    if (AudioSource* s = hornSound.Get(); s && s->IsPlaying()) s->Stop();
    hornStopPending = false;
    animateHornSequence = {};
    if (horn) Object().SetLocalScale(initialHornScale);
}

void VehicleHorn::StartHorn() {
    if (AudioSource* s = hornSound.Get()) s->Play();
    PlayHornAnimation();
}

void VehicleHorn::StopHorn() {
    if (AudioSource* s = hornSound.Get(); s && s->IsPlaying()) s->Stop();
    StopHornAnimation();
}

void VehicleHorn::PlayHornAnimation() {
    RunAnimation(Vec3{hornAnimationScale.x, hornAnimationScale.y, 0.0f});
}

void VehicleHorn::StopHornAnimation() {
    RunAnimation(initialHornScale);
}

void VehicleHorn::RunAnimation(Vec3 target) {
    StopSequence(animateHornSequence);  // at most one scale animation at a time
    animateHornSequence = StartSequence(AnimateHorn(target));
}

TimedSequence VehicleHorn::AnimateHorn(Vec3 newScale) {
    float progress = 0.0f;
    const Vec3 from = Object().LocalScale();
    // Z becomes 1 whatever the target says, so the 0 passed by PlayHornAnimation never flattens
    // the button.
    newScale.z = 1.0f;
    for (;;) {
        if (SameScale(Object().LocalScale(), newScale)) co_return;
        // At the default speed of 10, progress reaches 1 after 0.1 seconds.
        progress += GetTime().DeltaTime() * animationSpeed;
        const float t = std::clamp(progress, 0.0f, 1.0f);
        Object().SetLocalScale(from + (newScale - from) * t);
        co_await WaitFrame();
    }
}

TimedSequence VehicleHorn::StopHornDelayed() {
    hornStopPending = true;
    co_await Wait(minHornDuration);
    StopHorn();
    hornStopPending = false;
}

TimedSequence VehicleHorn::CheckIfSoundFinished() {
    co_await Wait(0.1f);
    // Back at its original size, the button needs no more checks, which ends the chain.
    if (SameScale(Object().LocalScale(), initialHornScale)) co_return;
    if (Sounding())
        StartSequence(CheckIfSoundFinished());
    else
        StopHornAnimation();
}
