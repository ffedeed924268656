#include "engine/packages/vehicle/TyreModel.h"

#include <algorithm>
#include <cmath>

TyreForce TyreModel::Compute(const TyreInput& in) const {
    TyreForce out;
    if (!(in.load > 0.0f) || !(in.dt > 0.0f) || !std::isfinite(in.longVelocity) ||
        !std::isfinite(in.latVelocity))
        return out;
    const float stopScale = std::max(0.0f, in.massShare) / in.dt;  // newtons per m/s that stop it in one step

    if (in.locked) {
        // Sliding: the friction opposes the contact's velocity as a whole.
        const float speed = std::hypot(in.longVelocity, in.latVelocity);
        const float maxF = grip * lockedGripShare * in.load;
        if (speed < 1e-6f) {
            // Standing: holds against the drive, up to the friction.
            out.longitudinal = 0.0f;
            return out;
        }
        const float f = std::min(maxF, stopScale * speed);
        out.longitudinal = -in.longVelocity / speed * f;
        out.lateral = -in.latVelocity / speed * f;
        out.sliding = f >= maxF - 1e-3f;
        return out;
    }

    const float maxF = grip * in.load;
    // The brake brings the wheel's longitudinal motion towards a stop; it can
    // also hold a standing wheel against the drive, but never drives it.
    const float stopForce = stopScale * in.longVelocity;  // force that would stop it in one step
    const float brake = std::max(0.0f, in.brakeForce);
    const float b = std::clamp(-stopForce - in.driveForce, -brake, brake);
    float fx = in.driveForce + b;

    const float slip = std::atan2(in.latVelocity, std::max(std::fabs(in.longVelocity), lowSpeed));
    float fy = -maxF * std::clamp(slip / std::max(1e-4f, peakSlipAngle), -1.0f, 1.0f);
    const float latStop = stopScale * std::fabs(in.latVelocity);
    fy = std::clamp(fy, -latStop, latStop);

    const float total = std::hypot(fx, fy);
    if (total > maxF) {
        const float k = maxF / total;
        fx *= k;
        fy *= k;
        out.sliding = true;
    }
    out.longitudinal = fx;
    out.lateral = fy;
    return out;
}
