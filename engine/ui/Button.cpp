/*
 * Invokes the click event, provided the button is interactable when the click arrives.
 */
#include "engine/ui/Button.h"

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}
