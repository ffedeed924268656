// Slider: a value between a minimum and a maximum, shown as a fill and a
// handle and set by pressing or dragging along the slider.
//
// The value is always kept within the bounds (the smaller of minValue and
// maxValue to the larger) and, with wholeNumbers, rounded to a whole number
// (halves to even) that stays within them. Setting the value, or changing a
// bound so that the value moves, runs `onValueChanged` when the value really
// changes; listeners read the new value from the slider. While a scene is
// being built the fields are taken as given and only settle once it is built,
// so a scene file may list the value before the bounds.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/FillDirection.h"
#include "engine/ui/Selectable.h"

class RectTransform;

class Slider : public Selectable {
  public:
    FillDirection direction = FillDirection::LeftToRight;
    Ref<RectTransform> fillRect;    // stretched from the start to the value
    Ref<RectTransform> handleRect;  // placed at the value
    SceneEvent onValueChanged;

    float Value() const { return Clamp(value_); }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float MinValue() const { return minValue_; }
    void SetMinValue(float value);
    float MaxValue() const { return maxValue_; }
    void SetMaxValue(float value);
    bool WholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool whole);
    // 0 at minValue, 1 at maxValue (0 when the bounds are equal).
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void Awake() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;

  private:
    float Clamp(float v) const;
    void Set(float value, bool notify);
    template <class F>
    void ChangeBounds(F&& change);
    bool Building() const;
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& event);

    float value_ = 0.0f;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
};
