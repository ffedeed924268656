// RaycastHit: the nearest collider a ray (or a swept capsule) meets.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class Collider;
class Rigidbody;

struct RaycastHit {
    Vec3 point{0, 0, 0};    // where the ray meets the surface (world)
    Vec3 normal{0, 1, 0};   // surface normal there, of unit length
    float distance = 0.0f;  // from the ray's origin along its direction
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // the body the collider belongs to, or null for a static collider
};
