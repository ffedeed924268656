// PassengerAndLagguageDoorAnimation: one tweened door leaf of a bus, tagged
// "Door" (passenger door) or "Door_Lagguage" (luggage door). A hinged leaf
// swings by (ValueX, ValueY, ValueZ) degrees in 0.5 s. A sliding leaf, like a
// plug door, first steps out along its local X by ValueX in 0.5 s and then,
// after `Delay`, slides by (0, ValueY, ValueZ) over `Duration`; it closes by
// the same stages in reverse. A leaf is placed closed in the scene.
//
// A toggle that arrives while the leaf moves is dropped: the leaf finishes
// its motion, and `isOpened` already says where it will end.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class PassengerAndLagguageDoorAnimation : public Component {
  public:
    float ValueX = 0.0f;    // hinged: X angle of the swing; sliding: outward step along local X
    float ValueY = 0.0f;    // hinged: Y angle; sliding: slide along local Y
    float ValueZ = 0.0f;    // hinged: Z angle; sliding: slide along local Z
    float Duration = 1.0f;  // seconds of the slide stage of a sliding leaf
    float Delay = 0.5f;     // seconds before the slide stage starts
    bool temp = true;       // ready: no open or close animation runs
    bool isOpened = false;  // logical state; changes when an animation starts
    bool isHinged = false;  // true: the leaf swings; false: it slides

    // Seconds of a swing and of a sliding leaf's outward step.
    static constexpr float kStepDuration = 0.5f;

    // Opens a closed leaf, closes an open one.
    void DoorAnimation();
    void OpenDoorAnimation();
    void CloseDoorAnimation();

    // Completion steps, called when a stage of the motion ends.
    void OpenSlideDoor();   // opening: the slide after the outward step
    void CloseSlideDoor();  // closing: the step back in after the slide
    void WaitforAnim();     // the motion is over: ready again

  private:
    // A relative, linear swing of the leaf over 0.5 s; ready again when it ends.
    void Swing(const Vec3& byDegrees);
    // A relative, linear move of the leaf that calls `next` when it ends.
    void Move(const Vec3& by, float duration, float delay, void (PassengerAndLagguageDoorAnimation::*next)());
};
