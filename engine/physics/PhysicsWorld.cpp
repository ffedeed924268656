/*
 * Keeps a Bullet world in step with the scene's objects and reports triggers and contacts back to
 * components. Joining, leaving and changing mostly just mark records dirty; EnsureBuilt later
 * rebuilds colliders first and bodies second. A fixed step reads the objects' placements, builds,
 * applies placements and requested moves, steps Bullet, writes poses back, then compares overlaps
 * and contacts with those of the previous step to make events. The events are delivered last,
 * because callbacks may change the world. Queries use the same Bullet world and build pending
 * changes first, except the mover's, which count on Move having done so.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSlots.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

using namespace physics_detail;
using BulletMath::Finite;
using BulletMath::FromBt;
using BulletMath::ToBt;

namespace {

struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
};

// The world placement of an object, in one pass over its ancestors (the same
// composition the transform uses).
Pose WorldPoseOf(const SceneObject& o) {
    const Pose local{o.LocalPosition(), o.LocalRotation(), o.LocalScale()};
    if (!o.Parent()) return local;
    const Pose p = WorldPoseOf(*o.Parent());
    // Scale is applied before rotation and combined per component, so no shear arises. A parent at
    // (10,0,0) with scale 2 and no rotation puts a child with local position (1,0,0) at (12,0,0).
    return {p.position + p.rotation * (p.scale * local.position), p.rotation * local.rotation,
            p.scale * local.scale};
}

// The result depends on the order in which values are mixed, so the same objects chained
// differently give a different fingerprint.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// A fingerprint of the placement of `o` and its ancestors below `stop`: it
// changes whenever one of them is placed, scaled or re-parented (each of those
// counts in the object's pose version). `reachedStop` tells whether `stop` is
// an ancestor at all.
uint64_t ChainSignature(const SceneObject* o, const SceneObject* stop, bool* reachedStop = nullptr) {
    uint64_t h = 0x51ed270b27f6a4c3ull;
    for (; o && o != stop; o = o->Parent()) {
        // The address goes in beside the version, so that a different object with an equal version
        // still changes the result.
        h = Mix(h, reinterpret_cast<uintptr_t>(o));
        h = Mix(h, o->PoseVersion());
    }
    // If `stop` is not above the object the walk ends at null and this is false. With a null
    // `stop` the whole chain up to the root is covered and this is true.
    if (reachedStop) *reachedStop = o == stop;
    return h;
}

int Depth(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) ++d;
    return d;
}

// True when the object or one of its ancestors is on its way out.
bool Leaving(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (p->IsDestroying()) return true;
    return false;
}

bool Leaving(const ColliderSlot& s) {
    return !s.collider || s.collider->IsDestroying() || Leaving(s.collider->Object());
}

// Bullet scales velocity by (1 - damping) to the power of the step time, so this form makes a body
// slow down by exp(-drag * time). A drag of 1 gives a damping of 0.632; the cap of 0.999 takes
// over from a drag of about 6.9.
float DragToDamping(float drag) {
    return drag <= 0.0f ? 0.0f : std::min(1.0f - std::exp(-drag), 0.999f);
}

// With `eps` at 0 the components must be exactly equal, which ApplyPlacements relies on to notice
// the smallest move.
bool NearlySame(const Vec3& a, const Vec3& b, float eps = 1e-6f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

bool NearlySame(const Quat& a, const Quat& b) {
    // A quaternion and its negation are the same rotation, hence the absolute value. Both inputs
    // must be of unit length for the dot product to measure the angle.
    return std::fabs(glm::dot(a, b)) >= 1.0f - 1e-7f;
}

// World scale is a product over the ancestors and picks up rounding, so the tolerance grows with
// the size: 0.000001 for scales up to 1, 0.0001 for a scale of 100.
bool ScaleChanged(const Vec3& a, const Vec3& b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6f * std::max(1.0f, std::fabs(b[i]))) return true;
    return false;
}

// The world shape of a collider from its object's placement.
struct WorldGeometry {
    Vec3 center{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 half{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
    float halfSegment = 0.5f;
};

// Bakes the object's scale into the sizes, since the Bullet shapes made from them are not scaled
// again. A box of size (2,2,2) under scale (1,-3,1) gets half extents (1,3,1): mirroring does not
// matter, and the minimum extent keeps a flat box from having no thickness.
WorldGeometry GeometryOf(const Collider::Shape& shape, const Pose& w) {
    constexpr float kMinExtent = 1e-4f;
    WorldGeometry g;
    g.center = w.position + w.rotation * (w.scale * shape.center);
    if (shape.kind == Collider::Shape::Kind::Box) {
        g.rotation = w.rotation;
        g.half = glm::max(glm::abs(w.scale * shape.size) * 0.5f, Vec3(kMinExtent));
    } else {
        // The capsule stays upright whatever the object's rotation.
        const float sideScale = std::max(std::fabs(w.scale.x), std::fabs(w.scale.z));
        // A radius of 0.5 and a height of 2 under scale (2,1,1) give a radius of 1 and a height of
        // 2, hence a half segment of 0: the capsule has become a sphere.
        g.radius = std::max(shape.radius * sideScale, kMinExtent);
        const float height = std::max(shape.height * std::fabs(w.scale.y), 2.0f * g.radius);
        g.halfSegment = std::max(0.0f, height * 0.5f - g.radius);
        // The box around the capsule. It also serves as the measure for volume, mass shares and
        // the check whether the size changed.
        g.half = Vec3(g.radius, g.halfSegment + g.radius, g.radius);
    }
    return g;
}

// Bullet's capsule wants the distance between the cap centres, not the full height, hence twice
// the half segment.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderSlot& s) {
    if (s.kind == Collider::Shape::Kind::Capsule)
        return std::make_unique<btCapsuleShape>(s.radius, 2.0f * s.halfSegment);
    auto box = std::make_unique<btBoxShape>(ToBt(s.half));
    // Bullet keeps a box's collision margin inside its half extents, so the margin must stay below
    // the smallest of them. A half extent of 0.01 gets a margin of 0.005 instead of 0.04.
    const float smallest = std::min({s.half.x, s.half.y, s.half.z});
    box->setMargin(std::min(0.04f, 0.5f * smallest));
    return box;
}

// Uses the sizes already stored in the slot, so BuildCollider fills those before calling this. The
// rotation has no effect on a capsule, which lies along world Y.
void PlaceWorldShape(ColliderSlot& s, const Vec3& center, const Quat& rotation) {
    if (s.kind == Collider::Shape::Kind::Box) {
        s.box = ShapeOverlap::MakeBox(center, rotation, s.half);
        s.aabb = ShapeOverlap::BoundsOf(s.box);
    } else {
        const Vec3 up{0, s.halfSegment, 0};
        s.capsule = {center - up, center + up, s.radius};
        s.aabb = ShapeOverlap::BoundsOf(s.capsule);
    }
}

bool ShapesOverlap(const ColliderSlot& a, const ColliderSlot& b) {
    using Kind = Collider::Shape::Kind;
    // The mixed test takes the box first, so the arguments are swapped when the box is the second
    // collider.
    if (a.kind == Kind::Box && b.kind == Kind::Box) return ShapeOverlap::Overlap(a.box, b.box);
    if (a.kind == Kind::Box) return ShapeOverlap::Overlap(a.box, b.capsule);
    if (b.kind == Kind::Box) return ShapeOverlap::Overlap(b.box, a.capsule);
    return ShapeOverlap::Overlap(a.capsule, b.capsule);
}

// The collider a Bullet object (and a compound child index) stands for.
ColliderSlot* SlotOf(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    if (object->getUserIndex() == kColliderSlot) {
        auto* s = static_cast<ColliderSlot*>(object->getUserPointer());
        return s && s->collider ? s : nullptr;
    }
    if (object->getUserIndex() == kBodySlot) {
        auto* b = static_cast<BodySlot*>(object->getUserPointer());
        if (!b || b->solids.empty()) return nullptr;
        // Without a compound the body uses its single collider's shape directly, so the child
        // index says nothing and is ignored. With a compound, an index outside the list, such as
        // the -1 for no child, gives null.
        if (!b->compound) return b->solids[0];
        if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size()))
            return b->solids[static_cast<size_t>(childIndex)];
        return nullptr;
    }
    return nullptr;
}

// Which Bullet objects a query may hit: solid colliders (and triggers when
// asked), not those of one body or one collider left out.
struct QueryFilter {
    bool ignoreTriggers = true;
    const BodySlot* ignoreBody = nullptr;
    const ColliderSlot* ignoreCollider = nullptr;

    bool Accepts(const btCollisionObject* object) const {
        if (object->getUserIndex() == kBodySlot) {
            auto* b = static_cast<const BodySlot*>(object->getUserPointer());
            // A body with no solid colliders still carries a small placeholder shape in Bullet;
            // queries must not hit that.
            return b && b != ignoreBody && !b->solids.empty();
        }
        if (object->getUserIndex() == kColliderSlot) {
            auto* s = static_cast<const ColliderSlot*>(object->getUserPointer());
            if (!s || !s->collider || s == ignoreCollider) return false;
            if (s->trigger && ignoreTriggers) return false;
            // A trigger carried by a body has a Bullet object of its own, so leaving out a body
            // also means leaving out objects whose slot it owns.
            return !(ignoreBody && s->owner == ignoreBody);
        }
        return false;  // objects of other packages are not colliders
    }
};

// Whether a hit of `s` at `fraction` beats the best so far; equal distances go to the
// collider with the lower id, so queries answer the same whatever order the broadphase reports.
bool Nearer(const ColliderSlot* best, btScalar bestFraction, const ColliderSlot* s, btScalar fraction) {
    if (!best) return true;
    // Two colliders with ids 3 and 7, both hit at fraction 0.25, give 3 in either order of
    // arrival.
    return fraction < bestFraction || (fraction == bestFraction && s->id <= best->id);
}

// Keeps the nearest hit. The fraction each callback returns also becomes the limit for Bullet's
// further tests, so rejected hits hand back the old one unchanged.
struct NearestRay : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    ColliderSlot* best = nullptr;
    btVector3 normal{0, 1, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet puts the child index in the triangle field; a plain convex shape
        // has no local info, and -1 is passed on.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderSlot* s = SlotOf(r.m_collisionObject, child);
        if (!s) return m_closestHitFraction;
        if (!Nearer(best, m_closestHitFraction, s, r.m_hitFraction)) return m_closestHitFraction;
        best = s;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return m_closestHitFraction;
    }
};

struct NearestSweep : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    // Must be set to the unit direction of the sweep. The facing test below compares a dot product
    // with -0.0001, so if this stayed zero, all hits would be dropped. With a floor normal of
    // (0,1,0), a sweep along x gives 0 and passes over the floor, while one straight down gives -1
    // and stops.
    btVector3 direction{0, 0, 0};
    ColliderSlot* best = nullptr;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces the sweep moves away from or along do not stop it.
        if (n.dot(direction) > -1e-4f) return m_closestHitFraction;
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderSlot* s = SlotOf(r.m_hitCollisionObject, child);
        if (!s) return m_closestHitFraction;
        if (!Nearer(best, m_closestHitFraction, s, r.m_hitFraction)) return m_closestHitFraction;
        best = s;
        m_closestHitFraction = r.m_hitFraction;
        normal = n;
        // Despite the name of the field, Bullet reports this point in world space for convex
        // sweeps.
        point = r.m_hitPointLocal;
        return m_closestHitFraction;
    }
};

struct DeepestContact : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    // Starts at 0, so points that are merely close, with a positive distance, are not taken for
    // penetration.
    float depth = 0.0f;  // most negative distance seen
    btVector3 push{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float d = cp.getDistance();
        if (d < depth) {
            depth = d;
            // The normal points from the second object to the first.
            push = a->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }
};

// Everything the broadphase finds around a moving trigger.
struct StaticAround : btBroadphaseAabbCallback {
    std::vector<ColliderSlot*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() != kColliderSlot) return true;
        auto* s = static_cast<ColliderSlot*>(object->getUserPointer());
        // Solids that belong to a body have no Bullet object of their own and are skipped by the
        // index test above; this drops movers and triggers. Those are compared through the sorted
        // list instead, so taking them here would report a pair twice.
        if (s && s->collider && !s->Mobile() && !s->trigger) out->push_back(s);
        return true;
    }
};

}  // namespace

// ---- the world's state ----------------------------------------------------------

struct PhysicsWorld::Impl {
    enum class Kind { Enter, Stay, Exit, CollisionEnter };

    // One trigger overlap. Consider puts the lower id first, so a pair has the same key however it
    // was found, and the ordering lets BuildEvents compare two sorted lists in one pass.
    struct Pair {
        uint64_t idA, idB;
        ColliderSlot* a;
        ColliderSlot* b;
        bool operator<(const Pair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    };
    // One contact between two solid colliders, lower id first. The distance is negative when they
    // penetrate.
    struct Touch {
        uint64_t idA, idB;
        ColliderSlot* a;
        ColliderSlot* b;
        float distance;
        Vec3 point;
        Vec3 normal;  // from b towards a
    };
    // Holds references and generation numbers instead of slot pointers: a callback can remove a
    // collider, and a query made from a callback can run EnsureBuilt, which frees retired slots
    // while later events still wait.
    struct Event {
        Kind kind;
        Ref<Collider> a, b;
        Ref<SceneObject> bodyObjectA, bodyObjectB;
        uint64_t genA = 0, genB = 0;
        Vec3 point{0, 0, 0}, normal{0, 1, 0};
    };

    explicit Impl(PhysicsWorld& owner) : self_(owner) {
        world.setGravity(ToBt(owner.gravity_));
        // Only moving objects get their bounds refreshed by Bullet; the world
        // refreshes the others itself when they are placed.
        world.setForceUpdateAllAabbs(false);
        // A moving object's box in the broadphase reaches half its size ahead
        // along its motion, so that it is re-filed only every few steps
        // instead of on every step (a car moves 0.16 m a step; the default
        // margin is 0.05 m). Queries then meet a few more candidates, which
        // the exact tests sort out.
        broadphase.m_prediction = 1.0f;
    }
    // Bullet keeps raw pointers to the objects, and the lists declared after `world` are destroyed
    // before it. Everything therefore leaves the world here, while both sides still exist. Retired
    // slots are included for any that are still registered.
    ~Impl() {
        for (auto& b : bodies)
            if (b && b->inWorld) world.removeRigidBody(b->body.get());
        for (auto* list : {&colliders, &retired})
            for (auto& s : *list)
                if (s && s->inWorld) RemoveFromWorld(*s);
    }

    PhysicsWorld& self_;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Shared by the bodies that have no solid collider, because Bullet needs a shape for each
    // rigid body. It is declared before the body list and so outlives it.
    btSphereShape emptyShape{0.05f};

    // Numbers bodies and colliders from one sequence. It starts at 1 because a collider's id of 0
    // means that none was given yet.
    uint64_t nextId = 1;
    uint64_t nextGeneration = 1;
    std::vector<std::unique_ptr<BodySlot>> bodies;         // in joining order (holes until compacted)
    std::vector<std::unique_ptr<ColliderSlot>> colliders;  // in joining order (holes until compacted)
    std::vector<std::unique_ptr<ColliderSlot>> retired;    // left; shapes freed once bodies are rebuilt
    // Shapes replaced by a rebuild, kept until the bodies have been rebuilt as well.
    std::vector<std::unique_ptr<btCollisionShape>> oldShapes;
    std::vector<BodySlot*> bodyOrder;          // parents first, then joining order
    std::vector<ColliderSlot*> staleTriggers;  // carried triggers whose broadphase box lags
    std::vector<std::pair<BodySlot*, Pose>> placed;
    bool holes = false;
    // Lets EnsureBuilt return at once when nothing changed, which matters because queries call it
    // each time.
    bool structureDirty = false;
    bool orderDirty = false;
    bool sapDirty = true;

    std::vector<ColliderSlot*> sap;  // static triggers and all mobile colliders, by bounds
    // Counts changes of the static solid colliders (built, placed, removed):
    // a moving trigger's kept neighbours hold while it stands still.
    uint64_t staticVersion = 0;
    // The slots in `previous` must stay alive between steps. DropPairsOf takes a collider's pairs
    // out before its slot is retired.
    std::vector<Pair> previous, current;
    std::vector<Touch> touchingPrevious, touchingNow, contactPoints;
    std::vector<Event> pendingExits, events;

    // ---- membership ------------------------------------------------------------

    // What to (re)build at the next EnsureBuilt, so that a change costs the
    // things that changed, not every collider of the world.
    std::vector<ColliderSlot*> dirtyColliders;
    std::vector<BodySlot*> dirtyBodies;

    // `dirty` says that the slot needs building, `listedDirty` that it is already queued, so
    // repeated changes before a build cost one rebuild. A slot retired while queued stays in the
    // list, and EnsureBuilt passes over it.
    void MarkDirty(ColliderSlot& s) {
        s.dirty = true;
        structureDirty = true;
        if (!s.listedDirty) {
            s.listedDirty = true;
            dirtyColliders.push_back(&s);
        }
    }
    void MarkDirty(BodySlot& b) {
        b.dirty = true;
        structureDirty = true;
        if (!b.listedDirty) {
            b.listedDirty = true;
            dirtyBodies.push_back(&b);
        }
    }

    BodySlot* OwnerSlotOf(const Collider& c) {
        Rigidbody* rb = PhysicsWorld::OwnerOf(c);
        return rb ? rb->slot_ : nullptr;
    }

    // Takes the collider out of both lists, so it works whichever role the collider had. The body
    // is marked before the link is cut, because its shape, centre of mass and inertia may all
    // depend on the collider that left.
    void Detach(ColliderSlot& s) {
        if (!s.owner) return;
        std::erase(s.owner->solids, &s);
        std::erase(s.owner->triggers, &s);
        MarkDirty(*s.owner);
        s.owner = nullptr;
        s.childIndex = -1;
    }

    void RemoveOwnObject(ColliderSlot& s) {
        // Raises the count while the slot still has the role its object was built with. Moving
        // triggers then drop their kept neighbours before the next test; otherwise they would hold
        // a pointer to a slot that EnsureBuilt frees.
        if (s.inWorld && s.StaticSolid()) ++staticVersion;
        if (s.inWorld) RemoveFromWorld(s);
    }

    void Compact() {
        if (!holes) return;
        holes = false;
        std::erase_if(colliders, [](const std::unique_ptr<ColliderSlot>& s) { return !s; });
        std::erase_if(bodies, [](const std::unique_ptr<BodySlot>& b) { return !b; });
        // RemoveBody and RemoveCollider find their list entry through `index`, so it must match
        // the position again after the holes are closed.
        for (size_t i = 0; i < colliders.size(); ++i) colliders[i]->index = static_cast<int>(i);
        for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->index = static_cast<int>(i);
    }

    // ---- building ----------------------------------------------------------------

    void BuildCollider(ColliderSlot& s) {
        Collider& c = *s.collider;
        const Collider::Shape shape = c.GetShape();
        s.mover = c.IsCharacterMover();
        // A mover belongs to no body and is not a trigger, whatever its component is set to.
        BodySlot* owner = s.mover ? nullptr : OwnerSlotOf(c);
        const bool trigger = c.IsTrigger() && !s.mover;
        // Done before the new role is stored. If both owner and role are the same, the collider
        // keeps its place in the body's list and just its geometry is renewed.
        if (s.owner && (s.owner != owner || s.trigger != trigger)) Detach(s);
        RemoveOwnObject(s);
        s.trigger = trigger;
        s.kind = shape.kind;

        const Pose w = WorldPoseOf(c.Object());
        const WorldGeometry g = GeometryOf(shape, w);
        s.half = g.half;
        s.radius = g.radius;
        s.halfSegment = g.halfSegment;
        if (s.shape) oldShapes.push_back(std::move(s.shape));  // a compound may still point at it
        s.shape = MakeShape(s);

        if (owner) {
            if (s.owner != owner) {
                s.owner = owner;
                auto& list = s.trigger ? owner->triggers : owner->solids;
                list.push_back(&s);
                // Ordered by id and not by rebuild order, so a compound gets the same child order
                // however the colliders became dirty.
                std::sort(list.begin(), list.end(),
                          [](ColliderSlot* x, ColliderSlot* y) { return x->id < y->id; });
            }
            // Needed even when the owner stays the same, since the body still uses the old shape.
            // EnsureBuilt handles bodies after colliders, so the body is renewed in the same pass.
            MarkDirty(*owner);
            const SceneObject& bodyObject = owner->rigidbody->Object();
            const Pose bw = WorldPoseOf(bodyObject);
            const Quat inv = glm::inverse(bw.rotation);
            // The offset is in the body's turned frame but in world units. For a body at (10,0,0)
            // turned 90 degrees about Y, a collider centred at (10,0,-2) is stored at (2,0,0).
            s.position = inv * (g.center - bw.position);
            s.rotation = glm::normalize(inv * g.rotation);
            // Covers just the objects below the body, so moving the whole body does not look like
            // a change of the collider's place in it.
            s.signature = ChainSignature(&c.Object(), &bodyObject);
            if (s.trigger) {
                // The mask of 0 keeps Bullet from making pairs for the trigger, since overlaps are
                // found by FindOverlaps. Rays can still reach it, because the query callbacks
                // replace Bullet's group test with their own filter.
                MakeOwnObject(
                    s, btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE,
                    kGroupTrigger, 0, ISLAND_SLEEPING, g.center, g.rotation);
            } else {
                // A solid is part of its body's shape; an object left from a time as a static
                // collider or trigger is given up.
                s.object.reset();
            }
        } else {
            s.owner = nullptr;
            s.position = g.center;
            s.rotation = g.rotation;
            s.signature = ChainSignature(&c.Object(), nullptr);
            // Movers and static solids are paired with dynamic bodies only, and triggers with
            // nothing. The mover is kept from going to sleep, while the other two are marked
            // asleep because this world places them itself.
            if (s.mover)
                MakeOwnObject(s, btCollisionObject::CF_KINEMATIC_OBJECT, kGroupMover, kGroupDynamic,
                              DISABLE_DEACTIVATION, g.center, g.rotation);
            else if (s.trigger)
                MakeOwnObject(s,
                              btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE,
                              kGroupTrigger, 0, ISLAND_SLEEPING, g.center, g.rotation);
            else
                MakeOwnObject(s, btCollisionObject::CF_STATIC_OBJECT, kGroupStatic, kGroupDynamic,
                              ISLAND_SLEEPING, g.center, g.rotation);
        }
        PlaceWorldShape(s, g.center, g.rotation);
        s.dirty = false;
        s.built = true;
        sapDirty = true;
        // Counts the arrival as well as the removal above, so a moving trigger that stands still
        // asks the broadphase again and finds the new object.
        if (s.StaticSolid()) ++staticVersion;
        if (!s.Mobile()) NoteStaticChain(s);
    }

    void MakeOwnObject(ColliderSlot& s, int flags, int group, int mask, int activation, const Vec3& center,
                       const Quat& rotation) {
        // Reused across rebuilds of the same slot, with all settings written again because the
        // role may have changed.
        if (!s.object) s.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *s.object;
        o.setCollisionShape(s.shape.get());
        o.setCollisionFlags(flags);
        o.setWorldTransform(ToBt(center, rotation));
        o.setUserPointer(&s);
        o.setUserIndex(kColliderSlot);
        o.forceActivationState(activation);
        s.inWorld = true;
        s.unlisted = !s.mover;
        if (!s.unlisted) {
            world.addCollisionObject(&o, group, mask);
            return;
        }
        // Static colliders and triggers, which this world places itself, go
        // into the broadphase only: Bullet's per-step passes over its list of
        // objects (bounds, islands, kinematic state) would find nothing to do
        // for them, once per object and step.
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        o.setBroadphaseHandle(broadphase.createProxy(lo, hi, o.getCollisionShape()->getShapeType(), &o, group,
                                                     mask, &dispatcher));
    }

    void RemoveFromWorld(ColliderSlot& s) {
        btCollisionObject& o = *s.object;
        // A removed trigger must not stay listed, or RefreshTriggerBounds would later work on an
        // object that has no broadphase entry.
        if (s.boundsStale) {
            std::erase(staleTriggers, &s);
            s.boundsStale = false;
        }
        if (!s.unlisted) {
            world.removeCollisionObject(&o);
        } else if (btBroadphaseProxy* proxy = o.getBroadphaseHandle()) {
            // Objects this world filed itself must also be cleaned up here: the pairs go first,
            // since they refer to the entry that is destroyed next.
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
            broadphase.destroyProxy(proxy, &dispatcher);
            o.setBroadphaseHandle(nullptr);
        }
        s.inWorld = false;
    }

    // Weights each centre by the volume of the collider's half extents, which for a capsule is the
    // box around it. A volume of 8 at x = 0 and one of 24 at x = 4 give (0 + 96) / 32 = 3.
    static Vec3 AutoCenterOfMass(const BodySlot& b) {
        float total = 0.0f;
        Vec3 sum{0, 0, 0};
        for (const ColliderSlot* s : b.solids) {
            const float v = 8.0f * s->half.x * s->half.y * s->half.z;
            total += v;
            sum += s->position * v;
        }
        return total > 0.0f ? sum / total : Vec3{0, 0, 0};
    }

    // Adds up the inertia of each collider, treated as a solid box, about the body's centre of
    // mass. BuildBody must therefore have set `com` first. The mass is shared out by volume, or
    // evenly if the volumes come out as zero.
    static Vec3 InertiaOf(const BodySlot& b, float mass) {
        if (b.solids.empty()) return Vec3(0.1f * mass);
        float total = 0.0f;
        for (const ColliderSlot* s : b.solids) total += 8.0f * s->half.x * s->half.y * s->half.z;
        glm::mat3 sum(0.0f);
        for (const ColliderSlot* s : b.solids) {
            const float m = total > 0.0f ? mass * 8.0f * s->half.x * s->half.y * s->half.z / total
                                         : mass / static_cast<float>(b.solids.size());
            const Vec3 e = s->half * 2.0f;
            // The usual formula for a solid box: a mass of 12 in a unit cube gives 12 / 12 * (1 +
            // 1) = 2 about each axis.
            const glm::mat3 local(glm::vec3(m / 12.0f * (e.y * e.y + e.z * e.z), 0, 0),
                                  glm::vec3(0, m / 12.0f * (e.x * e.x + e.z * e.z), 0),
                                  glm::vec3(0, 0, m / 12.0f * (e.x * e.x + e.y * e.y)));
            const glm::mat3 r = glm::mat3_cast(s->rotation);
            sum += r * local * glm::transpose(r);
            const Vec3 d = s->position - b.com;
            // Parallel axis theorem: a mass of 12 lying 2 away along x adds 48 about y and z and
            // nothing about x.
            sum += m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
        }
        // Bullet takes the local inertia as three diagonal values. The lower limit keeps their
        // inverses finite for tiny or very light bodies.
        return glm::max(Vec3(sum[0][0], sum[1][1], sum[2][2]), Vec3(1e-6f));
    }

    void BuildBody(BodySlot& b) {
        Rigidbody& rb = *b.rigidbody;
        btRigidBody& body = *b.body;
        // Bullet files shape bounds, group and mask when a body is added, so the body is taken out
        // before those change and added again at the end.
        if (b.inWorld) world.removeRigidBody(&body);
        b.inWorld = false;
        SceneObject& o = rb.Object();
        const Pose w = WorldPoseOf(o);
        b.scale = w.scale;
        // The component gives its centre of mass in unscaled object space, while `com` is in world
        // units; the automatic one is already scaled because it comes from the slots.
        b.com = rb.hasCenterOfMass_ ? w.scale * rb.centerOfMass_ : AutoCenterOfMass(b);

        btCollisionShape* shape = &emptyShape;
        // A single collider centred on the centre of mass and not turned can serve as the body's
        // shape itself. That saves the compound and its extra level in each collision test.
        const bool direct = b.solids.size() == 1 && NearlySame(b.solids[0]->position, b.com) &&
                            NearlySame(b.solids[0]->rotation, Quat{1, 0, 0, 0});
        if (b.solids.empty()) {
            b.compound.reset();
        } else if (direct) {
            b.compound.reset();
            b.solids[0]->childIndex = 0;
            shape = b.solids[0]->shape.get();
        } else {
            auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
            for (size_t i = 0; i < b.solids.size(); ++i) {
                ColliderSlot* s = b.solids[i];
                // A Bullet body's origin is its centre of mass, so children are placed relative to
                // `com` and not to the object's origin.
                compound->addChildShape(ToBt(s->position - b.com, s->rotation), s->shape.get());
                // Must equal the collider's position in `solids`, because SlotOf turns Bullet's
                // child index back into a collider through that list.
                s->childIndex = static_cast<int>(i);
            }
            b.compound = std::move(compound);
            shape = b.compound.get();
        }
        body.setCollisionShape(shape);

        b.kinematic = rb.isKinematic_;
        b.inertia = InertiaOf(b, rb.mass_);
        if (b.kinematic) {
            // Bullet treats zero mass as immovable: contacts do not push the body, and its motion
            // comes from the placements alone.
            body.setMassProps(0.0f, btVector3(0, 0, 0));
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            body.setMassProps(rb.mass_, ToBt(b.inertia));
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        // Gravity is set per body, so that it can be turned off. Without this flag, adding the
        // body below or changing the world's gravity would overwrite that value.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        ApplySettings(b);

        const btTransform t = ToBt(w.position + w.rotation * b.com, w.rotation);
        body.setWorldTransform(t);
        // Bullet derives a kinematic body's velocity from the difference between this transform
        // and the current one. Setting both keeps a rebuild from looking like a motion.
        body.setInterpolationWorldTransform(t);
        body.updateInertiaTensor();

        int group = kGroupDynamic, mask = kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupMover;
        // A body without solids collides with nothing but stays in the world, so that it still
        // falls and keeps its velocity. A kinematic body meets dynamic ones only, since neither
        // static colliders nor other kinematic bodies can react to it.
        if (b.solids.empty()) {
            group = kGroupEmpty;
            mask = 0;
        } else if (b.kinematic) {
            group = kGroupKinematic;
            mask = kGroupDynamic;
        }
        world.addRigidBody(&body, group, mask);
        b.inWorld = true;
        // Comes after the add, because Bullet puts a body it counts as static to sleep when it is
        // added.
        SetActivation(b);

        // Records the placement just used, so the next CheckPlacements does not take it for a new
        // one.
        b.signature = ChainSignature(&o, nullptr);
        b.writtenPosition = w.position;
        b.writtenRotation = w.rotation;
        b.depth = Depth(o);
        b.dirty = false;
        // The body may be new or at another depth, and the write-back needs parents before
        // children.
        orderDirty = true;
        for (auto* list : {&b.solids, &b.triggers})
            for (ColliderSlot* s : *list) PlaceOwnedShape(b, *s);
    }

    // Gravity, damping and rotation freedom from the component's settings.
    void ApplySettings(BodySlot& b) {
        const Rigidbody& rb = *b.rigidbody;
        btRigidBody& body = *b.body;
        const bool falls = rb.useGravity_ && !b.kinematic;
        body.setGravity(falls ? ToBt(self_.gravity_) : btVector3(0, 0, 0));
        body.setDamping(DragToDamping(rb.drag_), DragToDamping(rb.angularDrag_));
        body.setAngularFactor(rb.freezeRotation_ ? 0.0f : 1.0f);
        // The zero factor stops new spin from torques and contacts but leaves existing spin, so
        // that is cleared here.
        if (rb.freezeRotation_) body.setAngularVelocity(btVector3(0, 0, 0));
        // A body that cannot turn has no gyroscopic effect to work out on every step.
        const int flags = body.getFlags();
        body.setFlags(rb.freezeRotation_ ? flags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                                         : flags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    }

    // Wakes a body that may sleep and restarts its rest timer, so that it reacts to whatever was
    // just changed. Other bodies are kept from sleeping at all.
    void SetActivation(BodySlot& b) {
        if (b.kinematic || !b.rigidbody->canSleep_) {
            b.body->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            b.body->forceActivationState(ACTIVE_TAG);
            b.body->setDeactivationTime(0);
        }
    }

    void PlaceOwnedShape(BodySlot& b, ColliderSlot& s) {
        const btTransform& t = b.body->getWorldTransform();
        const Quat q = FromBt(t.getRotation());
        // The Bullet origin is the centre of mass, hence the subtraction. With `com` (0,1,0), an
        // unturned body whose Bullet origin is at (0,11,0) has its object at (0,10,0), and a
        // collider stored at (0,3,0) lands at (0,13,0).
        const Vec3 center = FromBt(t.getOrigin()) + q * (s.position - b.com);
        const Quat rotation = q * s.rotation;
        PlaceWorldShape(s, center, rotation);
        // Solids move with the body's own Bullet object; a carried trigger has a separate one that
        // must follow by hand.
        if (s.trigger && s.inWorld) {
            // Its box in the broadphase matters only to a ray that may hit a
            // trigger (overlaps with triggers are found here, not by Bullet):
            // brought up to date when one is cast.
            s.object->setWorldTransform(ToBt(center, rotation));
            if (!s.boundsStale) {
                s.boundsStale = true;
                staleTriggers.push_back(&s);
            }
        }
    }

    void RefreshTriggerBounds() {
        for (ColliderSlot* s : staleTriggers) {
            s->boundsStale = false;
            world.updateSingleAabb(s->object.get());
        }
        staleTriggers.clear();
    }

    // Brings the Bullet world up to date with all marked changes. Colliders go first because
    // building one can move it to another body and marks that body dirty. Freeing what was
    // replaced comes last, when no body points at the old shapes any more.
    void EnsureBuilt() {
        if (!structureDirty) return;
        structureDirty = false;
        // In the order things joined the world, as a walk over all of them would.
        std::sort(dirtyColliders.begin(), dirtyColliders.end(),
                  [](const ColliderSlot* x, const ColliderSlot* y) { return x->index < y->index; });
        for (size_t i = 0; i < dirtyColliders.size(); ++i) {
            ColliderSlot& c = *dirtyColliders[i];
            c.listedDirty = false;
            // A collider removed after it was queued has no component left. Its slot still exists
            // at this point because `retired` is cleared further down.
            if (c.collider && c.dirty) {
                BuildCollider(c);
                Track(c);
            }
        }
        dirtyColliders.clear();
        std::sort(dirtyBodies.begin(), dirtyBodies.end(),
                  [](const BodySlot* x, const BodySlot* y) { return x->index < y->index; });
        for (size_t i = 0; i < dirtyBodies.size(); ++i) {
            BodySlot& b = *dirtyBodies[i];
            b.listedDirty = false;
            if (b.dirty) BuildBody(b);
        }
        dirtyBodies.clear();
        retired.clear();
        oldShapes.clear();
        Compact();
        if (orderDirty) {
            bodyOrder.clear();
            for (auto& b : bodies) bodyOrder.push_back(b.get());
            // The stable sort keeps joining order among bodies of equal depth, so results do not
            // vary from run to run.
            std::stable_sort(bodyOrder.begin(), bodyOrder.end(),
                             [](BodySlot* x, BodySlot* y) { return x->depth < y->depth; });
            orderDirty = false;
        }
    }

    // ---- placements made by code, animations and tweens -----------------------------

    // A collider moved inside its body: its place in the body changes.
    void MovedInsideBody(ColliderSlot& s) {
        BodySlot& b = *s.owner;
        const Pose w = WorldPoseOf(s.collider->Object());
        const WorldGeometry g = GeometryOf(s.collider->GetShape(), w);
        // The size is baked into the Bullet shape, so a scale change needs a rebuild and not just
        // a new position.
        if (!NearlySame(g.half, s.half, 1e-6f)) {
            MarkDirty(s);
            return;
        }
        const Pose bw = WorldPoseOf(b.rigidbody->Object());
        const Quat inv = glm::inverse(bw.rotation);
        s.position = inv * (g.center - bw.position);
        s.rotation = glm::normalize(inv * g.rotation);
        // A trigger has no part in the body's shape. UpdateMobileShapes moves it later in the same
        // update, using the new offset.
        if (s.trigger) return;
        if (b.compound && s.childIndex >= 0) {
            // Moves this one child and refits the compound's bounds; centre of mass and inertia
            // stay those of the last build. A sleeping body is woken, as what it rests on may have
            // changed.
            b.compound->updateChildTransform(s.childIndex, ToBt(s.position - b.com, s.rotation), true);
            b.body->activate(true);
        } else {
            // There is no compound with a child to move, so the body is built again and may now
            // need one.
            MarkDirty(b);
        }
    }

    // A static collider or a mover placed by code.
    void PlaceOwn(ColliderSlot& s) {
        const Pose w = WorldPoseOf(s.collider->Object());
        const WorldGeometry g = GeometryOf(s.collider->GetShape(), w);
        // A NaN in the broadphase would upset the tests of other objects too. The callers store
        // the new signature all the same, so one bad placement is reported once and not on each
        // step.
        if (!Finite(g.center) || !Finite(g.rotation)) {
            Log::Errorf(
                "Physics: '{}' is placed at a position that is not a number; its collider stays where it was",
                s.collider->Object().Name());
            return;
        }
        if (!NearlySame(g.half, s.half, 1e-6f)) {
            MarkDirty(s);
            return;
        }
        s.position = g.center;
        s.rotation = g.rotation;
        PlaceWorldShape(s, g.center, g.rotation);
        // Moving triggers kept their neighbours by the old position and must look again.
        if (s.StaticSolid()) ++staticVersion;
        if (!s.Mobile()) NoteStaticChain(s);
        if (s.inWorld) {
            s.object->setWorldTransform(ToBt(g.center, g.rotation));
            world.updateSingleAabb(s.object.get());
        }
    }

    // Colliders that move with a body or are character movers: one packed
    // entry each, checked every step. Static colliders are not watched; they
    // are looked at only when the scene reports that their object or one of
    // its ancestors moved, so a building that never moves costs nothing.
    struct Watch {
        ColliderSlot* slot;  // null: a hole, filled when the list is packed
        const SceneObject* object;
        const SceneObject* stop;  // the owner's object, or null
        uint64_t signature;
    };
    std::vector<Watch> watches;
    size_t watchHoles = 0;

    // Called after each build, since that can change the owner and with it the object at which the
    // watch stops. An existing entry is overwritten in place.
    void Track(ColliderSlot& s) {
        if (!s.Mobile()) {
            Untrack(s);
            return;
        }
        const Watch w{&s, &s.collider->Object(), s.owner ? &s.owner->rigidbody->Object() : nullptr,
                      s.signature};
        if (s.watchIndex < 0) {
            s.watchIndex = static_cast<int>(watches.size());
            watches.push_back(w);
        } else {
            watches[static_cast<size_t>(s.watchIndex)] = w;
        }
    }

    void Untrack(ColliderSlot& s) {
        if (s.watchIndex < 0) return;
        // Leaves a hole instead of erasing, so the positions stored in the other slots stay right,
        // also while CheckPlacements is walking the list.
        watches[static_cast<size_t>(s.watchIndex)].slot = nullptr;
        s.watchIndex = -1;
        ++watchHoles;
    }

    void PackWatches() {
        // Packs only when more than half the entries are holes: of 10 entries, 5 holes are left
        // alone and 6 are packed. The cost of renumbering is thus spread over many removals.
        if (watchHoles * 2 <= watches.size()) return;
        std::erase_if(watches, [](const Watch& w) { return w.slot == nullptr; });
        for (size_t i = 0; i < watches.size(); ++i) watches[i].slot->watchIndex = static_cast<int>(i);
        watchHoles = 0;
    }

    std::vector<SceneObject*> moved;
    std::vector<ColliderSlot*> staticChecks;
    // Every object that carries a static collider or stands above one (and
    // some that did once): a moved object not among them has no static
    // collider below it, so its subtree is not walked. Noted when a static
    // collider is built or placed; a reparented collider's object is always
    // among the moved, so its new ancestors are noted when it is placed
    // again.
    std::unordered_set<const SceneObject*> staticChains;
    // Size of the set after its last rebuild. From 1000 entries, the next rebuild comes once the
    // set has grown past 6096.
    size_t staticChainsRebuiltAt = 0;

    void NoteStaticChain(const ColliderSlot& s) {
        if (!s.collider) return;
        for (const SceneObject* o = &s.collider->Object(); o; o = o->Parent()) staticChains.insert(o);
    }

    void RebuildStaticChainsIfStale() {
        // Objects gone long ago would pile up: start again from the colliders now and then.
        if (staticChains.size() <= 2 * staticChainsRebuiltAt + 4096) return;
        staticChains.clear();
        for (const auto& slot : colliders)
            if (slot && slot->built && !slot->Mobile()) NoteStaticChain(*slot);
        staticChainsRebuiltAt = staticChains.size();
    }

    // The static colliders on `o` and below it (not below a body).
    void CollectStatics(SceneObject& o) {
        if (!staticChains.count(&o)) return;
        // One pass over the components: a body in the world on it means
        // nothing on it or below it is static.
        const size_t first = staticChecks.size();
        for (const auto& c : o.Components()) {
            if (c->HasKind(Component::kKindRigidbody)) {
                // A body that is not in the world owns nothing, so colliders on and below it can
                // still be static.
                if (!static_cast<const Rigidbody*>(c.get())->slot_) continue;
                // Components come in no fixed order, so colliders queued from this object before
                // its body was met are taken back. Clearing the mark lets them be queued again
                // later.
                for (size_t i = first; i < staticChecks.size(); ++i) staticChecks[i]->queued = false;
                staticChecks.resize(first);
                return;
            }
            if (!c->HasKind(Component::kKindCollider)) continue;
            // An object and its ancestor can both be among the moved; the mark keeps the collider
            // from being checked twice.
            if (ColliderSlot* s = static_cast<Collider*>(c.get())->slot_; s && !s->Mobile() && !s->queued) {
                s->queued = true;
                staticChecks.push_back(s);
            }
        }
        for (const auto& child : o.Children()) CollectStatics(*child);
    }

    void CheckStatics() {
        staticChecks.clear();
        if (Scene* scene = self_.GetEngine().ActiveScene()) scene->TakeMovedObjects(moved);
        RebuildStaticChainsIfStale();
        for (SceneObject* o : moved)
            if (o) CollectStatics(*o);
        moved.clear();
        for (ColliderSlot* s : staticChecks) {
            s->queued = false;
            // A dirty collider is skipped because EnsureBuilt will place it from its object
            // anyway.
            if (!s->collider || s->dirty || s->Mobile()) continue;
            const uint64_t sig = ChainSignature(&s->collider->Object(), nullptr);
            // Nothing to do when the collider was built or placed after the move was reported,
            // since that already stored this signature.
            if (sig == s->signature) continue;
            s->signature = sig;
            if (OwnerSlotOf(*s->collider)) {
                MarkDirty(*s);  // now under a body
                continue;
            }
            PlaceOwn(*s);
        }
        staticChecks.clear();
    }

    // Finds what was moved from outside since the last update. Colliders come first and are either
    // placed at once or marked for a rebuild; bodies are just gathered in `placed`, because
    // ApplyPlacements must run after EnsureBuilt.
    void CheckPlacements() {
        PackWatches();
        for (size_t i = 0; i < watches.size(); ++i) {
            Watch& w = watches[i];
            ColliderSlot* s = w.slot;
            if (!s) continue;
            bool reached = true;
            const uint64_t sig = ChainSignature(w.object, w.stop, &reached);
            // The watch holds its own copy of the signature, so the usual case of nothing moved is
            // settled without touching the slot.
            if (sig == w.signature && reached) continue;
            w.signature = sig;
            if (!s->collider || s->dirty) continue;
            if (s->owner) {
                // The body's object is no longer above the collider, so the offset stored for it
                // means nothing.
                if (!reached || w.stop != &s->owner->rigidbody->Object()) {
                    MarkDirty(*s);  // moved out from under its body
                    continue;
                }
                if (sig == s->signature) continue;
                s->signature = sig;
                MovedInsideBody(*s);
            } else {
                // MoverMoved updates the slot's signature but not the watch's copy. Equal values
                // here mean that the mover has already been placed by its own move.
                if (sig == s->signature) continue;
                s->signature = sig;
                if (!s->mover && OwnerSlotOf(*s->collider)) {
                    MarkDirty(*s);  // now under a body
                    continue;
                }
                PlaceOwn(*s);
            }
        }
        CheckStatics();
        placed.clear();
        for (size_t i = 0; i < bodies.size(); ++i) {
            BodySlot* b = bodies[i].get();
            if (!b || b->dirty) continue;
            const SceneObject& o = b->rigidbody->Object();
            const uint64_t sig = ChainSignature(&o, nullptr);
            // WriteBack stores the signature after its own changes, so a difference here comes
            // from elsewhere, such as code or a moved ancestor.
            if (sig == b->signature) continue;
            b->signature = sig;
            const Pose w = WorldPoseOf(o);
            if (!Finite(w.position) || !Finite(w.rotation)) {
                Log::Errorf(
                    "Physics: '{}' is placed at a position that is not a number; its body stays where it was",
                    o.Name());
                continue;
            }
            if (ScaleChanged(w.scale, b->scale)) {
                // Sizes, offsets and centre of mass all contain the scale, so the body is rebuilt
                // together with all its colliders.
                for (auto* list : {&b->solids, &b->triggers})
                    for (ColliderSlot* s : *list) MarkDirty(*s);
                MarkDirty(*b);
                continue;
            }
            placed.emplace_back(b, w);
        }
    }

    // Carries the gathered object placements into Bullet and, when `withMoves` is set, the moves
    // requested for this step. SyncTransforms passes false, so those moves are left waiting for
    // the real step.
    void ApplyPlacements(bool withMoves) {
        for (auto& [b, w] : placed) {
            if (b->dirty || !b->rigidbody) continue;  // rebuilt from its object anyway
            const btTransform t = ToBt(w.position + w.rotation * b->com, w.rotation);
            if (b->kinematic) {
                b->body->setWorldTransform(t);  // the step derives its velocity from the move
                // With both transforms equal, Bullet derives no velocity from this placement.
                if (b->stopKinematic) b->body->setInterpolationWorldTransform(t);
            } else if (!NearlySame(w.position, b->writtenPosition, 0.0f) ||
                       !NearlySame(w.rotation, b->writtenRotation)) {
                // Reached only if the pose really differs from the one last recorded. A signature
                // can change without that, for example when a value is set to what it was, and
                // waking the body for it would keep it from resting.
                b->body->setCenterOfMassTransform(t);
                b->body->activate(true);
            }
            b->writtenPosition = w.position;
            b->writtenRotation = w.rotation;
        }
        placed.clear();
        if (!withMoves) return;
        for (BodySlot* b : bodyOrder) b->stopKinematic = false;
        for (BodySlot* b : bodyOrder) {
            if (!b->hasMovePosition && !b->hasMoveRotation) continue;
            const btTransform& now = b->body->getWorldTransform();
            const Quat q = FromBt(now.getRotation());
            // Goes back from the centre of mass to the object's origin, so a move of rotation
            // alone turns the body about its object's origin. With `com` (0,1,0) and a quarter
            // turn about Z, the centre of mass ends up at (-1,0,0) from that origin.
            const Vec3 p = FromBt(now.getOrigin()) - q * b->com;
            const Quat q2 = b->hasMoveRotation ? glm::normalize(b->moveRotation) : q;
            const Vec3 p2 = b->hasMovePosition ? b->movePosition : p;
            const btTransform t = ToBt(p2 + q2 * b->com, q2);
            if (b->kinematic) {
                // Leaves the interpolation transform alone, so Bullet turns the move into a
                // velocity that pushes the bodies it meets.
                b->body->setWorldTransform(t);
            } else {
                b->body->setCenterOfMassTransform(t);
                b->body->activate(true);
            }
            b->hasMovePosition = b->hasMoveRotation = false;
            // WriteBack normally passes over kinematic and sleeping bodies; this makes the object
            // follow the requested move once.
            b->writeBackOnce = true;
        }
    }

    // ---- after the step -------------------------------------------------------------

    void WriteBack() {
        for (BodySlot* b : bodyOrder) {
            btRigidBody& body = *b->body;
            const bool active = body.isActive();
            // Kinematic bodies follow their objects, not the other way round. A dynamic body is
            // skipped once it was asleep after both this step and the previous one, so its last
            // move before falling asleep is still written.
            if (!b->writeBackOnce && (b->kinematic || (!active && !b->wasActive))) {
                continue;
            }
            b->wasActive = active;
            b->writeBackOnce = false;
            const btTransform& t = body.getWorldTransform();
            const Quat q = FromBt(t.getRotation());
            const Vec3 p = FromBt(t.getOrigin()) - q * b->com;
            SceneObject& o = b->rigidbody->Object();
            if (!Finite(p) || !Finite(q)) {
                Log::Errorf("Physics: the body of '{}' left the valid range; it is put back and stopped",
                            o.Name());
                // Returns to the last recorded pose. The velocities are cleared too, since a bad
                // one would throw the body out again on the next step.
                body.setCenterOfMassTransform(
                    ToBt(b->writtenPosition + b->writtenRotation * b->com, b->writtenRotation));
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
                continue;
            }
            // Sets world values, which is why parents come first in `bodyOrder`: a parent written
            // later would carry the child away again.
            o.SetPosition(p);
            o.SetRotation(q);
            // Taken after the two setters, so the next CheckPlacements does not mistake this write
            // for a placement by code.
            b->signature = ChainSignature(&o, nullptr);
            if (o.Parent()) {
                // Reads the pose back instead of keeping `p` and `q`: going through the parent's
                // transform rounds the values, and ApplyPlacements compares positions exactly.
                b->writtenPosition = o.Position();
                b->writtenRotation = o.Rotation();
            } else {
                b->writtenPosition = o.LocalPosition();
                b->writtenRotation = o.LocalRotation();
            }
        }
    }

    // Movers are not covered here; PlaceOwn updates their shape when they move.
    void UpdateMobileShapes() {
        for (BodySlot* b : bodyOrder) {
            for (ColliderSlot* s : b->solids) PlaceOwnedShape(*b, *s);
            for (ColliderSlot* s : b->triggers) PlaceOwnedShape(*b, *s);
        }
    }

    static bool Inside(const ShapeOverlap::Aabb& a, const ShapeOverlap::Aabb& box) {
        return a.min.x >= box.min.x && a.min.y >= box.min.y && a.min.z >= box.min.z && a.max.x <= box.max.x &&
               a.max.y <= box.max.y && a.max.z <= box.max.z;
    }

    // Records the pair if it is a trigger overlap to report. Cheap tests go first and the exact
    // shape test comes late. A pair needs at least one trigger and one mobile collider, and
    // colliders of the same body do not report each other.
    void Consider(ColliderSlot* a, ColliderSlot* b) {
        if (!a->trigger && !b->trigger) return;
        if (!a->Mobile() && !b->Mobile()) return;
        if (a == b || (a->owner && a->owner == b->owner)) return;
        if (!a->aabb.Overlaps(b->aabb)) return;
        if (!ShapesOverlap(*a, *b)) return;
        // A collider on its way out is left out here, so an overlap it had before ends with an
        // exit.
        if (Leaving(*a) || Leaving(*b)) return;
        if (a->id > b->id) std::swap(a, b);
        current.push_back(Pair{a->id, b->id, a, b});
    }

    // Collects this step's trigger overlaps in two parts: pairs among triggers and mobile
    // colliders by sorting along x, then moving triggers against static solids through the
    // broadphase. The bounds must already be those after the step.
    void FindOverlaps() {
        current.clear();
        // Sweep along x; the list stays nearly sorted from step to step.
        auto before = [](const ColliderSlot* x, const ColliderSlot* y) {
            return x->aabb.min.x != y->aabb.min.x ? x->aabb.min.x < y->aabb.min.x : x->id < y->id;
        };
        if (sapDirty) {
            sap.clear();
            for (auto& s : colliders)
                if (s && s->collider && s->built && !s->dirty && (s->Mobile() || s->trigger))
                    sap.push_back(s.get());
            // Made anew in joining order (a signal switching its line makes it so every few
            // steps): sorted at once rather than by the step's insertion pass.
            std::sort(sap.begin(), sap.end(), before);
            sapDirty = false;
        }
        // Insertion sort suits a list that is almost in order: it costs little more than one pass
        // when few neighbours have changed places.
        for (size_t i = 1; i < sap.size(); ++i) {
            ColliderSlot* v = sap[i];
            size_t j = i;
            while (j > 0 && before(v, sap[j - 1])) {
                sap[j] = sap[j - 1];
                --j;
            }
            sap[j] = v;
        }
        for (size_t i = 0; i < sap.size(); ++i) {
            ColliderSlot* a = sap[i];
            const bool aMobile = a->Mobile();
            // The list is ordered by lower x, so the first box starting beyond this one's upper x
            // ends the search. If `a` spans 0 to 2, a box starting at 1.5 is tested, and one
            // starting at 2.5 stops the loop.
            for (size_t j = i + 1; j < sap.size() && sap[j]->aabb.min.x <= a->aabb.max.x; ++j) {
                ColliderSlot* b = sap[j];
                // Most pairs along x lie apart along z, or are two static volumes: passed over here.
                if (b->aabb.min.z > a->aabb.max.z || a->aabb.min.z > b->aabb.max.z) continue;
                if (!aMobile && !b->Mobile()) continue;
                Consider(a, b);
            }
        }
        // Moving triggers also meet static solid colliders, which only Bullet's broadphase holds.
        // A trigger asks the broadphase again only once it has moved out of
        // the box it asked about last, or a static solid changed.
        constexpr float kAroundMargin = 2.0f;
        StaticAround query;
        for (ColliderSlot* t : sap) {
            if (!t->trigger || !t->Mobile()) continue;
            // The kept list holds as long as the trigger stays inside the enlarged box. Bounds of
            // 0 to 1 along x are asked about as -2 to 3, so the trigger can drift up to 2 before
            // asking again.
            if (t->aroundVersion != staticVersion || !Inside(t->aabb, t->aroundBox)) {
                t->aroundBox = {t->aabb.min - Vec3(kAroundMargin), t->aabb.max + Vec3(kAroundMargin)};
                t->aroundVersion = staticVersion;
                t->around.clear();
                query.out = &t->around;
                broadphase.aabbTest(ToBt(t->aroundBox.min), ToBt(t->aroundBox.max), query);
            }
            for (ColliderSlot* s : t->around)
                if (s->collider) Consider(t, s);
        }
        // The two parts add pairs in no common order, and BuildEvents needs them sorted by id.
        std::sort(current.begin(), current.end());
    }

    void AddContact(ColliderSlot* a, ColliderSlot* b, const btManifoldPoint& pt) {
        Vec3 normal = FromBt(pt.m_normalWorldOnB);  // from b towards a
        // Midway between the two surface points, so the result does not depend on which side
        // Bullet put first.
        const Vec3 point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
        if (a->id > b->id) {
            std::swap(a, b);
            // The normal is flipped together with the swap, so that it still points from `b`
            // towards `a`.
            normal = -normal;
        }
        contactPoints.push_back(Touch{a->id, b->id, a, b, pt.getDistance(), point, normal});
    }

    static bool IsCompound(const btCollisionObject* o) {
        return o->getUserIndex() == kBodySlot && static_cast<const BodySlot*>(o->getUserPointer())->compound;
    }

    // Collects the solid contacts Bullet found in this step, reduced to the deepest point for each
    // pair of colliders, and keeps those that count as touching.
    void FindContacts() {
        contactPoints.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int n = m->getNumContacts();
            if (n == 0) continue;
            if (!IsCompound(m->getBody0()) && !IsCompound(m->getBody1())) {
                // One collider on each side: the deepest point stands for the manifold.
                ColliderSlot* a = SlotOf(m->getBody0(), -1);
                ColliderSlot* b = SlotOf(m->getBody1(), -1);
                // Objects without a collider record, such as those added by other packages, give
                // null and are left out.
                if (!a || !b || a == b) continue;
                int deepest = 0;
                for (int k = 1; k < n; ++k)
                    if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance())
                        deepest = k;
                AddContact(a, b, m->getContactPoint(deepest));
                continue;
            }
            for (int k = 0; k < n; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                // One manifold of a compound can hold points of several children, so each point is
                // resolved by its own child index.
                ColliderSlot* a = SlotOf(m->getBody0(), pt.m_index0);
                ColliderSlot* b = SlotOf(m->getBody1(), pt.m_index1);
                if (a && b && a != b) AddContact(a, b, pt);
            }
        }
        // With distance as the last key, the first entry of a pair is its deepest contact, and the
        // loop below can drop the rest.
        std::sort(contactPoints.begin(), contactPoints.end(), [](const Touch& x, const Touch& y) {
            if (x.idA != y.idA) return x.idA < y.idA;
            if (x.idB != y.idB) return x.idB < y.idB;
            return x.distance < y.distance;
        });
        touchingNow.clear();
        size_t p = 0;
        for (size_t i = 0; i < contactPoints.size(); ++i) {
            const Touch& t = contactPoints[i];
            if (!touchingNow.empty() && touchingNow.back().idA == t.idA && touchingNow.back().idB == t.idB)
                continue;
            // A pair starts touching at contact; once touching it stays so while Bullet keeps points.
            while (p < touchingPrevious.size() &&
                   (touchingPrevious[p].idA < t.idA ||
                    (touchingPrevious[p].idA == t.idA && touchingPrevious[p].idB < t.idB)))
                ++p;
            const bool was = p < touchingPrevious.size() && touchingPrevious[p].idA == t.idA &&
                             touchingPrevious[p].idB == t.idB;
            // The wider limit for known pairs prevents repeated enters: a new pair at 0.005 does
            // not count yet, but one that was touching and drifts to 0.005 stays in the list.
            if (was || t.distance <= kTouchDistance) touchingNow.push_back(t);
        }
    }

    static constexpr float kTouchDistance = 0.001f;

    Ref<SceneObject> BodyObjectOf(const ColliderSlot& s) {
        if (s.owner && s.owner->rigidbody) return Ref<SceneObject>(&s.owner->rigidbody->Object());
        return {};
    }

    // Both slots must still have their colliders, so exits are made before a slot is retired.
    Event MakeEvent(Kind kind, ColliderSlot* a, ColliderSlot* b) {
        Event e;
        e.kind = kind;
        e.a = a->collider;
        e.b = b->collider;
        e.genA = a->generation;
        e.genB = b->generation;
        e.bodyObjectA = BodyObjectOf(*a);
        e.bodyObjectB = BodyObjectOf(*b);
        return e;
    }

    // Compares this step's sorted lists with the previous ones and writes the events. Exits left
    // over from removed colliders go first.
    void BuildEvents() {
        events.clear();
        for (Event& e : pendingExits) events.push_back(std::move(e));
        pendingExits.clear();
        // Enters, then stays (every current pair), then exits; each in pair order.
        {
            size_t j = 0;
            // With previous pairs 1-2 and 1-4 and current pairs 1-2 and 3-5, this finds an enter
            // for 3-5. Stays follow for 1-2 and 3-5, then an exit for 1-4, so a new pair gets its
            // enter and its first stay in the same step.
            for (const Pair& c : current) {
                while (j < previous.size() && previous[j] < c) ++j;
                if (j >= previous.size() || c < previous[j])
                    events.push_back(MakeEvent(Kind::Enter, c.a, c.b));
            }
        }
        for (const Pair& c : current) events.push_back(MakeEvent(Kind::Stay, c.a, c.b));
        {
            size_t j = 0;
            for (const Pair& p : previous) {
                while (j < current.size() && current[j] < p) ++j;
                if (j >= current.size() || p < current[j]) events.push_back(MakeEvent(Kind::Exit, p.a, p.b));
            }
        }
        // From here on `previous` holds this step's overlaps, which OnFixedStep also counts for
        // its statistics.
        previous.swap(current);
        current.clear();
        {
            size_t j = 0;
            for (const Touch& t : touchingNow) {
                while (j < touchingPrevious.size() &&
                       (touchingPrevious[j].idA < t.idA ||
                        (touchingPrevious[j].idA == t.idA && touchingPrevious[j].idB < t.idB)))
                    ++j;
                const bool was = j < touchingPrevious.size() && touchingPrevious[j].idA == t.idA &&
                                 touchingPrevious[j].idB == t.idB;
                // There is no stay or exit for solid contacts, so a pair that was already touching
                // makes no event.
                if (was || Leaving(*t.a) || Leaving(*t.b)) continue;
                Event e = MakeEvent(Kind::CollisionEnter, t.a, t.b);
                e.point = t.point;
                e.normal = t.normal;
                events.push_back(std::move(e));
            }
        }
        // Swapped even if some pairs were left out above, since the list records what touches and
        // not what was reported.
        touchingPrevious.swap(touchingNow);
        touchingNow.clear();
    }

    // ---- callbacks --------------------------------------------------------------------

    static bool StillIn(const Collider& c, uint64_t generation) {
        // A collider disabled and enabled again has a new slot with a new generation, so an event
        // from its earlier stay in the world no longer counts.
        return c.slot_ && c.slot_->generation == generation && c.IsActiveAndEnabled() && !Leaving(*c.slot_);
    }

    // Velocities as they were before the step: a contact reports the speed of the impact,
    // not what is left after the solver stopped it.
    void SaveVelocities() {
        for (BodySlot* b : bodyOrder) {
            b->preLinear = FromBt(b->body->getLinearVelocity());
            b->preAngular = FromBt(b->body->getAngularVelocity());
        }
    }

    static Vec3 PointVelocity(const Collider& c, const Vec3& point) {
        const ColliderSlot* s = c.slot_;
        if (s && s->owner) {
            const BodySlot& b = *s->owner;
            // Velocity of a point on a turning body. With linear velocity (1,0,0), spin (0,2,0)
            // and a point at (0,0,1) from the centre of mass, the turn adds (2,0,0), giving
            // (3,0,0).
            return b.preLinear + glm::cross(b.preAngular, point - FromBt(b.body->getCenterOfMassPosition()));
        }
        // A mover has no body, so the speed of its last move stands in; a static collider falls
        // through to zero.
        if (auto* mover = dynamic_cast<const CharacterController*>(&c)) return mover->Velocity();
        return Vec3{0, 0, 0};
    }

    // The component callback an event of this kind calls.
    static uint32_t CallbackOf(Kind kind) {
        switch (kind) {
            case Kind::Enter:
                return Component::kTriggerEnter;
            case Kind::Stay:
                return Component::kTriggerStay;
            case Kind::Exit:
                return Component::kTriggerExit;
            case Kind::CollisionEnter:
                break;
        }
        return Component::kCollisionEnter;
    }

    // Whether any component of the object has a callback of this kind (most
    // objects a trigger meets, a road or a wall, have none).
    static bool Hears(const SceneObject& target, uint32_t callback) {
        for (const auto& c : target.Components())
            if (c->CallbackMask() & callback) return true;
        return false;
    }

    // Calls the active and enabled components of one object that have a
    // callback of this kind. A callback may end anything (the target, either
    // collider, the scene), so the target and both colliders are looked up
    // again before every call. The components are walked by index over the
    // count the object had when the event began: components added by a
    // callback hear from the next event on, and removed ones only leave at the
    // end of the frame.
    void DeliverTo(const Ref<SceneObject>& targetRef, Kind kind, const Ref<Collider>& self,
                   const Ref<Collider>& other, const Collision* collision) {
        SceneObject* target = targetRef.Get();
        if (!target || !target->ActiveInHierarchy() || Leaving(*target)) return;
        const uint32_t callback = CallbackOf(kind);
        const size_t count = target->Components().size();
        for (size_t i = 0; i < count; ++i) {
            if (!targetRef.Get()) break;
            const auto& components = target->Components();
            if (i >= components.size()) break;
            Component* c = components[i].get();
            if (!(c->CallbackMask() & callback)) continue;
            Collider* o = other.Get();
            if (!o || !self.Get()) break;
            if (!c->IsActiveAndEnabled() || c->IsDestroying()) continue;
            ++self_.stats_.callbacks;
            switch (kind) {
                case Kind::Enter:
                    c->OnTriggerEnter(*o);
                    break;
                case Kind::Stay:
                    c->OnTriggerStay(*o);
                    break;
                case Kind::Exit:
                    c->OnTriggerExit(*o);
                    break;
                case Kind::CollisionEnter:
                    c->OnCollisionEnter(*collision);
                    break;
            }
        }
    }

    void DeliverSide(const Ref<Collider>& meRef, const Ref<SceneObject>& bodyObject,
                     const Ref<Collider>& otherRef, Kind kind, const Event& e, bool flip) {
        Collider* me = meRef.Get();
        Collider* other = otherRef.Get();
        if (!me || !other) return;
        Collision collision;
        // Only collision callbacks read this record, so it stays at its defaults for trigger
        // events.
        if (kind == Kind::CollisionEnter) {
            collision.collider = other;
            collision.object = &other->Object();
            collision.rigidbody = PhysicsWorld::OwnerOf(*other);
            collision.thisCollider = me;
            collision.point = e.point;
            // The event's normal points from `b` to `a`. Side `b` gets it negated, so both sides
            // see a normal pointing towards themselves.
            collision.normal = flip ? -e.normal : e.normal;
            collision.relativeVelocity = PointVelocity(*me, e.point) - PointVelocity(*other, e.point);
        }
        SceneObject& ownObject = me->Object();
        const uint32_t callback = CallbackOf(kind);
        if (Hears(ownObject, callback))
            DeliverTo(Ref<SceneObject>(&ownObject), kind, meRef, otherRef, &collision);
        // The body's object hears about its child colliders too. If the collider sits on that very
        // object, the second call is left out, so its components are not called twice.
        SceneObject* body = bodyObject.Get();
        if (body && body != &ownObject && Hears(*body, callback))
            DeliverTo(bodyObject, kind, meRef, otherRef, &collision);
    }

    void Deliver(const Event& e) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) return;
        // Exits and enters always reach both sides while both colliders exist;
        // stays and collisions only while both are still in the world.
        if ((e.kind == Kind::Stay || e.kind == Kind::CollisionEnter) &&
            (!StillIn(*a, e.genA) || !StillIn(*b, e.genB)))
            return;
        // Side a hears about b (normal from b to a), then side b about a.
        DeliverSide(e.a, e.bodyObjectA, e.b, e.kind, e, false);
        // Callbacks of the first side may have ended either collider. DeliverSide resolves the
        // references again, so this call does nothing in that case.
        DeliverSide(e.b, e.bodyObjectB, e.a, e.kind, e, true);
    }

    void DeliverAll() {
        // Callbacks may make and remove colliders (which only queues more
        // exits for the next step); the list itself is not touched.
        for (size_t i = 0; i < events.size(); ++i) Deliver(events[i]);
        events.clear();
    }

    // Exits of a collider that is going away now: delivered at once.
    void FlushExitsOf(const Collider& c) {
        // The events are moved out before any is delivered, because a callback can remove further
        // colliders and so add to `pendingExits`, which must not change during the walk.
        std::vector<Event> now;
        std::erase_if(pendingExits, [&](Event& e) {
            if (e.a.Get() != &c && e.b.Get() != &c) return false;
            now.push_back(std::move(e));
            return true;
        });
        for (Event& e : now) Deliver(e);
    }

    // Ends the trigger pairs of a collider that leaves, while both sides can still be named; the
    // exits wait for the next step unless the collider is being destroyed.
    void DropPairsOf(ColliderSlot& s) {
        std::erase_if(previous, [&](const Pair& p) {
            if (p.a != &s && p.b != &s) return false;
            pendingExits.push_back(MakeEvent(Kind::Exit, p.a, p.b));
            return true;
        });
        // Touching pairs go without an event. If the collider joins again and still touches, that
        // counts as a new collision.
        std::erase_if(touchingPrevious, [&](const Touch& t) { return t.a == &s || t.b == &s; });
    }
};

// ---- PhysicsWorld ------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : EngineSystem(engine), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components still holding records (none, once the scene is gone) lose them.
    for (auto& b : impl_->bodies)
        if (b && b->rigidbody) {
            b->rigidbody->slot_ = nullptr;
            b->rigidbody->world_ = nullptr;
        }
    for (auto& s : impl_->colliders)
        if (s && s->collider) {
            // With no slot, a collider's later disable or destruction finds nothing to remove and
            // does not reach into this world.
            s->collider->slot_ = nullptr;
            s->collider->world_ = nullptr;
        }
}

Rigidbody* PhysicsWorld::OwnerOf(const Collider& collider) {
    // A mover is moved by its own code, so a body above it does not carry it.
    if (collider.IsCharacterMover()) return nullptr;
    // Starts at the collider's own object, so a body there wins over one further up. Bodies that
    // are out of the world or being destroyed are passed over, and the search goes on above them.
    for (const SceneObject* o = &collider.Object(); o; o = o->Parent())
        for (auto& c : o->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
                if (rb->slot_ && !rb->IsDestroying()) return rb;
    return nullptr;
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    if (!BulletMath::Finite(gravity)) {
        Log::Error("SetGravity: the gravity must be a finite vector");
        return;
    }
    gravity_ = gravity;
    impl_->world.setGravity(ToBt(gravity));
    // Bodies hold their own copy of the gravity and ignore the world's, so it is handed to them
    // one by one. Dirty ones take it over when they are built.
    for (auto& b : impl_->bodies)
        if (b && !b->dirty) impl_->ApplySettings(*b);
}

btDiscreteDynamicsWorld* PhysicsWorld::BulletWorld() {
    EnsureBuilt();
    return &impl_->world;
}

void PhysicsWorld::EnsureBuilt() {
    impl_->EnsureBuilt();
}

// Brings Bullet up to the objects' present places without a time step, so queries made afterwards
// see them. Events and requested moves are left for the next fixed step.
void PhysicsWorld::SyncTransforms() {
    Impl& m = *impl_;
    m.CheckPlacements();
    m.EnsureBuilt();
    m.ApplyPlacements(false);
    m.UpdateMobileShapes();
}

void PhysicsWorld::OnFixedStep(float dt) {
    Impl& m = *impl_;
    stats_.callbacks = 0;
    // 1. What code, animations and tweens changed since the last step.
    m.CheckPlacements();
    // Must lie between the two placement calls: CheckPlacements marks what needs a rebuild, and
    // ApplyPlacements needs finished bodies.
    m.EnsureBuilt();
    m.ApplyPlacements(true);
    // Taken after the placements and before the solver, which changes the velocities at an impact.
    m.SaveVelocities();
    // 2. One step of exactly dt.
    if (dt > 0.0f) m.world.stepSimulation(dt, 0, dt);
    // 3. Dynamic bodies move their objects.
    m.WriteBack();
    // Follows WriteBack, which may have put a body back, so the overlap tests see the corrected
    // pose.
    m.UpdateMobileShapes();
    // 4. Overlaps and contacts on the new poses, then the callbacks.
    m.FindOverlaps();
    m.FindContacts();
    m.BuildEvents();
    // Counted before delivery, because callbacks can add and remove things. The callback count
    // itself grows during DeliverAll.
    stats_.bodies = static_cast<int>(m.bodyOrder.size());
    stats_.colliders = static_cast<int>(m.colliders.size());
    stats_.triggerOverlaps = static_cast<int>(m.previous.size());
    stats_.contacts = static_cast<int>(m.touchingPrevious.size());
    ++stats_.steps;
    m.DeliverAll();
}

void PhysicsWorld::OnSceneUnloading(Scene& /*scene*/) {
    // The whole scene goes: nobody is told about overlaps that end with it.
    Impl& m = *impl_;
    // With these lists empty, the colliders that leave one by one afterwards find no pairs to
    // queue exits for.
    m.previous.clear();
    m.touchingPrevious.clear();
    m.pendingExits.clear();
}

// ---- queries -----------------------------------------------------------------------

namespace {

// What a query found, as a hit: a ray from `from` along the unit `dir`, `length` long.
bool NearestHit(const NearestRay& ray, Vec3 from, Vec3 dir, float length, RaycastHit& hit) {
    if (!ray.best) return false;
    // The fraction covers the whole ray: 0.25 of a ray 10 long is a distance of 2.5.
    hit.distance = ray.m_closestHitFraction * length;
    hit.point = from + dir * hit.distance;
    hit.normal = Math::Normalize(FromBt(ray.normal));
    hit.collider = ray.best->collider;
    hit.rigidbody = ray.best->owner ? ray.best->owner->rigidbody : nullptr;
    return true;
}

// A shape swept `length` far.
bool NearestHit(const NearestSweep& sweep, float length, RaycastHit& hit) {
    if (!sweep.best) return false;
    hit.distance = sweep.m_closestHitFraction * length;
    hit.point = FromBt(sweep.point);
    hit.normal = Math::Normalize(FromBt(sweep.normal));
    hit.collider = sweep.best->collider;
    hit.rigidbody = sweep.best->owner ? sweep.best->owner->rigidbody : nullptr;
    return true;
}

}  // namespace

// Finds the nearest collider along a ray. Pending shape changes are built first, but a plain
// change of an object's transform is not picked up until the next step or SyncTransforms.
bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           bool ignoreTriggers, const Rigidbody* ignore) {
    Impl& m = *impl_;
    m.EnsureBuilt();
    const float length = glm::length(direction);
    // The negated comparison also turns away a NaN distance. An infinite one passes and is cut to
    // the maximum length in the next line.
    if (!Finite(origin) || !std::isfinite(length) || length < 1e-9f || !(maxDistance > 0.0f)) return false;
    maxDistance = std::min(maxDistance, kMaxRayDistance);
    const Vec3 dir = direction / length;
    const Vec3 to = origin + dir * maxDistance;
    NearestRay ray;
    ray.filter.ignoreTriggers = ignoreTriggers;
    // A body that is not in the world has no slot, so nothing is left out then.
    ray.filter.ignoreBody = ignore ? ignore->slot_ : nullptr;
    if (!ignoreTriggers) m.RefreshTriggerBounds();
    m.world.rayTest(ToBt(origin), ToBt(to), ray);
    return NearestHit(ray, origin, dir, maxDistance, hit);
}

bool PhysicsWorld::CapsuleCast(Vec3 center, float radius, float height, Vec3 direction, float maxDistance,
                               RaycastHit& hit, const Collider* ignore) {
    Impl& m = *impl_;
    m.EnsureBuilt();
    const float length = glm::length(direction);
    if (!Finite(center) || !std::isfinite(length) || length < 1e-9f || !(maxDistance > 0.0f) ||
        !(radius > 0.0f))
        return false;
    maxDistance = std::min(maxDistance, kMaxRayDistance);
    const Vec3 dir = direction / length;
    // A radius of 0.5 and a height of 2 leave 1 between the cap centres; a height below twice the
    // radius gives a sphere.
    btCapsuleShape shape(radius, std::max(0.0f, height - 2.0f * radius));
    NearestSweep sweep;
    sweep.direction = ToBt(dir);
    // The filter's default leaves triggers out, so the sweep meets solid colliders only.
    sweep.filter.ignoreCollider = ignore ? ignore->slot_ : nullptr;
    btTransform from = ToBt(center, Quat{1, 0, 0, 0});
    btTransform to = ToBt(center + dir * maxDistance, Quat{1, 0, 0, 0});
    m.world.convexSweepTest(&shape, from, to, sweep);
    return NearestHit(sweep, maxDistance, hit);
}

// Sweeps the mover's own capsule, in its built and scaled size, past everything but itself and
// triggers. The direction must be a unit vector, as the hit distance is a share of `distance`. It
// does not build pending changes; Move does that before its first sweep.
bool PhysicsWorld::SweepMover(const CharacterController& mover, Vec3 from, Vec3 direction, float distance,
                              RaycastHit& hit) {
    const ColliderSlot* s = mover.slot_;
    if (!s || !(distance > 0.0f)) return false;
    Impl& m = *impl_;
    btCapsuleShape shape(s->radius, 2.0f * s->halfSegment);
    NearestSweep sweep;
    sweep.direction = ToBt(direction);
    sweep.filter.ignoreCollider = s;
    m.world.convexSweepTest(&shape, ToBt(from, Quat{1, 0, 0, 0}),
                            ToBt(from + direction * distance, Quat{1, 0, 0, 0}), sweep);
    return NearestHit(sweep, distance, hit);
}

// A thin ray instead of the capsule, used to read the slope of the surface beside an edge, where
// the capsule's own contact normal would be tilted.
bool PhysicsWorld::ProbeMover(const CharacterController& mover, Vec3 from, Vec3 direction, float distance,
                              RaycastHit& hit) {
    const ColliderSlot* s = mover.slot_;
    if (!s || !(distance > 0.0f)) return false;
    NearestRay ray;
    ray.filter.ignoreCollider = s;
    impl_->world.rayTest(ToBt(from), ToBt(from + direction * distance), ray);
    return NearestHit(ray, from, direction, distance, hit);
}

Vec3 PhysicsWorld::DepenetrateMover(const CharacterController& mover, Vec3 center) {
    ColliderSlot* s = mover.slot_;
    if (!s || !s->object) return center;
    Impl& m = *impl_;
    btCollisionObject& object = *s->object;
    // The mover's real Bullet object is borrowed for the test and put back afterwards, since the
    // final place is set later by MoverMoved.
    const btTransform keep = object.getWorldTransform();
    // Each pass resolves just the deepest contact, which can reveal or create another, as in a
    // corner; four passes limit the work.
    for (int i = 0; i < 4; ++i) {
        object.setWorldTransform(ToBt(center, Quat{1, 0, 0, 0}));
        DeepestContact contact;
        contact.self = &object;
        contact.filter.ignoreCollider = s;
        m.world.contactTest(&object, contact);
        if (contact.depth > -1e-4f) break;
        // An overlap of 0.05 moves the centre by 0.0501; the small extra ends the contact instead
        // of leaving the two exactly touching.
        center += Math::Normalize(FromBt(contact.push)) * (-contact.depth + 1e-4f);
    }
    object.setWorldTransform(keep);
    return center;
}

void PhysicsWorld::MoverMoved(const CharacterController& mover) {
    ColliderSlot* s = mover.slot_;
    if (!s || s->dirty) return;
    impl_->PlaceOwn(*s);
    // Stored so that the next CheckPlacements sees the mover as already placed.
    s->signature = ChainSignature(&mover.Object(), nullptr);
}

// ---- membership --------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody& rb) {
    Impl& m = *impl_;
    if (rb.slot_) return;
    auto slot = std::make_unique<BodySlot>();
    BodySlot& b = *slot;
    b.rigidbody = &rb;
    b.id = m.nextId++;
    // The inertia here is a placeholder. The body enters Bullet's world at the next build, which
    // sets the real mass values and shape.
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, &m.emptyShape,
                                                  btVector3(0.1f, 0.1f, 0.1f));
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodySlot);
    // RemoveBody saved these, so a body that is disabled and enabled again goes on with its old
    // velocity.
    b.body->setLinearVelocity(ToBt(rb.velocity_));
    b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
    b.index = static_cast<int>(m.bodies.size());
    m.bodies.push_back(std::move(slot));
    m.MarkDirty(b);
    rb.slot_ = &b;
    rb.world_ = this;
    // Colliders below it may now belong to it.
    rb.Object().ForEachInTree([&](SceneObject& o) {
        for (auto& c : o.Components())
            if (auto* col = dynamic_cast<Collider*>(c.get()))
                if (col->slot_) m.MarkDirty(*col->slot_);
    });
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    Impl& m = *impl_;
    BodySlot* b = rb.slot_;
    if (!b) return;
    // The record is about to be freed, so the velocities go back into the component.
    rb.velocity_ = FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
    if (b->inWorld) m.world.removeRigidBody(b->body.get());
    b->inWorld = false;
    for (auto* list : {&b->solids, &b->triggers})
        for (ColliderSlot* s : *list) {
            s->owner = nullptr;
            s->childIndex = -1;
            m.MarkDirty(*s);  // finds another body above, or becomes static
        }
    // Unlike a collider's slot, this record is freed right here, so no list may keep a pointer to
    // it. Its place in `bodies` becomes a hole until Compact runs.
    std::erase(m.bodyOrder, b);
    if (b->listedDirty) std::erase(m.dirtyBodies, b);
    m.bodies[static_cast<size_t>(b->index)].reset();
    m.holes = true;
    m.structureDirty = true;
    rb.slot_ = nullptr;
}

void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    if (!rb.slot_) return;
    // Rebuilt at once, so that forces applied next already see the new mass or mode.
    impl_->MarkDirty(*rb.slot_);
    impl_->EnsureBuilt();
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
    BodySlot* b = rb.slot_;
    if (!b || b->dirty) return;  // the build applies them
    impl_->ApplySettings(*b);
    // Also wakes a sleeping body that may sleep, so that new gravity or damping takes effect at
    // once.
    impl_->SetActivation(*b);
}

void PhysicsWorld::AddCollider(Collider& c) {
    Impl& m = *impl_;
    if (c.slot_) return;
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = &c;
    // The id stays with the collider when it leaves and joins again, which keeps the order of
    // events and ties steady; the generation below is new each time.
    if (c.physicsId_ == 0) c.physicsId_ = m.nextId++;
    slot->id = c.physicsId_;
    slot->generation = m.nextGeneration++;
    c.slot_ = slot.get();
    c.world_ = this;
    slot->index = static_cast<int>(m.colliders.size());
    m.MarkDirty(*slot);
    m.colliders.push_back(std::move(slot));
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    Impl& m = *impl_;
    ColliderSlot* s = c.slot_;
    if (!s) return;
    // Comes before Detach, because the exit events still need the owner to name the body's object.
    m.DropPairsOf(*s);
    m.Detach(*s);
    m.RemoveOwnObject(*s);
    m.Untrack(*s);
    s->collider = nullptr;
    // The slot is kept until the next build: its owner's compound may still point at the shape,
    // and the dirty list may still name the slot.
    m.retired.push_back(std::move(m.colliders[static_cast<size_t>(s->index)]));
    m.holes = true;
    m.structureDirty = true;
    // Rebuilt before the next overlap test (a search for this one in it would
    // make tearing down a big world quadratic).
    m.sapDirty = true;
    // Emptied at once, since the list holds plain pointers and this slot will be freed at the next
    // build.
    m.sap.clear();
    c.slot_ = nullptr;
    // A destroyed collider cannot be named at the next step, so its exits go out now. Its slot is
    // already cleared, so callbacks find it out of the world.
    if (c.IsDestroying()) m.FlushExitsOf(c);
}

void PhysicsWorld::ColliderDestroyed(Collider& c) {
    impl_->FlushExitsOf(c);
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    if (c.slot_) impl_->MarkDirty(*c.slot_);
}

// Puts the body where its object is now, as a jump and not as a motion. The body's own velocity is
// kept, while moves requested for the next step are dropped.
void PhysicsWorld::TeleportBody(Rigidbody& rb) {
    BodySlot* b = rb.slot_;
    if (!b || b->dirty) return;  // built from its object's place anyway
    const SceneObject& o = rb.Object();
    const Pose w = WorldPoseOf(o);
    if (!Finite(w.position) || !Finite(w.rotation)) return;
    const btTransform t = ToBt(w.position + w.rotation * b->com, w.rotation);
    // The order matters for a kinematic body: setCenterOfMassTransform copies the current
    // transform into the interpolation one, so the current one must already be the new place, or
    // Bullet would derive a velocity from the jump.
    b->body->setWorldTransform(t);
    b->body->setInterpolationWorldTransform(t);
    b->body->setCenterOfMassTransform(t);
    b->body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b->body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    if (!b->kinematic) b->body->activate(true);
    // Records the new pose, so the next CheckPlacements does not apply the same placement again.
    b->signature = ChainSignature(&o, nullptr);
    b->writtenPosition = w.position;
    b->writtenRotation = w.rotation;
    b->hasMovePosition = b->hasMoveRotation = false;
    // Bounds and trigger objects are updated at once instead of after the next step.
    for (auto* list : {&b->solids, &b->triggers})
        for (ColliderSlot* s : *list) impl_->PlaceOwnedShape(*b, *s);
}
