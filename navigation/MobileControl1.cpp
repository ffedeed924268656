#include "navigation/MobileControl1.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PointerEvent.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"

#include <cmath>

namespace {

Image* ImageOn(SceneObject* object) {
    return object ? object->GetComponent<Image>() : nullptr;
}

// The knob of a pad: the image on its first child.
Image* KnobOf(SceneObject* pad) {
    return pad ? ImageOn(pad->GetChild(0)) : nullptr;
}

void PlaceKnob(Image* knob, Vec2 anchoredPosition) {
    if (!knob || knob->IsDestroying() || knob->Object().IsDestroying()) return;
    if (RectTransform* rect = knob->GetRectTransform()) rect->SetAnchoredPosition(anchoredPosition);
}

}  // namespace

void MobileControl1::Awake() {
    GetTime().targetFrameRate = kTargetFrameRate;

    SceneObject& self = Object();
    analogLeft = self.Find("AnalogLeft");
    lookDirection = self.Find("LookDirection");
    SceneObject* body = player.Get();
    camLook = body ? body->Find("Camera") : nullptr;

    rectTransform = RectTransform::Of(self);
    imgAnalog = ImageOn(analogLeft.Get());
    imgLook = ImageOn(lookDirection.Get());
    joystickImgAnalog = KnobOf(analogLeft.Get());
    joystickImgLook = KnobOf(lookDirection.Get());
    charController = body ? body->GetComponent<CharacterController>() : nullptr;

    if (SceneObject* cam = camLook.Get()) xyBase.x = cam->LocalEulerAngles().x;
    if (body) xyBase.y = body->LocalEulerAngles().y;

    // The controls work with whatever is there; say once what is missing.
    const std::string& name = self.Name();
    if (!rectTransform) Log::Errorf("MobileControl1 '{}': the touch area has no RectTransform", name);
    if (!analogLeft) Log::Errorf("MobileControl1 '{}': there is no child \"AnalogLeft\"", name);
    if (!lookDirection) Log::Errorf("MobileControl1 '{}': there is no child \"LookDirection\"", name);
    if (analogLeft && (!imgAnalog || !joystickImgAnalog))
        Log::Errorf("MobileControl1 '{}': \"AnalogLeft\" needs an image and a knob image on its first child",
                    name);
    if (lookDirection && (!imgLook || !joystickImgLook))
        Log::Errorf(
            "MobileControl1 '{}': \"LookDirection\" needs an image and a knob image on its first child",
            name);
    if (!body) {
        Log::Errorf("MobileControl1 '{}': no player is set", name);
        return;
    }
    if (!camLook)
        Log::Errorf("MobileControl1 '{}': the player '{}' has no child \"Camera\"", name, body->Name());
    if (!charController)
        Log::Errorf("MobileControl1 '{}': the player '{}' has no CharacterController", name, body->Name());
}

int MobileControl1::HalfScreenWidth() const {
    return GetEngine().GetSystem<InputSystem>().ScreenWidth() / 2;
}

bool MobileControl1::HeldByOther(Pad pad, int pointerId) const {
    const std::optional<int>& holder = pad == Pad::Look ? lookFinger_ : joystickFinger_;
    return holder && *holder != pointerId;
}

void MobileControl1::OnPointerDown(const PointerEventData& event) {
    if (OnRightHalf(event.position.x) ? toqueLook : toqueAnalogic) return;  // that pad is taken

    RectTransform* area = rectTransform.Get();
    Vec2 local;
    if (!area || !area->ScreenPointToLocalPoint(event.position, local)) return;
    // The touch point from the area's lower-left corner, in screen pixels: the
    // pivot's offset within the rectangle, then the scale down to the screen
    // (the canvas's scale included), so that a stretched area on a scaled
    // canvas, as on any phone screen, gives the point the finger is on.
    const Vec2 size = area->Size();
    const Vec2 pivot = area->Pivot();
    const Vec3 scale = area->Object().LossyScale();
    const Vec2 p{(local.x + pivot.x * size.x) * scale.x, (local.y + pivot.y * size.y) * scale.y};

    Image* padImage = nullptr;
    if (p.x > static_cast<float>(HalfScreenWidth())) {
        if (toqueLook) return;
        toqueLook = true;
        lookFinger_ = event.pointerId;
        // Re-base the look on the view as it stands, so that it does not jump.
        if (SceneObject* cam = camLook.Get()) xyBase.x = cam->LocalEulerAngles().x;
        if (SceneObject* body = player.Get()) xyBase.y = body->LocalEulerAngles().y;
        padImage = imgLook.Get();
    } else {
        if (toqueAnalogic) return;
        toqueAnalogic = true;
        joystickFinger_ = event.pointerId;
        padImage = imgAnalog.Get();
    }
    if (padImage) padImage->Object().SetPosition({p.x, p.y, 0.0f});  // the pad centres under the finger
    OnDrag(event);
}

void MobileControl1::OnDrag(const PointerEventData& event) {
    const Pad pad = PadAt(OnRightHalf(event.position.x));
    if (HeldByOther(pad, event.pointerId)) return;
    Steer(pad, event.position);
}

void MobileControl1::Steer(Pad pad, Vec2 screenPoint) {
    const bool look = pad == Pad::Look;
    Image* padImage = look ? imgLook.Get() : imgAnalog.Get();
    RectTransform* rect = padImage ? padImage->GetRectTransform() : nullptr;
    Vec2 local;
    if (!rect || !rect->ScreenPointToLocalPoint(screenPoint, local)) return;

    const Vec2 size = rect->Size();
    const Vec2 sizeDelta = rect->SizeDelta();
    Vec3 input{0, 0, 0};
    bool usable = sizeDelta.x != 0.0f && sizeDelta.y != 0.0f;
    if (usable) {
        const float a = (local.x - 0.5f * size.x) / sizeDelta.x;
        const float b = (local.y + 0.5f * size.y) / sizeDelta.y;
        input = {2.0f * a + 1.0f, 0.0f, 2.0f * b - 1.0f};
        usable = std::isfinite(input.x) && std::isfinite(input.z);
    }
    if (!usable) {
        if (!warnedFlatPad_)
            Log::Errorf(
                "MobileControl1 '{}': the pad '{}' has no size of its own (sizeDelta {} x {}); its input "
                "is left as it was",
                Object().Name(), padImage->Object().Name(), sizeDelta.x, sizeDelta.y);
        warnedFlatPad_ = true;
        return;
    }
    const float length = Math::Length(input);
    if (length > 1.0f) input /= length;

    (look ? inputVectorLook : inputVectorAnalogic) = input;
    // At full deflection the knob stands a third of the pad's size from the centre.
    PlaceKnob(look ? joystickImgLook.Get() : joystickImgAnalog.Get(),
              {input.x * sizeDelta.x / 3.0f, input.z * sizeDelta.y / 3.0f});
}

void MobileControl1::OnPointerUp(const PointerEventData& event) {
    const bool right = OnRightHalf(event.position.x);
    if (!HeldByOther(PadAt(right), event.pointerId)) {
        if (right) {
            // The look input and its knob stay, so the view stays turned.
            toqueLook = false;
            lookFinger_.reset();
        } else {
            toqueAnalogic = false;
            joystickFinger_.reset();
            FreeJoystick();
        }
    }
    // This finger is up: whatever it held answers to any finger from now on.
    if (joystickFinger_ == event.pointerId) joystickFinger_.reset();
    if (lookFinger_ == event.pointerId) lookFinger_.reset();
}

void MobileControl1::FreeJoystick() {
    inputVectorAnalogic = {0, 0, 0};
    PlaceKnob(joystickImgAnalog.Get(), {0, 0});
}

void MobileControl1::OnEnable() {
    if (SceneObject* cam = camLook.Get()) xyBase.x = cam->LocalEulerAngles().x;
    if (SceneObject* body = player.Get()) xyBase.y = body->LocalEulerAngles().y;
    inputVectorLook = {0, 0, 0};
    if (!Object().IsDestroying()) PlaceKnob(joystickImgLook.Get(), {0, 0});
}

void MobileControl1::OnDisable() {
    // Hidden controls get no releases: let go of both pads so that nothing
    // walks on its own or stays held when they come back.
    toqueLook = false;
    lookFinger_.reset();
    toqueAnalogic = false;
    joystickFinger_.reset();
    inputVectorAnalogic = {0, 0, 0};
    if (!Object().IsDestroying()) FreeJoystick();
}

void MobileControl1::Update() {
    if (SceneObject* cam = camLook.Get())
        cam->SetLocalRotation(Math::Euler(xyBase.x - kMaxTilt * inputVectorLook.z, 0.0f, 0.0f));
    SceneObject* body = player.Get();
    if (!body) return;
    body->SetRotation(Math::Euler(0.0f, kMaxTurn * inputVectorLook.x + xyBase.y, 0.0f));

    Vec3 direction = body->Forward() * inputVectorAnalogic.z + body->Right() * inputVectorAnalogic.x;
    if (glm::dot(direction, direction) > 1.0f) direction /= Math::Length(direction);
    float walkSpeed = speed;
    if (GetEngine().GetSystem<InputSystem>().GetKey(Key::LeftShift)) walkSpeed *= 2.0f;
    if (CharacterController* mover = charController.Get()) mover->SimpleMove(direction * walkSpeed);
}
