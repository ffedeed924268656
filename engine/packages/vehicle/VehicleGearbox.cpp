/*
 * Chooses a gear from the selector, the engine state and the engine speed, and turns it into
 * ratios. Engage moves between neutral and a starting gear, Update then shifts among the forward
 * gears, and the ratio methods read the resulting gear_.
 */
#include "engine/packages/vehicle/VehicleGearbox.h"

#include <algorithm>
#include <cmath>

bool VehicleGearbox::SetDirection(int direction) {
    if (direction != 1 && direction != -1) return false;
    direction_ = direction;
    if (gear_ != 0) {
        gear_ = direction_ < 0 ? -1 : (gear_ > 0 ? gear_ : 1);
        sinceShift_ = 0.0f;
    }
    return true;
}

void VehicleGearbox::Engage(bool engineRunning) {
    if (!engineRunning) {
        gear_ = 0;
        return;
    }
    if (direction_ < 0) {
        gear_ = -1;
    } else if (gear_ <= 0) {
        gear_ = 1;
        sinceShift_ = 0.0f;
    }
}

void VehicleGearbox::Update(float dt, float engineRpm) {
    if (dt > 0.0f) sinceShift_ += dt;
    // Neutral and reverse never shift. Each shift restarts the timer, so gears change one step at
    // a time.
    if (gear_ <= 0 || sinceShift_ < minShiftInterval) return;
    if (engineRpm > shiftUpRpm && gear_ < ForwardGearCount()) {
        ++gear_;
        sinceShift_ = 0.0f;
    } else if (engineRpm < shiftDownRpm && gear_ > 1) {
        --gear_;
        sinceShift_ = 0.0f;
    }
}

float VehicleGearbox::ForwardRatio(int gear) const {
    if (ratios.empty()) return 1.0f;
    const int index = std::clamp(gear, 1, static_cast<int>(ratios.size())) - 1;
    return ratios[static_cast<size_t>(index)];
}

float VehicleGearbox::Ratio() const {
    if (gear_ == 0) return 0.0f;
    if (gear_ < 0) return reverseRatio;
    return ForwardRatio(gear_);
}

float VehicleGearbox::RelativeRatio() const {
    const float first = ForwardRatio(1);
    return first > 0.0f ? Ratio() / first : 0.0f;
}

float VehicleGearbox::EngineRpmAt(float wheelRpm) const {
    if (gear_ == 0) return -1.0f;
    // In fourth gear 200 wheel rpm give 200 * 1.0 * 5.5 = 1100. The magnitude is used because a
    // negative result means neutral to VehicleMotor::UpdateRpm.
    return std::fabs(wheelRpm) * TotalRatio();
}
