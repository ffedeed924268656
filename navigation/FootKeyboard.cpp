#include "navigation/FootKeyboard.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"

#include <algorithm>

void FootKeyboard::Update() {
    MobileControl1* pads = control.Get();
    const InputSystem* keys = GetEngine().FindSystem<InputSystem>();
    if (!pads || !keys) return;
    auto axis = [&](Key plus, Key minus) {
        return (keys->GetKey(plus) ? 1.0f : 0.0f) - (keys->GetKey(minus) ? 1.0f : 0.0f);
    };

    // Walking: the keys stand in for the joystick while no finger holds it.
    if (!pads->toqueAnalogic) {
        Vec3 walk{axis(Key::D, Key::A), 0.0f, axis(Key::W, Key::S)};
        const float length = Math::Length(walk);
        if (length > 0.0f) {
            pads->inputVectorAnalogic = walk / length;
            walking_ = true;
        } else if (walking_) {
            pads->inputVectorAnalogic = {0, 0, 0};
            walking_ = false;
        }
    } else {
        walking_ = false;
    }

    // Looking: the arrows move the base angles the look pad works around.
    const float dt = GetTime().DeltaTime();
    const float turn = axis(Key::Right, Key::Left);
    const float tilt = axis(Key::Up, Key::Down);
    if (turn != 0.0f) pads->xyBase.y = Math::Repeat(pads->xyBase.y + turn * turnSpeed * dt, 360.0f);
    if (tilt != 0.0f) {
        // A positive pitch looks down; keep it within maxPitch of level.
        const float pitch = Math::DeltaAngle(0.0f, pads->xyBase.x) - tilt * tiltSpeed * dt;
        pads->xyBase.x = Math::Repeat(std::clamp(pitch, -maxPitch, maxPitch), 360.0f);
    }
}

void FootKeyboard::OnDisable() {
    if (walking_)
        if (MobileControl1* pads = control.Get()) pads->inputVectorAnalogic = {0, 0, 0};
    walking_ = false;
}
