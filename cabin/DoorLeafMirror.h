// DoorLeafMirror: a door leaf of the cab that moves as the bus's own door leaf
// (`source`) moves. On start both stand closed; after that, every frame, the
// leaf takes the source's offset from its closed place and its turn from its
// closed rotation, so it opens, closes, swings or slides with the door
// control and the stop cut scenes that work the source.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

class DoorLeafMirror : public Component {
  public:
    Ref<SceneObject> source;

    void Start() override;
    void LateUpdate() override;

  private:
    Vec3 restPosition_{0, 0, 0}, sourceRestPosition_{0, 0, 0};
    Quat restRotation_{1, 0, 0, 0}, sourceRestRotation_{1, 0, 0, 0};
};
