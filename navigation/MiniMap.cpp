/*
 * Looks the target up once, on start, and copies its position and heading in each LateUpdate;
 * while there is no target, the camera stays where it is.
 */
#include "navigation/MiniMap.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

void MiniMap::Start() {
    player = GetScene().FindWithTag("Player");
    if (!player) Log::Error("MiniMap: there is no object tagged \"Player\" to follow");
}

void MiniMap::LateUpdate() {
    SceneObject* target = player.Get();
    if (!target) return;
    const Vec3 at = target->Position();
    SceneObject& self = Object();
    self.SetPosition({at.x, self.Position().y, at.z});
    self.SetRotation(Math::Euler(90.0f, target->EulerAngles().y, 0.0f));
}
