// WheelRaycaster: the ray a wheel casts down to find the road.
//
// The physics world's general ray test goes through Bullet's convex ray cast,
// which on large boxes (a road or a square of a few hundred metres) misses or
// misplaces the surface by up to decimetres; a wheel would feel that as bumps
// and drops. This caster asks Bullet's broadphase which solid objects the ray
// crosses and meets their boxes exactly (slab test in the box's own frame).
// Triggers, character movers, bodies without solid colliders and the
// vehicle's own body are skipped.
#pragma once

#include "engine/core/Math.h"

#include <span>

class PhysicsWorld;
class Rigidbody;

struct WheelHit {
    float distance = 0.0f;  // along the ray from its origin
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
};

// One wheel's ray for WheelRaycaster::CastAll: where it starts and how far
// it reaches (in), and what it met (out).
struct WheelRay {
    Vec3 origin{0, 0, 0};
    float maxDistance = 0.0f;
    bool touching = false;
    WheelHit hit;
};

class WheelRaycaster {
  public:
    // The nearest solid surface along `direction` (any length) within
    // `maxDistance` of `origin`, skipping every collider of `ignore`.
    static bool Cast(PhysicsWorld& world, const Rigidbody* ignore, const Vec3& origin, const Vec3& direction,
                     float maxDistance, WheelHit& hit);
    // Every wheel of a vehicle at once, all along one direction: the
    // broadphase is asked once for the box round all the rays, and each ray
    // meets the solid boxes found there (the same hits as one Cast each).
    static void CastAll(PhysicsWorld& world, const Rigidbody* ignore, const Vec3& direction,
                        std::span<WheelRay> rays);
};
