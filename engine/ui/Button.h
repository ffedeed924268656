// Button: runs its scene-configured `onClick` event when a pointer that went
// down on it comes up over it again, while the button is interactable.
#pragma once

#include "engine/core/SceneEvent.h"
#include "engine/ui/Selectable.h"

class Button : public Selectable {
  public:
    SceneEvent onClick;

    void OnPointerClick(const PointerEventData& event) override;
};
