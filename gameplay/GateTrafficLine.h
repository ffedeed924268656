// GateTrafficLine: a hold line for the traffic just short of a gate's moving
// part. It sits on a trigger volume across one lane at the height of the cars'
// front volumes and above their bodies, like the junctions' stop lines: while
// its gate does not stand open (closed, or still moving) the line's collider
// is on, so a car whose front volume reaches it waits at the arm
// (FrontTrigger counts it as a blocker) and the cars behind queue up behind
// it; once the gate stands open the collider goes off and the car moves on.
//
// The gate closes when the first opener leaves its volume, even with a car
// still inside. So a car held at a gate that stands closed and still asks the
// gate to open (GateStopBarrier::OpenForHeldCar); the next opener to leave
// closes it again. A car therefore waits at the line only for the gate's
// motions and for the openers already through to drive out of its volume,
// never for ever. The bus carries no FrontTrigger: it is never held.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "gameplay/PhysicsLink.h"

class GateStopBarrier;

class GateTrafficLine final : public Component {
  public:
    Ref<GateStopBarrier> gate;  // the gate whose arm the line stands at

    void Start() override;
    void Update() override;
    void OnTriggerStay(Collider& other) override;

  private:
    // The collider on while the gate does not stand open.
    void Apply();
    bool reported_ = false;  // a line without its gate is reported once
    PhysicsLink::LineColliders lines_;
};
