#include "gameplay/GateTrafficLine.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "gameplay/FrontTrigger.h"
#include "gameplay/GateStopBarrier.h"

void GateTrafficLine::Start() {
    lines_.Find(Object());
    Apply();
}

void GateTrafficLine::Update() {
    Apply();
}

void GateTrafficLine::Apply() {
    const GateStopBarrier* barrier = gate.Get();
    if (!barrier && !reported_) {
        Log::Errorf("GateTrafficLine '{}': no gate is set; the line holds no one", Object().Name());
        reported_ = true;
    }
    // Only the line's own colliders; a change only when the gate's state changes.
    lines_.SetClosed(barrier && !barrier->IsOpen());
}

void GateTrafficLine::OnTriggerStay(Collider& other) {
    // A traffic car's front volume at the closed line: the car waits here.
    if (!other.IsTrigger() || !other.Object().GetComponent<FrontTrigger>()) return;
    if (GateStopBarrier* barrier = gate.Get()) barrier->OpenForHeldCar();
}
