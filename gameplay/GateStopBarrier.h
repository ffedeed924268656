// GateStopBarrier: on a trigger volume in front of a gate. A vehicle carrying
// a collider tagged "gateOpener" opens the gate when it drives in and closes
// it when it leaves, by a one-second animation of the gate's moving part: a
// swinging barrier arm turns about its local Z axis by `Value` degrees, a
// sliding railing gate moves along its local X axis by `Value` units (a gate
// may be both). Every entry or exit starts from wherever the gate is; the
// first opener to leave closes the gate, even if another is still inside.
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

  private:
    // Starts the gate's motion towards open or closed.
    void MoveGate(bool open);

    // The running animations: a new one takes over from the last. A copy of
    // the component starts with none.
    struct Motion {
        Tween swing;
        Tween slide;
        Motion() = default;
        Motion(const Motion&) {}
        Motion& operator=(const Motion&) = delete;
    };
    Motion motion_;
};
