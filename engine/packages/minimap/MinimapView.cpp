/*
 * Keeps a minimap centred on its target and converts world points into fractions of the map. The
 * process-wide slot feeds target in LateUpdate; WorldToMap reads target and the angle from
 * MapRotation, and OnMap tests the result.
 */
#include "engine/packages/minimap/MinimapView.h"

#include "engine/core/SceneObject.h"

#include <cmath>

namespace {
Ref<SceneObject>& Slot() {
    static Ref<SceneObject> slot;
    return slot;
}
}  // namespace

void MinimapView::SetGlobalTarget(SceneObject* object) {
    Slot() = object;
}
SceneObject* MinimapView::GlobalTarget() {
    return Slot().Get();
}

void MinimapView::LateUpdate() {
    // A filled slot overwrites a target given through SetTarget on the next pass.
    if (SceneObject* global = Slot().Get()) target = global;
}

float MinimapView::MapRotation() const {
    const SceneObject* t = target.Get();
    if (!t || !rotateWithTarget) return 0.0f;
    // The heading about the vertical axis, from the target's forward direction.
    const Vec3 f = t->Forward();
    // A target facing straight up or down has no horizontal heading.
    if (std::fabs(f.x) < 1e-6f && std::fabs(f.z) < 1e-6f) return 0.0f;
    return std::atan2(f.x, f.z) * Math::Rad2Deg;
}

Vec2 MinimapView::WorldToMap(const Vec3& world) const {
    const SceneObject* t = target.Get();
    const Vec3 centre = t ? t->Position() : Vec3{0, 0, 0};
    const float dx = world.x - centre.x;
    const float dz = world.z - centre.z;
    // Turn the offset by minus the heading, so that the target's forward is up (+y).
    const float yaw = MapRotation() * Math::Deg2Rad;
    const float c = std::cos(yaw), s = std::sin(yaw);
    // Heading 90, offset 75 in x and 0 in z, viewSize 150: right is 0 and ahead 75, giving (0.5,
    // 1), the top edge.
    const float right = dx * c - dz * s;
    const float ahead = dx * s + dz * c;
    const float size = viewSize > 1e-3f ? viewSize : 1e-3f;
    return {0.5f + right / size, 0.5f + ahead / size};
}

bool MinimapView::OnMap(const Vec3& world) const {
    const Vec2 p = WorldToMap(world);
    return p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f;
}
