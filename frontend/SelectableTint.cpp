/*
 * Works out a control's tint in steps: ControlOf finds the control a graphic belongs to, VisualOf
 * reads its state, and TintFor turns that state into a colour. Nothing is stored between calls.
 */
#include "frontend/SelectableTint.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

Color SelectableTint::TintFor(SelectableVisual visual) {
    switch (visual) {
        case SelectableVisual::Normal:
            return {1, 1, 1, 1};
        case SelectableVisual::Highlighted:
            return {0.96f, 0.96f, 0.96f, 1};
        case SelectableVisual::Pressed:
            return {0.78f, 0.78f, 0.78f, 1};
        case SelectableVisual::Disabled:
            // The same grey as Pressed; only the halved alpha sets it apart.
            return {0.78f, 0.78f, 0.78f, 0.5f};
    }
    return {1, 1, 1, 1};
}

SelectableVisual SelectableTint::VisualOf(const Selectable& control, bool hovered) {
    if (!control.IsInteractable()) return SelectableVisual::Disabled;
    if (control.IsPressed()) return SelectableVisual::Pressed;
    return hovered ? SelectableVisual::Highlighted : SelectableVisual::Normal;
}

const Selectable* SelectableTint::ControlOf(const Graphic& graphic) {
    const SceneObject* object = &graphic.Object();
    // Looks at the graphic's own object, then its parent, no higher. A label there gets null,
    // because the control's image must be this very graphic.
    for (int up = 0; up < 2 && object; ++up, object = object->Parent()) {
        for (const auto& c : object->Components()) {
            const auto* control = dynamic_cast<const Selectable*>(c.get());
            if (control && static_cast<const Graphic*>(control->GetImage()) == &graphic) return control;
        }
    }
    return nullptr;
}
