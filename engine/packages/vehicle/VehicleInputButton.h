// VehicleInputButton: an on-screen driving control (accelerator, brake,
// steering left or right, handbrake) that is held while it is touched, by
// one finger or several.
//
// It is a UI pointer handler: pointer down holds it, pointer up releases it.
// Code can hold and release it too (SetHeld), exactly as a touch would; the
// game holds the handbrake button this way. A hold made by a touch ends when
// the button is hidden or disabled (its pointer up could never arrive); a hold
// set by code stays until code releases it.
//
// A button acts on `vehicle`, or, when that is empty, on the bus being driven.
//
// How much a held button asks for is its amount: 1 unless code sets another
// (the steering arrows build their steering up over a moment). A Steer button
// is the analog steering of a wheel or of tilting the device: while held it
// steers by its signed amount, -1 (full left) to 1 (full right), and it gives
// way to a key or stick that steers (those win over the touch steering).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

class VehicleController;

enum class VehicleButtonInput { Throttle, Brake, SteerLeft, SteerRight, Handbrake, Steer };

class VehicleInputButton : public Component {
  public:
    VehicleButtonInput input = VehicleButtonInput::Throttle;
    Ref<VehicleController> vehicle;

    VehicleInputButton() = default;
    // A copy carries the settings; it starts released and joins the list when it wakes.
    VehicleInputButton(const VehicleInputButton& other)
        : Component(other), input(other.input), vehicle(other.vehicle) {}

    bool IsHeld() const { return held_; }
    void SetHeld(bool held);
    // 0 to 1 (a Steer button: -1 to 1); what is not a finite number counts as 0.
    float Amount() const { return amount_; }
    void SetAmount(float amount);

    // Every button that exists (awoken and not destroyed), in the order they woke.
    static const std::vector<VehicleInputButton*>& All();

    void Awake() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    float amount_ = 1.0f;
    bool held_ = false;
    bool heldByPointer_ = false;
    bool registered_ = false;
    int fingers_ = 0;  // pointers down on it
};
