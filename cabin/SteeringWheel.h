// SteeringWheel: an on-screen steering wheel that a finger turns.
//
// It sits on a UI element (the wheel's touch area). A finger that presses it
// and drags round its centre turns the wheel by the angle it sweeps, up to
// the lock on either side; let go, the wheel springs back to the centre. One
// finger turns it at a time; other fingers may hold other controls. The rim
// (a child image) is drawn turned by the wheel's angle.
//
// Angles are degrees, positive clockwise as the player sees the screen
// (steering right). What the wheel asks of the bus is Steering(): the angle
// as a share of the lock, -1 (full left) to 1 (full right); DrivingControls
// hands it to the bus.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class SceneObject;

class SteeringWheel : public Component {
  public:
    Ref<SceneObject> rim;        // drawn turned by the wheel's angle; none: nothing turns
    float lockAngle = 135.0f;    // degrees from the centre to full lock on either side
    float returnSpeed = 360.0f;  // degrees a second the wheel springs back once let go
    float centreRadius = 12.0f;  // pixels round the centre where a finger turns nothing

    float Angle() const { return angle_; }
    float Steering() const;
    bool IsHeld() const { return pointer_ >= 0; }

    void Update() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnDisable() override;

  private:
    // The finger's direction from the wheel's centre, degrees anticlockwise
    // from the right; false when it is too near the centre to tell.
    bool DirectionOf(Vec2 screenPoint, float* degrees) const;
    void ShowRim();

    float angle_ = 0.0f;
    float last_ = 0.0f;  // the finger's direction at its last event
    bool lastKnown_ = false;
    int pointer_ = -1;  // the finger turning the wheel, -1 when none
};
