// PhysicsSlots: the world's records of the bodies and colliders that joined
// it. Engine-internal: only the physics sources include this header.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ShapeOverlap.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cstdint>
#include <memory>
#include <vector>

class Rigidbody;
class SceneObject;

namespace physics_detail {

// What a Bullet object's user index says its user pointer is.
enum SlotKind : int { kBodySlot = 1, kColliderSlot = 2 };

struct BodySlot;

struct ColliderSlot {
    Collider* collider = nullptr;  // null once retired
    uint64_t id = 0;               // the collider's own number, kept across joins (order of first joining)
    uint64_t generation = 0;       // new on every join
    BodySlot* owner = nullptr;     // the body it moves with, or null (static or mover)
    bool trigger = false;
    bool mover = false;
    bool dirty = true;  // ownership or geometry to (re)build
    bool built = false;
    Collider::Shape::Kind kind = Collider::Shape::Kind::Box;
    // Scaled geometry: box half extents, or capsule radius and half segment length.
    Vec3 half{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
    float halfSegment = 0.5f;
    // Pose relative to the owner's object frame (owned), or the world pose (otherwise).
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    uint64_t signature = 0;  // placement of the object chain when last seen
    int childIndex = -1;     // index in the owner's compound (solid colliders)
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own Bullet object: static solid, trigger or mover
    bool inWorld = false;
    bool boundsStale = false;  // a carried trigger moved since its broadphase box was set
    bool unlisted = false;     // in the broadphase only (not in Bullet's list of objects)
    int index = -1;            // place in the world's list of colliders
    int watchIndex = -1;       // place in the world's watch list (mobile colliders), or -1
    bool listedDirty = false;  // in the world's list of things to build
    bool queued = false;       // in this step's list of static colliders to re-check
    // World-space shape after the last step (for trigger tests and bounds).
    ShapeOverlap::Box box;
    ShapeOverlap::Capsule capsule;
    ShapeOverlap::Aabb aabb;
    // A moving trigger's static solid neighbours: those the broadphase holds
    // within `aroundBox` (its bounds grown by a margin), found when the world's
    // static solids were at `aroundVersion`. Asked again once the trigger's
    // bounds leave the box or a static solid changes.
    ShapeOverlap::Aabb aroundBox;
    uint64_t aroundVersion = ~uint64_t{0};
    std::vector<ColliderSlot*> around;
    bool Mobile() const { return owner != nullptr || mover; }
    bool StaticSolid() const { return !Mobile() && !trigger; }
};

struct BodySlot {
    Rigidbody* rigidbody = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderSlot*> solids;    // in child order
    std::vector<ColliderSlot*> triggers;  // triggers moving with the body
    bool dirty = true;
    bool inWorld = false;
    int index = -1;            // place in the world's list of bodies
    bool listedDirty = false;  // in the world's list of things to build
    bool kinematic = false;    // the mode the Bullet body is in now
    int depth = 0;             // of its object in the hierarchy (parents write back first)
    Vec3 com{0, 0, 0};         // centre of mass, object frame (world units)
    Vec3 scale{1, 1, 1};
    Vec3 inertia{1, 1, 1};
    uint64_t signature = 0;
    Vec3 writtenPosition{0, 0, 0};
    Quat writtenRotation{1, 0, 0, 0};
    bool wasActive = true;  // awake after the previous step (its last move is still written back)
    bool hasMovePosition = false, hasMoveRotation = false, writeBackOnce = false;
    bool stopKinematic = false;  // velocity set to zero: the next placement is a jump, not a motion
    Vec3 movePosition{0, 0, 0};
    Vec3 preLinear{0, 0, 0}, preAngular{0, 0, 0};  // before the last step
    Quat moveRotation{1, 0, 0, 0};
};

}  // namespace physics_detail
