/*
 * Tracks whether a driving button is held, by touch or by code, and lists the buttons that are
 * awake. Awake and OnDestroy add and remove the raw pointer, with registered_ guarding against a
 * double entry.
 */
#include "engine/packages/vehicle/VehicleInputButton.h"

#include <algorithm>
#include <cmath>

namespace {
std::vector<VehicleInputButton*>& Registry() {
    static std::vector<VehicleInputButton*> buttons;
    return buttons;
}
}  // namespace

const std::vector<VehicleInputButton*>& VehicleInputButton::All() {
    return Registry();
}

void VehicleInputButton::SetHeld(bool held) {
    held_ = held;
    heldByPointer_ = false;
    fingers_ = 0;
}

void VehicleInputButton::SetAmount(float amount) {
    // A Steer button keeps its sign, so -0.5 stays -0.5; for the other inputs it becomes 0.
    const float low = input == VehicleButtonInput::Steer ? -1.0f : 0.0f;
    amount_ = std::isfinite(amount) ? std::clamp(amount, low, 1.0f) : 0.0f;
}

void VehicleInputButton::Awake() {
    if (registered_) return;
    Registry().push_back(this);
    registered_ = true;
}

void VehicleInputButton::OnPointerDown(const PointerEventData&) {
    held_ = true;
    heldByPointer_ = true;
    ++fingers_;
}

void VehicleInputButton::OnPointerUp(const PointerEventData&) {
    // Held while any finger that pressed it is still down.
    if (fingers_ > 0) --fingers_;
    if (fingers_ > 0) return;
    held_ = false;
    heldByPointer_ = false;
}

void VehicleInputButton::OnDisable() {
    fingers_ = 0;
    // A hold set through SetHeld has this flag cleared and therefore survives being disabled.
    if (heldByPointer_) {
        held_ = false;
        heldByPointer_ = false;
    }
}

void VehicleInputButton::OnDestroy() {
    if (!registered_) return;
    std::erase(Registry(), this);
    registered_ = false;
}
