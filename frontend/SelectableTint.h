// SelectableTint: how a control looks in each of its states - the tint its
// graphic is drawn with (normal, under the mouse, pressed, switched off).
#pragma once

#include "engine/core/Math.h"

class Selectable;
class Graphic;

enum class SelectableVisual { Normal, Highlighted, Pressed, Disabled };

class SelectableTint {
  public:
    static Color TintFor(SelectableVisual visual);
    // Pressed wins over the mouse; a control that is not interactable looks switched off.
    static SelectableVisual VisualOf(const Selectable& control, bool hovered);
    // The control (on the graphic's object or its parent) whose graphic this is, or null.
    static const Selectable* ControlOf(const Graphic& graphic);
    static Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
};
