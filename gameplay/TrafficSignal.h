// TrafficSignal: a stop line for the traffic at a junction where two streets'
// cars cross. It sits on a trigger volume across one lane, just short of the
// junction, at the height of the cars' front volumes and above their bodies:
// while the line is closed its collider is on and a car whose front volume
// reaches it waits there (FrontTrigger counts it as a blocker); while it is
// open the collider is off and the car moves on.
//
// Every signal of the scene runs the same cycle on the game clock: the
// streets along x go for `greenTime`, then no one goes for `clearTime` (the
// junction empties), then the streets along z go, then no one again. `alongZ`
// says which half is this line's. So two cars that cross never both have the
// way, and a car never waits on a signal for more than one cycle.
#pragma once

#include "engine/core/Component.h"
#include "gameplay/PhysicsLink.h"

class TrafficSignal final : public Component {
  public:
    bool alongZ = false;     // the line stands on a street along z (it goes in the second half of the cycle)
    float greenTime = 6.0f;  // seconds each way has the junction
    float clearTime = 3.0f;  // seconds for the junction to empty before the other way goes
    float offset = 0.0f;     // seconds added to the game clock (junctions need not switch together)

    // Whether the line lets cars through at game time `t` (seconds).
    bool OpenAt(double t) const;

    void Start() override;
    void Update() override;

  private:
    void Apply();

    PhysicsLink::LineColliders lines_;
    // The light stays as it is until this game time, for these settings.
    double measuredAt_ = 0.0, steadyUntil_ = -1.0;
    float measured_[3] = {-1.0f, -1.0f, 0.0f};  // greenTime, clearTime, offset
    bool measuredAlongZ_ = false;
};
