/*
 * Turns presses, drags and direct calls into a snapped position from 0 to 1 and mirrors it in the
 * handle's anchors. Pointer input runs through SetFromPointer into Set, which stores, redraws and
 * then notifies. While the scene is building the setters keep the numbers as given; Awake settles
 * them, and the getters clamp on every read until then.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/core/Log.h"
#include "engine/core/PointerEvent.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

bool Scrollbar::Building() const {
    return Object().GetScene().Building();
}

float Scrollbar::Snap(float v) const {
    float c = Math::Clamp01(v);
    if (numberOfSteps_ > 1) {
        // Five steps give a divisor of 4, so 0.3 becomes nearbyint(1.2) / 4 = 0.25. One step or
        // none leaves the value continuous, which also keeps the divisor above zero.
        const float steps = static_cast<float>(numberOfSteps_ - 1);
        c = std::nearbyint(c * steps) / steps;
    }
    return c;
}

void Scrollbar::Set(float value, bool notify) {
    if (!std::isfinite(value)) {
        Log::Errorf("Scrollbar '{}': {} is not a value; it stays {}", Object().Name(), value, Value());
        return;
    }
    if (Building()) {
        value_ = value;
        return;
    }
    // Value() is already snapped, so a small drag that lands on the same step raises no event.
    const float before = Value();
    value_ = Snap(value);
    UpdateVisuals();
    if (notify && value_ != before) onValueChanged.Invoke();
}

void Scrollbar::SetSize(float size) {
    if (!std::isfinite(size)) {
        Log::Errorf("Scrollbar '{}': {} is not a size", Object().Name(), size);
        return;
    }
    size_ = Building() ? size : Math::Clamp01(size);
    if (!Building()) UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
    numberOfSteps_ = steps < 0 ? 0 : steps;
    if (!Building()) Set(value_, true);
}

void Scrollbar::Awake() {
    value_ = Snap(value_);
    size_ = Math::Clamp01(size_);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect.Get();
    if (!handle) return;
    const int axis = IsVertical(direction) ? 1 : 0;
    const float size = Size();
    const float v = IsReversed(direction) ? 1.0f - Value() : Value();
    Vec2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
    // The handle travels over what it does not cover: size 0.2 at value 0.5 spans 0.4 to 0.6, and
    // value 1 ends exactly at 1.
    lo[axis] = v * (1.0f - size);
    hi[axis] = lo[axis] + size;
    handle->SetAnchors(lo, hi);
}

void Scrollbar::SetFromPointer(const PointerEventData& event) {
    if (!IsInteractable()) return;
    const RectTransform* track = nullptr;
    if (const RectTransform* handle = handleRect.Get())
        if (const SceneObject* parent = handle->Object().Parent()) track = RectTransform::Of(*parent);
    if (!track) track = RectTransform::Of(Object());
    if (!track) return;
    Vec2 local;
    if (!track->ScreenPointToLocalPoint(event.position, local)) return;
    const Rect r = track->LocalRect();
    const int axis = IsVertical(direction) ? 1 : 0;
    const float length = r.Size()[axis];
    const float size = Size();
    // Both the length and 1 - size are divisors below; a handle that fills the track has nowhere
    // to go.
    if (!(std::fabs(length) > 0.0f) || size >= 1.0f) return;
    // The handle's centre follows the pointer.
    float t = ((local[axis] - r.Min()[axis]) / length - size * 0.5f) / (1.0f - size);
    if (IsReversed(direction)) t = 1.0f - t;
    SetValue(Math::Clamp01(t));
}

void Scrollbar::OnPointerDown(const PointerEventData& event) {
    Selectable::OnPointerDown(event);
    SetFromPointer(event);
}

void Scrollbar::OnDrag(const PointerEventData& event) {
    SetFromPointer(event);
}
