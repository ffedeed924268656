// Selectable: the base of the controls (button, slider, scrollbar, input
// field). A control takes pointer events only while it is interactable,
// enabled and on an active object; its `image` is the graphic it is seen
// and hit through (when the scene leaves it empty, the Image on the same
// object).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Image;

class Selectable : public Component {
  public:
    bool interactable = true;
    Ref<Image> image;

    // `image`, or the Image on the control's own object.
    Image* GetImage() const;
    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    // A pointer went down on the control and has not come up yet.
    bool IsPressed() const { return pressed_; }

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnDisable() override;

  protected:
    Selectable() = default;
    Selectable(const Selectable& other)
        : Component(other), interactable(other.interactable), image(other.image) {}

  private:
    bool pressed_ = false;
};
