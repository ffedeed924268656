/*
 * Runs the engine through off, starting and running, and derives its speed and torque share. Start
 * begins the sequence, Update counts it down and calls SetRunning, and from then on UpdateRpm
 * moves rpm_ towards a target set by fuel and wheels. Fuel input and torque share are 0 unless the
 * engine runs.
 */
#include "engine/packages/vehicle/VehicleMotor.h"

#include <algorithm>
#include <cmath>

float VehicleMotor::StartProgress() const {
    switch (state_) {
        case State::Off:
            return 0.0f;
        case State::Running:
            return 1.0f;
        case State::Starting:
            return startDuration > 0.0f ? std::clamp(startElapsed_ / startDuration, 0.0f, 1.0f) : 1.0f;
    }
    return 0.0f;
}

void VehicleMotor::Toggle() {
    if (state_ == State::Off)
        Start();
    else
        Stop();
}

void VehicleMotor::Start() {
    if (state_ != State::Off) return;
    state_ = State::Starting;
    startElapsed_ = 0.0f;
    // Written as a negation so that a NaN duration also starts at once, like zero or less.
    if (!(startDuration > 0.0f)) SetRunning();
}

void VehicleMotor::Stop() {
    // rpm_ is left alone here; UpdateRpm lets it fall, from 700 to 0 in 0.28 s at the default
    // rate.
    state_ = State::Off;
    startElapsed_ = 0.0f;
    fuelInput_ = 0.0f;
}

void VehicleMotor::SetRunning() {
    state_ = State::Running;
    startElapsed_ = 0.0f;
    if (rpm_ < idleRpm) rpm_ = idleRpm;
}

void VehicleMotor::Update(float dt) {
    if (state_ != State::Starting || !(dt > 0.0f)) return;
    startElapsed_ += dt;
    // The starter cranks the engine up towards idle while it turns.
    rpm_ = std::max(rpm_, idleRpm * 0.3f * StartProgress());
    // The small tolerance keeps rounding in the summed steps from costing an extra one. Cranking
    // alone reaches at most 700 * 0.3 = 210 rpm; SetRunning() lifts that to idle.
    if (startElapsed_ + 1e-6f >= startDuration) SetRunning();
}

void VehicleMotor::SetFuelInput(float fuel) {
    fuelInput_ = IsRunning() && std::isfinite(fuel) ? std::clamp(fuel, 0.0f, 1.0f) : 0.0f;
}

void VehicleMotor::UpdateRpm(float dt, float coupledRpm) {
    if (!(dt > 0.0f)) return;
    if (state_ == State::Off) {
        // Runs down when switched off.
        rpm_ = std::max(0.0f, rpm_ - freeRevRate * dt);
        return;
    }
    if (state_ == State::Starting) return;
    float target = 0.0f;
    if (coupledRpm < 0.0f) {
        target = idleRpm + fuelInput_ * (maxRpm - idleRpm);  // free revving in neutral
    } else {
        // Below idle the torque converter slips: the engine holds idle, more with fuel.
        const float slipRpm = idleRpm + fuelInput_ * (peakTorqueFromRpm - idleRpm);
        // At half fuel slipRpm is 700 + 0.5 * 400 = 900, so wheels asking for 400 rpm leave the
        // engine at 900, while 1000 is followed.
        target = std::max(coupledRpm, slipRpm);
    }
    target = std::clamp(target, idleRpm, maxRpm);
    const float step = freeRevRate * dt;
    // Moves by at most one step, 50 rpm for a dt of 0.02, and lands on the target when it is
    // nearer, so the speed does not swing around it.
    rpm_ = std::fabs(target - rpm_) <= step ? target : rpm_ + (target > rpm_ ? step : -step);
}

float VehicleMotor::TorqueShare() const {
    return IsRunning() ? TorqueShareAt(rpm_) : 0.0f;
}

float VehicleMotor::TorqueShareAt(float rpm) const {
    if (!(rpm >= 0.0f) || rpm > maxRpm + 1.0f) return 0.0f;
    auto lerp = [](float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); };
    if (rpm <= idleRpm) return idleTorqueShare;
    if (rpm < peakTorqueFromRpm)
        return lerp(idleTorqueShare, 1.0f, (rpm - idleRpm) / std::max(1.0f, peakTorqueFromRpm - idleRpm));
    if (rpm <= peakTorqueToRpm) return 1.0f;
    // At 2000 rpm this gives 1 - 0.3 * 300 / 600 = 0.85. The floor of 1 in the divisor avoids
    // dividing by zero when the range is empty.
    return lerp(1.0f, maxRpmTorqueShare, (rpm - peakTorqueToRpm) / std::max(1.0f, maxRpm - peakTorqueToRpm));
}
