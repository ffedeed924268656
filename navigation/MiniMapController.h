// MiniMapController: on the small minimap's panel (a UI rectangle). Twice a
// second of game time it places the icon of every registered marker where
// the map camera sees the marked object, kept at least 10 units inside the
// panel's edges, so that an object off the view sits on the edge in its
// direction. Between redraws the icons stand still. An icon is shown while
// its object is shown and hidden while it is hidden, whether or not its
// template is.
//
// The markers live in one list for the whole run of the game, across scene
// loads; they leave it only through RemoveMapObject.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "navigation/MapObject.h"

#include <vector>

class SceneObject;

class MiniMapController : public Component {
  public:
    Ref<Camera> mapCamera;     // renders the map view
    float updateDelay = 0.5f;  // seconds until the next redraw

    // Every registered marker of the running game, in order of registration.
    inline static std::vector<MapObject> mapObjects;

    static constexpr float kRedrawInterval = 0.5f;
    static constexpr float kEdgeInset = 10.0f;

    // Adds a marker for `obj` with a new copy of the icon template `img`.
    static void RegisterMapObject(SceneObject* obj, Image* img);
    // Removes every marker of `obj` and destroys their icons; the others keep their order.
    static void RemoveMapObject(SceneObject* obj);

    // The marker list as the automation protocol reads it.
    std::vector<MapObject> MapObjects() const { return mapObjects; }

    void Update() override;

    // Places every icon now.
    void DrawIcons();
};
