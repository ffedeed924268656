/*
 * Finds where wheel rays first meet solid boxes, using Bullet's broadphase to gather objects and
 * an exact box test to place the hit. Cast tests objects as the broadphase reports them along one
 * ray; CastAll collects the objects around a whole set of rays once, then tests each ray against
 * that list. Both share Candidates::Solid for filtering, Candidates::Test for the nearest face and
 * Finish for the result, so a change there affects both. Boxes count alone or nested in compounds;
 * other shapes give no hit.
 */
#include "engine/packages/vehicle/WheelRaycaster.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

btVector3 Bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Where a ray first enters a box of half extents `half` placed at `pose`:
// the fraction along from..to, and the face normal (world). False when it
// misses, or starts inside the box.
bool RayBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal) {
    const btTransform inv = pose.inverse();
    const btVector3 o = inv(from);
    // A direction takes the rotation without the translation. It is not normalised, so the values
    // of t below are fractions of from..to.
    const btVector3 d = inv.getBasis() * (to - from);
    btScalar enter = -std::numeric_limits<btScalar>::max();
    btScalar exit = std::numeric_limits<btScalar>::max();
    int axis = -1;
    btScalar side = 0;
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to this pair of faces would divide by almost zero. It either runs outside
        // them and misses, or this axis sets no limit.
        if (std::fabs(d[a]) < btScalar(1e-12)) {
            if (o[a] < -half[a] || o[a] > half[a]) return false;
            continue;
        }
        btScalar t1 = (-half[a] - o[a]) / d[a];
        btScalar t2 = (half[a] - o[a]) / d[a];
        // The low face is entered first when the ray runs up the axis, and its outward normal is
        // -1. A ray running down the axis swaps the two and enters by the high face, +1.
        btScalar s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        // The ray is inside the box once it has entered on all three axes, so the latest entry
        // decides the face, and the earliest exit ends the overlap.
        if (t1 > enter) {
            enter = t1;
            axis = a;
            side = s;
        }
        if (t2 < exit) exit = t2;
    }
    // Take a ray from 2 down to -2 over a box of half height 0.5: it enters at 0.375 and leaves at
    // 0.625, a hit with the normal up. A negative entry means the box is behind or round the
    // start; above 1 it lies beyond the end.
    if (axis < 0 || enter > exit || enter < 0 || enter > 1) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    normal = pose.getBasis() * n;
    fraction = enter;
    return true;
}

// The solid objects a vehicle's wheels may meet: those whose broadphase box
// touches the box round all its wheel rays.
struct Around : btBroadphaseAabbCallback {
    const btCollisionObject* ignore = nullptr;
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override;
};

// Holds one ray and its nearest hit so far. Cast hands it to the broadphase as a callback; CastAll
// calls Test directly and does not need the callback fields.
struct Candidates : btBroadphaseRayCallback {
    const btCollisionObject* ignore = nullptr;
    btVector3 from, to;
    // Starts at the end of the ray. As Test asks for a strictly smaller fraction, a face exactly
    // at the end is no hit, and of two equal hits the first stays.
    btScalar best = 1;
    btVector3 normal{0, 1, 0};
    bool found = false;

    static constexpr int kSkipGroups =
        PhysicsWorld::kGroupTrigger | PhysicsWorld::kGroupMover | PhysicsWorld::kGroupEmpty;

    void Test(const btTransform& pose, const btCollisionShape* shape) {
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const auto* box = static_cast<const btBoxShape*>(shape);
            btScalar f = 0;
            btVector3 n;
            // The extents include Bullet's collision margin, which it keeps apart from the inner
            // box; without it the surface would lie too deep by that margin.
            if (RayBox(pose, box->getHalfExtentsWithMargin(), from, to, f, n) && f < best) {
                best = f;
                normal = n;
                found = true;
            }
        } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            // Child transforms are relative to the compound, so the poses are multiplied on the
            // way down, and nested compounds work by recursion.
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                Test(pose * compound->getChildTransform(i), compound->getChildShape(i));
        }
    }

    // A solid object a wheel can stand on (not a trigger, a mover, an empty
    // body or the vehicle itself), or nullptr.
    static const btCollisionObject* Solid(const btBroadphaseProxy* proxy, const btCollisionObject* ignore) {
        if (proxy->m_collisionFilterGroup & kSkipGroups) return nullptr;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!object || object == ignore || !object->getCollisionShape()) return nullptr;
        // Objects flagged this way push nothing back, so a wheel passes through them.
        if (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return nullptr;
        return object;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (const btCollisionObject* object = Solid(proxy, ignore))
            Test(object->getWorldTransform(), object->getCollisionShape());
        return true;
    }
};

bool Around::process(const btBroadphaseProxy* proxy) {
    if (const btCollisionObject* object = Candidates::Solid(proxy, ignore)) out->push_back(object);
    return true;
}

bool Finish(const Candidates& c, const Vec3& origin, const Vec3& dir, float maxDistance, WheelHit& hit) {
    if (!c.found) return false;
    // A fraction of 0.375 on a ray of 4 m becomes 1.5 m. Without a hit the caller's `hit` stays as
    // it was.
    hit.distance = static_cast<float>(c.best) * maxDistance;
    hit.point = origin + dir * hit.distance;
    hit.normal = Math::Normalize(FromBt(c.normal));
    return true;
}

}  // namespace

bool WheelRaycaster::Cast(PhysicsWorld& world, const Rigidbody* ignore, const Vec3& origin,
                          const Vec3& direction, float maxDistance, WheelHit& hit) {
    const float length = glm::length(direction);
    // The negated comparisons also turn away NaN, and a zero direction is stopped before the
    // division below.
    if (!(length > 1e-9f) || !(maxDistance > 0.0f) || !std::isfinite(length) || !std::isfinite(maxDistance))
        return false;
    btDiscreteDynamicsWorld* bullet = world.BulletWorld();
    if (!bullet || !bullet->getBroadphase()) return false;
    const Vec3 dir = direction / length;

    Candidates c;
    c.ignore = ignore ? ignore->BulletBody() : nullptr;
    c.from = Bt(origin);
    c.to = Bt(origin + dir * maxDistance);
    const btVector3 ray = c.to - c.from;
    // Bullet's ray walk reads the inverse direction, the signs and the length limit from the
    // callback, so they must be filled in before rayTest. A zero component gets a huge inverse in
    // place of a division by zero.
    for (int a = 0; a < 3; ++a)
        c.m_rayDirectionInverse[a] = ray[a] == btScalar(0) ? btScalar(1e30) : 1 / ray[a];
    c.m_signs[0] = c.m_rayDirectionInverse[0] < 0;
    c.m_signs[1] = c.m_rayDirectionInverse[1] < 0;
    c.m_signs[2] = c.m_rayDirectionInverse[2] < 0;
    // The inverse is of the full, unnormalised ray, so its whole length is 1 in these units.
    c.m_lambda_max = 1;
    bullet->getBroadphase()->rayTest(c.from, c.to, c);
    return Finish(c, origin, dir, maxDistance, hit);
}

void WheelRaycaster::CastAll(PhysicsWorld& world, const Rigidbody* ignore, const Vec3& direction,
                             std::span<WheelRay> rays) {
    // Done before the early returns, so no ray keeps a touch from an earlier call. `hit` is not
    // cleared and means something only while `touching` is set.
    for (WheelRay& r : rays) r.touching = false;
    const float length = glm::length(direction);
    if (rays.empty() || !(length > 1e-9f) || !std::isfinite(length)) return;
    btDiscreteDynamicsWorld* bullet = world.BulletWorld();
    if (!bullet || !bullet->getBroadphase()) return;
    const Vec3 dir = direction / length;
    const auto reaches = [](const WheelRay& r) {
        return r.maxDistance > 0.0f && std::isfinite(r.maxDistance);
    };
    // Starts inside out, so the first end point sets both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    bool any = false;
    for (const WheelRay& r : rays) {
        // A ray without a usable length is left out here, as an infinite or NaN end would spoil
        // the box for the others.
        if (!reaches(r)) continue;
        for (const Vec3& end : {r.origin, r.origin + dir * r.maxDistance}) {
            lo.setMin(Bt(end));
            hi.setMax(Bt(end));
        }
        any = true;
    }
    if (!any) return;
    // Kept from call to call (the vehicle's step allocates nothing once warm).
    thread_local std::vector<const btCollisionObject*> solids;
    // Clearing keeps the capacity but drops the old pointers, whose objects may no longer exist.
    solids.clear();
    Around around;
    around.ignore = ignore ? ignore->BulletBody() : nullptr;
    around.out = &solids;
    bullet->getBroadphase()->aabbTest(lo, hi, around);
    for (WheelRay& r : rays) {
        if (!reaches(r)) continue;
        Candidates c;
        c.from = Bt(r.origin);
        c.to = Bt(r.origin + dir * r.maxDistance);
        // The list covers the box round the rays together, so an object in it may well be missed
        // by this ray. The vehicle's own body was already left out by Around.
        for (const btCollisionObject* object : solids)
            c.Test(object->getWorldTransform(), object->getCollisionShape());
        r.touching = Finish(c, r.origin, dir, r.maxDistance, r.hit);
    }
}
