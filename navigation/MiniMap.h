// MiniMap: on the small minimap's camera. After every frame's updates it
// keeps the camera above the player's bus (the object tagged "Player") at its
// own height, looking straight down and turned with the bus's heading, so the
// bus always points up on the map.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

class MiniMap : public Component {
  public:
    Ref<SceneObject> player;  // found by the tag "Player" on start

    void Start() override;
    void LateUpdate() override;
};
