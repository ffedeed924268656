#include "gameplay/GateStopBarrier.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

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

void GateStopBarrier::MoveGate(bool open) {
    SceneObject* gate = GateToOpen.Get();
    if (!gate) {
        Log::Errorf("GateStopBarrier '{}': no GateToOpen is set", Object().Name());
        return;
    }
    const float amount = open ? Value : 0.0f;
    if (isGateStoper) {
        motion_.swing.Kill();
        motion_.swing = Tween::LocalRotate(gate, {0.0f, 0.0f, amount}, kMoveDuration, RotateMode::Shortest);
    }
    if (isRailingGate) {
        motion_.slide.Kill();
        motion_.slide = Tween::LocalMove(gate, {amount, 0.0f, 0.0f}, kMoveDuration);
    }
}
