// GateStopBarrier: on a trigger volume in front of a gate. A vehicle carrying
// a collider tagged "gateOpener" opens the gate when it drives in and closes
// it when it leaves, by a one-second animation of the gate's moving part: a
// swinging barrier arm turns about its local Z axis by `Value` degrees, a
// sliding railing gate moves along its local X axis by `Value` units (a gate
// may be both). Every entry or exit starts from wherever the gate is; the
// first opener to leave closes the gate, even if another is still inside.
//
// The traffic's hold lines at the gate (GateTrafficLine) ask whether the gate
// stands open, and open a gate that stands closed while they hold a car.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"

class GateStopBarrier : public Component {
  public:
    Ref<SceneObject> GateToOpen;  // the moving part of the gate
    bool isRailingGate = false;   // slides along its local X axis
    bool isGateStoper = false;    // swings about its local Z axis
    float Value = 0.0f;           // degrees (swinging) or units (sliding) when open

    static constexpr float kMoveDuration = 1.0f;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Whether a motion of the gate is running.
    bool IsMoving() const;
    // Whether the gate stands open: its moving part at the open amount and no
    // closing under way. (A second opener driving in while the gate stands open
    // starts an opening that goes nowhere: the gate stays open.) A gate
    // without its moving part bars nothing: open.
    bool IsOpen() const;
    // For a car held at the gate's line: opens the gate when it stands still and
    // not open (an opener left while the car was inside, which closes the gate
    // for everyone, and nothing else would open it again). Nothing while the gate
    // moves or is open. The next opener to leave closes the gate as usual.
    void OpenForHeldCar();

    // How near the open amount counts as open: degrees of turn, units of slide.
    static constexpr float kOpenTurnTolerance = 0.1f;
    static constexpr float kOpenSlideTolerance = 0.01f;

  private:
    // Starts the gate's motion towards open or closed.
    void MoveGate(bool open);

    // The running animations: a new one takes over from the last. A copy of
    // the component starts with none.
    struct Motion {
        Tween swing;
        Tween slide;
        bool closing = false;  // the last motion started goes towards closed
        Motion() = default;
        Motion(const Motion&) {}
        Motion& operator=(const Motion&) = delete;
    };
    Motion motion_;
};
