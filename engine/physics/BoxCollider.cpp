/*
 * Holds the centre and size of a box collider and describes them as a Shape on request. The
 * setters refuse values that are not finite and call ShapeChanged after storing a real change.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"

void BoxCollider::SetCenter(Vec3 center) {
    if (!BulletMath::Finite(center)) {
        Log::Errorf("BoxCollider on '{}': the center must be a finite vector", Object().Name());
        return;
    }
    if (center == center_) return;
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(Vec3 size) {
    if (!BulletMath::Finite(size)) {
        Log::Errorf("BoxCollider on '{}': the size must be a finite vector", Object().Name());
        return;
    }
    if (size.x < 0 || size.y < 0 || size.z < 0) {
        Log::Warningf("BoxCollider on '{}': a negative size ({}, {}, {}) is taken by its magnitude",
                      Object().Name(), size.x, size.y, size.z);
        size = glm::abs(size);
    }
    // Compared after the sign is dropped: setting (-1, 2, 3) on a box of (1, 2, 3) warns but
    // changes nothing.
    if (size == size_) return;
    size_ = size;
    ShapeChanged();
}

Collider::Shape BoxCollider::GetShape() const {
    Shape s;
    s.kind = Shape::Kind::Box;
    s.center = center_;
    s.size = size_;
    return s;
}
