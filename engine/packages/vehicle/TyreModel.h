// TyreModel: the force one tyre passes to the road in a physics step.
//
// Longitudinal: the drive force, and a brake that opposes the motion (and
// holds a standing wheel against the drive) but never pushes the wheel
// backwards through zero. Lateral: grows with the slip angle up to the grip
// limit. Both share one friction circle (grip x load). A locked wheel (the
// handbrake) slides: its whole, reduced, friction opposes the sliding.
//
// Forces are capped at what would stop the wheel's share of the vehicle's
// mass within the step, so that a stiff tyre does not make the body shake.
#pragma once

struct TyreInput {
    float load = 0.0f;          // newtons pressing the tyre on the road
    float longVelocity = 0.0f;  // m/s of the contact point along the wheel's heading
    float latVelocity = 0.0f;   // m/s of the contact point across it (to the right)
    float driveForce = 0.0f;    // newtons, forward positive
    float brakeForce = 0.0f;    // newtons available to the brake, at least 0
    bool locked = false;        // the wheel does not turn
    float massShare = 0.0f;     // kilograms of the vehicle this wheel carries
    float dt = 0.02f;
};

struct TyreForce {
    float longitudinal = 0.0f;  // forward positive
    float lateral = 0.0f;       // to the right positive
    bool sliding = false;       // at the grip limit
};

class TyreModel {
  public:
    float grip = 0.9f;             // friction coefficient
    float peakSlipAngle = 0.12f;   // radians at which the lateral force reaches the grip limit
    float lockedGripShare = 0.7f;  // share of grip left to a sliding, locked wheel
    // Below this speed the slip angle is measured against it (no division by ~0).
    float lowSpeed = 0.5f;

    TyreForce Compute(const TyreInput& in) const;
};
