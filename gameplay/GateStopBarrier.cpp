/*
 * Swings or slides the gate's part by tweens that openers' entries and exits start, and answers
 * the hold line's question whether the gate stands open. That answer comes from the part's actual
 * pose; the `closing` flag, set with each motion, overrules it only while a tween runs.
 */
#include "gameplay/GateStopBarrier.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

#include <cmath>

namespace {
bool IsOpener(const Collider& other) {
    return other.Object().CompareTag("gateOpener");
}
}  // namespace

void GateStopBarrier::OnTriggerEnter(Collider& other) {
    if (IsOpener(other)) MoveGate(true);
}

void GateStopBarrier::OnTriggerExit(Collider& other) {
    if (IsOpener(other)) MoveGate(false);
}

bool GateStopBarrier::IsMoving() const {
    return motion_.swing.IsPlaying() || motion_.slide.IsPlaying();
}

// An opening gate counts as open once within tolerance, even before its tween ends: with `Value`
// 90, a turn of 89.95 passes and 89.5 does not.
bool GateStopBarrier::IsOpen() const {
    if (motion_.closing && IsMoving()) return false;
    const SceneObject* gate = GateToOpen.Get();
    if (!gate) return true;
    // The turn is compared as a rotation (Euler angles read back need not be the ones set).
    if (isGateStoper &&
        Math::Angle(gate->LocalRotation(), Math::Euler(0.0f, 0.0f, Value)) > kOpenTurnTolerance)
        return false;
    if (isRailingGate && std::abs(gate->LocalPosition().x - Value) > kOpenSlideTolerance) return false;
    return true;
}

void GateStopBarrier::OpenForHeldCar() {
    // The hold line repeats this call while a car stays in it; without the IsMoving test each call
    // would restart the one-second motion.
    if (!IsMoving() && !IsOpen()) MoveGate(true);
}

void GateStopBarrier::MoveGate(bool open) {
    SceneObject* gate = GateToOpen.Get();
    if (!gate) {
        Log::Errorf("GateStopBarrier '{}': no GateToOpen is set", Object().Name());
        return;
    }
    const float amount = open ? Value : 0.0f;
    motion_.closing = !open;
    if (isGateStoper) {
        motion_.swing.Kill();
        motion_.swing = Tween::LocalRotate(gate, {0.0f, 0.0f, amount}, kMoveDuration, RotateMode::Shortest);
    }
    if (isRailingGate) {
        motion_.slide.Kill();
        motion_.slide = Tween::LocalMove(gate, {amount, 0.0f, 0.0f}, kMoveDuration);
    }
}
