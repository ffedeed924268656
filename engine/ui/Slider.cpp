/*
 * Keeps a number within two bounds and mirrors it in the anchors of a fill and a handle. Pointer
 * input becomes a fraction of the track, then a value, and ends in Set, as direct calls do.
 * Changes to the bounds or to rounding share ChangeBounds, which settles the value again. During
 * building both paths only store, and Awake does the settling.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Log.h"
#include "engine/core/PointerEvent.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

bool Slider::Building() const {
    return Object().GetScene().Building();
}

float Slider::Clamp(float v) const {
    // The bounds may come in either order, so they are sorted before clamping.
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    float c = Math::Clamp(v, lo, hi);
    if (wholeNumbers_) c = Math::Clamp(std::nearbyint(c), lo, hi);
    return c;
}

void Slider::Set(float value, bool notify) {
    if (!std::isfinite(value)) {
        Log::Errorf("Slider '{}': {} is not a value; it stays {}", Object().Name(), value, Value());
        return;
    }
    if (Building()) {
        value_ = value;
        return;
    }
    const float before = Value();
    value_ = Clamp(value);
    // Compared after clamping: with a maximum of 10 and a value of 10, setting 15 redraws nothing
    // and runs no event.
    if (value_ == before) return;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke();
}

template <class F>
void Slider::ChangeBounds(F&& change) {
    // This must be read before the change, since Value() clamps with the current bounds. With
    // value 8 in 0 to 10, lowering the maximum to 5 gives before = 8 and value_ = 5, so listeners
    // run.
    const float before = Value();
    change();
    if (Building()) return;
    value_ = Clamp(value_);
    UpdateVisuals();
    if (value_ != before) onValueChanged.Invoke();
}

void Slider::SetMinValue(float value) {
    if (!std::isfinite(value)) {
        Log::Errorf("Slider '{}': {} is not a minimum value", Object().Name(), value);
        return;
    }
    ChangeBounds([&] { minValue_ = value; });
}

void Slider::SetMaxValue(float value) {
    if (!std::isfinite(value)) {
        Log::Errorf("Slider '{}': {} is not a maximum value", Object().Name(), value);
        return;
    }
    ChangeBounds([&] { maxValue_ = value; });
}

void Slider::SetWholeNumbers(bool whole) {
    ChangeBounds([&] { wholeNumbers_ = whole; });
}

float Slider::NormalizedValue() const {
    if (maxValue_ == minValue_) return 0.0f;
    // This also holds for swapped bounds: minimum 10, maximum 0 and value 8 give -2 / -10 = 0.2.
    return Math::Clamp01((Value() - minValue_) / (maxValue_ - minValue_));
}

void Slider::SetNormalizedValue(float t) {
    if (!std::isfinite(t)) return;
    SetValue(Math::LerpUnclamped(minValue_, maxValue_, Math::Clamp01(t)));
}

void Slider::Awake() {
    Selectable::Awake();
    value_ = Clamp(value_);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const bool vertical = IsVertical(direction);
    const bool reversed = IsReversed(direction);
    const int axis = vertical ? 1 : 0;
    if (RectTransform* fill = fillRect.Get()) {
        Vec2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
        // A reversed fill grows from the far end: t = 0.3 covers 0.7 to 1.
        if (reversed)
            lo[axis] = 1.0f - t;
        else
            hi[axis] = t;
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vec2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
        // Both anchors meet at one point along the axis and stay stretched across it.
        lo[axis] = hi[axis] = reversed ? 1.0f - t : t;
        handle->SetAnchors(lo, hi);
    }
}

void Slider::SetFromPointer(const PointerEventData& event) {
    if (!IsInteractable()) return;
    // The area the handle or the fill moves in; the slider's own rectangle otherwise.
    const RectTransform* area = nullptr;
    // The handle is listed first, so its parent wins over the fill's; a part without a parent is
    // passed over.
    for (const RectTransform* part : {handleRect.Get(), fillRect.Get()})
        if (!area && part && part->Object().Parent()) area = RectTransform::Of(*part->Object().Parent());
    if (!area) area = RectTransform::Of(Object());
    if (!area) return;
    Vec2 local;
    if (!area->ScreenPointToLocalPoint(event.position, local)) return;
    const Rect r = area->LocalRect();
    const int axis = IsVertical(direction) ? 1 : 0;
    const float length = r.Size()[axis];
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(std::fabs(length) > 0.0f)) return;
    float t = (local[axis] - r.Min()[axis]) / length;
    if (IsReversed(direction)) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& event) {
    Selectable::OnPointerDown(event);
    SetFromPointer(event);
}

void Slider::OnDrag(const PointerEventData& event) {
    SetFromPointer(event);
}
