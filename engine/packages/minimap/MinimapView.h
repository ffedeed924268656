// MinimapView: the platform's minimap. It follows one target object and maps
// the world around it onto a square on the screen; the front end draws the
// map there (headless, nothing is drawn, but the mapping can be asked).
//
// There is one process-wide target slot: SetGlobalTarget hands the map an
// object (the game gives it the selected bus when a level scene starts), and
// every minimap copies the slot into its own `target` on every frame. An empty
// slot leaves a minimap with the target its scene gave it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class SceneObject;

class MinimapView : public Component {
  public:
    // The object the map is centred on.
    Ref<SceneObject> target;
    // World units (metres) across the map.
    float viewSize = 150.0f;
    // The map turns with the target, so that its heading points up.
    bool rotateWithTarget = true;
    // Where the map sits on the screen: x, y, width, height as fractions of
    // the screen, from the bottom-left corner.
    Vec4 screenRect{0.76f, 0.04f, 0.22f, 0.22f * 16.0f / 9.0f};

    static void SetGlobalTarget(SceneObject* object);
    static SceneObject* GlobalTarget();

    void LateUpdate() override;

    void SetTarget(SceneObject* object) { target = object; }
    // The heading the map is turned by, in degrees (0 when it does not turn).
    float MapRotation() const;
    // Where a world point lies on the map: (0, 0) bottom-left, (1, 1) top-right,
    // (0.5, 0.5) the target; outside 0..1 for points off the map. Without a
    // target, the map is centred on the world origin.
    Vec2 WorldToMap(const Vec3& world) const;
    // True when the point lies on the map.
    bool OnMap(const Vec3& world) const;
};
