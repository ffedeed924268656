// Graphic: the base of everything a canvas draws (images and text labels).
//
// A graphic has a colour (with alpha) and a raycast-target switch: a shown
// graphic that is a raycast target takes the pointer over its rectangle, so
// pointer events go to it (or, when its object carries only display
// components, to the nearest object above it that handles them) and nothing
// beneath it gets them. A graphic makes sure its object has a RectTransform.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class RectTransform;
class Canvas;

class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* GetRectTransform() const;
    // The root canvas the graphic is drawn on (nullptr when it is on none).
    const Canvas* GetCanvas() const;
    // Takes the pointer at this screen point: shown, a raycast target and
    // the point inside its rectangle.
    bool HitsScreenPoint(Vec2 screenPoint) const;

    void Awake() override;

  protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};
