// Collision: what a component learns when one of its solid colliders first
// touches another solid collider (OnCollisionEnter).
//
// The pointers name the other side and stay valid for the call; keep a
// Ref<T> if you need them later.
#pragma once

#include "engine/core/Math.h"

class Collider;
class Rigidbody;
class SceneObject;

struct Collision {
    // The other side's collider, its object and the rigid body it belongs to
    // (nullptr for a static collider).
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    Rigidbody* rigidbody = nullptr;
    // This side's own collider.
    Collider* thisCollider = nullptr;
    // Velocity of this side relative to the other at the contact point (world units per second).
    Vec3 relativeVelocity{0, 0, 0};
    // The deepest contact point (world) and the contact normal, pointing from the other side to this one.
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
};
