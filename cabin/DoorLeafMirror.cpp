/*
 * Records both leaves' local poses on start and rebuilds this leaf's pose from them each frame, so
 * no error builds up.
 */
#include "cabin/DoorLeafMirror.h"

void DoorLeafMirror::Start() {
    SceneObject& self = Object();
    restPosition_ = self.LocalPosition();
    restRotation_ = self.LocalRotation();
    if (const SceneObject* leaf = source.Get()) {
        sourceRestPosition_ = leaf->LocalPosition();
        sourceRestRotation_ = leaf->LocalRotation();
    }
}

void DoorLeafMirror::LateUpdate() {
    const SceneObject* leaf = source.Get();
    if (!leaf) return;
    SceneObject& self = Object();
    self.SetLocalPosition(restPosition_ + (leaf->LocalPosition() - sourceRestPosition_));
    // With the source at rest at 90 degrees and now at 120 about the same axis, this leaf turns 30
    // from its own rest.
    self.SetLocalRotation((leaf->LocalRotation() * glm::inverse(sourceRestRotation_)) * restRotation_);
}
