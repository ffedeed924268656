// What a pointer handler learns about one pointer event.
#pragma once

#include "engine/core/Math.h"

class SceneObject;

struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0, 0};                   // screen pixels, origin bottom-left
    Vec2 delta{0, 0};                      // movement since the last event of this pointer
    Vec2 pressPosition{0, 0};              // where the pointer went down
    SceneObject* pressTarget = nullptr;    // the element that took the press
    SceneObject* currentTarget = nullptr;  // the element under the pointer now
};
