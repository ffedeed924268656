/*
 * Finds the graphic a control is seen through and tracks its pressed flag, which disabling clears
 * because the release may not arrive.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

Image* Selectable::GetImage() const {
    if (Image* i = image.Get()) return i;
    return Object().GetComponent<Image>();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
}

void Selectable::OnDisable() {
    pressed_ = false;
}
