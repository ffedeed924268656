/*
 * Adds up the changes in a finger's direction round the centre to get the wheel's angle. A press
 * claims the wheel through pointer_, and release or hiding frees it; Update springs the angle back
 * only while no finger holds it. Code that changes angle_ calls ShowRim afterwards to keep the
 * picture in step.
 */
#include "cabin/SteeringWheel.h"

#include "engine/core/PointerEvent.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

float SteeringWheel::Steering() const {
    const float lock = std::fabs(lockAngle);
    if (!(lock > 0.0f)) return 0.0f;
    return std::clamp(angle_ / lock, -1.0f, 1.0f);
}

bool SteeringWheel::DirectionOf(Vec2 p, float* degrees) const {
    const std::optional<Vec2> centre = UISystem::ScreenCenterOf(Object());
    if (!centre) return false;
    const Vec2 d = p - *centre;
    if (glm::length(d) < std::max(1.0f, centreRadius)) return false;
    *degrees = glm::degrees(std::atan2(d.y, d.x));
    return true;
}

void SteeringWheel::OnPointerDown(const PointerEventData& event) {
    if (pointer_ >= 0) return;  // another finger has the wheel
    pointer_ = event.pointerId;
    // A press too near the centre has no direction; the first drag outside it then only sets the
    // starting point.
    lastKnown_ = DirectionOf(event.position, &last_);
}

void SteeringWheel::OnDrag(const PointerEventData& event) {
    if (event.pointerId != pointer_) return;
    float now = 0.0f;
    if (!DirectionOf(event.position, &now)) return;
    if (lastKnown_) {
        // The shortest way round from the last direction; the screen's angles
        // run anticlockwise, the wheel's clockwise.
        const float swept = std::remainder(now - last_, 360.0f);
        const float lock = std::fabs(lockAngle);
        // Going from 170 to -170 degrees sweeps 20, not -340, so the wheel turns 20 degrees to the
        // left, within the lock.
        angle_ = std::clamp(angle_ - swept, -lock, lock);
        ShowRim();
    }
    last_ = now;
    lastKnown_ = true;
}

void SteeringWheel::OnPointerUp(const PointerEventData& event) {
    if (event.pointerId != pointer_) return;
    pointer_ = -1;
    lastKnown_ = false;
}

void SteeringWheel::OnDisable() {
    // Hidden (a cut scene, another layout): the finger's release never comes.
    pointer_ = -1;
    lastKnown_ = false;
    angle_ = 0.0f;
    ShowRim();
}

void SteeringWheel::Update() {
    if (pointer_ >= 0 || angle_ == 0.0f) return;
    // Unscaled time lets the wheel spring back even when game time is slowed or paused.
    const float step = std::max(0.0f, returnSpeed) * GetTime().UnscaledDeltaTime();
    // Stopping at exactly zero prevents a swing past the centre and ends the work in Update.
    angle_ = angle_ > 0.0f ? std::max(0.0f, angle_ - step) : std::min(0.0f, angle_ + step);
    ShowRim();
}

void SteeringWheel::ShowRim() {
    if (SceneObject* r = rim.Get()) r->SetLocalEulerAngles({0.0f, 0.0f, -angle_});
}
