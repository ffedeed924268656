/*
 * Moves a door leaf by a chain of relative tweens, in which each completion callback starts the
 * next stage and the last one sets `temp` again. That flag must block requests in between: offsets
 * add to wherever the leaf stands, so a second motion begun midway would end off its place.
 */
#include "cabin/PassengerAndLagguageDoorAnimation.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"

void PassengerAndLagguageDoorAnimation::DoorAnimation() {
    // During a motion `isOpened` is already flipped, so a toggle picks the opposite method, which
    // then returns at its `temp` test.
    if (isOpened)
        CloseDoorAnimation();
    else
        OpenDoorAnimation();
}

void PassengerAndLagguageDoorAnimation::Swing(const Vec3& byDegrees) {
    Tween::LocalRotate(&Object(), byDegrees, kStepDuration, RotateMode::Shortest)
        .SetRelative()
        .SetLoops(1)
        .SetEase(Ease::Linear)
        .OnComplete(this, [this] { WaitforAnim(); });
}

void PassengerAndLagguageDoorAnimation::Move(const Vec3& by, float duration, float delay,
                                             void (PassengerAndLagguageDoorAnimation::*next)()) {
    Tween::LocalMove(&Object(), by, duration)
        .SetRelative()
        .SetDelay(delay)
        .SetLoops(1)
        .SetEase(Ease::Linear)
        .OnComplete(this, [this, next] { (this->*next)(); });
}

// With the default times a sliding leaf is busy for 0.5 s out, 0.5 s of delay and 1 s of slide, 2
// s in all.
void PassengerAndLagguageDoorAnimation::OpenDoorAnimation() {
    if (!temp) return;  // still moving: the request is dropped
    temp = false;
    isOpened = true;
    if (isHinged)
        Swing({ValueX, ValueY, ValueZ});
    else  // out first, then along the body
        Move({ValueX, 0.0f, 0.0f}, kStepDuration, 0.0f, &PassengerAndLagguageDoorAnimation::OpenSlideDoor);
}

void PassengerAndLagguageDoorAnimation::OpenSlideDoor() {
    Move({0.0f, ValueY, ValueZ}, Duration, Delay, &PassengerAndLagguageDoorAnimation::WaitforAnim);
}

void PassengerAndLagguageDoorAnimation::CloseDoorAnimation() {
    if (!temp) return;
    temp = false;
    isOpened = false;
    if (isHinged)
        Swing({-ValueX, -ValueY, -ValueZ});
    else  // back along the body first, then in
        Move({0.0f, -ValueY, -ValueZ}, Duration, Delay, &PassengerAndLagguageDoorAnimation::CloseSlideDoor);
}

void PassengerAndLagguageDoorAnimation::CloseSlideDoor() {
    Move({-ValueX, 0.0f, 0.0f}, kStepDuration, 0.0f, &PassengerAndLagguageDoorAnimation::WaitforAnim);
}

// Each chain must end here, or the leaf would ignore later requests.
void PassengerAndLagguageDoorAnimation::WaitforAnim() {
    temp = true;
}
