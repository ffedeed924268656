// MobileControl1: the first-person touch controls of the character on foot.
//
// The component sits on a full-screen UI area (the touch area). The left half
// of the screen holds the movement joystick ("AnalogLeft"), the right half
// the look pad ("LookDirection"); both are children of the touch area, and
// each has a knob image as its first child. A finger that lands on a free
// half moves that half's pad under itself and holds it; dragging turns the
// finger's offset from the pad's centre into an input vector (X sideways or
// turning, Z forwards or tilting, length at most 1) and shows it with the
// knob. Every frame the look input turns the character and tilts its camera
// ("Camera", a child of `player`) around the base angles taken when the look
// pad was last held, and the joystick input walks the character through its
// character mover at `speed` (doubled while left Shift is held).
//
// Which pad an event drives is decided by the pointer's x position at that
// event: a finger that drags across the middle drives the other pad from
// then on. A pad held by a finger that is still down answers to that finger
// only: other fingers can neither drive it nor free it. Lifting the joystick
// finger on the right half leaves the joystick held and walking until a
// pointer comes up on the left half. The look input keeps its last value
// between touches, so the view stays turned. A touch is placed from the
// touch area's lower-left corner in screen pixels, so the area may stretch
// over the whole screen on a scaled canvas. When the controls come up
// (enabled), they take the character's view as it stands then, with no look
// offset: a character placed somewhere new looks where he was turned.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <optional>

class MobileControl1 : public Component {
  public:
    bool toqueAnalogic = false;                     // a finger holds the joystick
    bool toqueLook = false;                         // a finger holds the look pad
    Ref<SceneObject> analogLeft;                    // the joystick pad (found on creation)
    Ref<SceneObject> lookDirection;                 // the look pad (found on creation)
    Ref<SceneObject> player;                        // the character on foot (set in the scene)
    Ref<SceneObject> camLook;                       // the character's first-person camera (found on creation)
    Ref<Image> imgAnalog, imgLook;                  // the pads' backgrounds
    Ref<Image> joystickImgAnalog, joystickImgLook;  // the pads' knobs
    Vec3 inputVectorAnalogic{0, 0, 0};              // X sideways, Z forwards
    Vec3 inputVectorLook{0, 0, 0};                  // X turns, Z tilts
    float speed = 10.0f;                            // walking speed, units per second
    Ref<RectTransform> rectTransform;               // the touch area
    Vec2 xyBase{0, 0};  // base angles: X the camera's pitch, Y the character's yaw
    Ref<CharacterController> charController;

    static constexpr int kTargetFrameRate = 60;
    static constexpr float kMaxTilt = 60.0f;   // degrees either way from the base pitch
    static constexpr float kMaxTurn = 180.0f;  // degrees either way from the base yaw

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;

  private:
    enum class Pad { Joystick, Look };

    // Half the screen width in whole pixels; a point exactly on it is on the left.
    int HalfScreenWidth() const;
    bool OnRightHalf(float x) const { return x > static_cast<float>(HalfScreenWidth()); }
    static Pad PadAt(bool rightHalf) { return rightHalf ? Pad::Look : Pad::Joystick; }
    // True when a finger other than `pointerId` holds `pad` and is still down.
    bool HeldByOther(Pad pad, int pointerId) const;
    // Sets the pad's input from a screen point and places its knob there.
    void Steer(Pad pad, Vec2 screenPoint);
    // Frees the joystick: no input, knob at the centre.
    void FreeJoystick();

    std::optional<int> joystickFinger_;  // the finger holding the joystick while it is down
    std::optional<int> lookFinger_;      // the finger holding the look pad while it is down
    bool warnedFlatPad_ = false;
};
