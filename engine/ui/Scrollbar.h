// Scrollbar: a position from 0 to 1 (`value`) and the visible part of the
// content (`size`, also 0 to 1), shown as a handle that covers `size` of the
// track and is set by pressing or dragging along it. With numberOfSteps > 1
// the value snaps to that many evenly spaced positions. Setting the value
// runs `onValueChanged` when it really changes.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/FillDirection.h"
#include "engine/ui/Selectable.h"

class RectTransform;

class Scrollbar : public Selectable {
  public:
    FillDirection direction = FillDirection::LeftToRight;
    Ref<RectTransform> handleRect;
    SceneEvent onValueChanged;

    float Value() const { return Snap(value_); }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float Size() const { return Math::Clamp01(size_); }
    void SetSize(float size);
    int NumberOfSteps() const { return numberOfSteps_; }
    void SetNumberOfSteps(int steps);

    void Awake() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;

  private:
    float Snap(float v) const;
    void Set(float value, bool notify);
    bool Building() const;
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& event);

    float value_ = 0.0f;
    float size_ = 0.2f;
    int numberOfSteps_ = 0;
};
