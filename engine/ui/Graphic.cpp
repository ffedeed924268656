/*
 * Ties a graphic to the rectangle on its own object and to the canvas above it, and tests pointer
 * hits against that rectangle.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

RectTransform* Graphic::GetRectTransform() const {
    return RectTransform::Of(Object());
}

const Canvas* Graphic::GetCanvas() const {
    // The search starts at the graphic's own object; the nearest canvas then climbs to its root.
    for (const SceneObject* o = &Object(); o; o = o->Parent())
        if (const Canvas* c = o->GetComponent<Canvas>()) return c->RootCanvas();
    return nullptr;
}

bool Graphic::HitsScreenPoint(Vec2 screenPoint) const {
    if (!raycastTarget || !IsActiveAndEnabled()) return false;
    const RectTransform* rt = GetRectTransform();
    return rt && rt->ContainsScreenPoint(screenPoint);
}

void Graphic::Awake() {
    if (!RectTransform::Of(Object())) Object().AddComponent<RectTransform>();
}
