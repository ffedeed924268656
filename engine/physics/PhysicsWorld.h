// PhysicsWorld: the engine system that runs the simulation on Bullet.
//
// Made on first use (engine.GetSystem<PhysicsWorld>()); rigid bodies and
// colliders join it when they are enabled and leave when they are disabled or
// destroyed. Each fixed step of the frame loop (OnFixedStep) does, in order:
//   1. pick up what code, animations and tweens changed since the last step
//      (placed objects, moved static colliders, kinematic bodies, new or
//      changed colliders and bodies);
//   2. one Bullet step of exactly `dt` (no substeps);
//   3. write the poses of dynamic bodies back to their transforms;
//   4. deliver the callbacks: trigger exits of colliders that left the world
//      since the last step, then trigger enters, stays and exits, then
//      collision enters.
//
// Trigger rules. A pair of colliders reports only when at least one is a
// trigger and at least one belongs to a rigid body (kinematic counts) or is a
// character mover; two colliders of the same body never pair. Enter comes on
// the first step of an overlap, stay on every step while it lasts (the first
// one included, after all enters), exit on the first step without it. A
// collider that is disabled or hidden causes an exit on the next step; one
// that is destroyed causes the exit at once, while it can still be named.
// Callbacks go to the active and enabled components of the collider's own
// object and, when the body the collider belongs to is on another object, to
// that object's components too. Overlaps are tested on the poses after the
// step, shape against shape (not by bounding boxes), and they keep being
// reported while a body sleeps.
//
// Same inputs and frame times give the same results: all bookkeeping runs in
// the order colliders joined the world.
#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

#include <cstdint>
#include <memory>

class Collider;
class CharacterController;
class Rigidbody;
class btDiscreteDynamicsWorld;

class PhysicsWorld final : public EngineSystem {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // Ray length used when none is given.
    static constexpr float kMaxRayDistance = 100000.0f;

    Vec3 Gravity() const { return gravity_; }
    void SetGravity(Vec3 gravity);

    // The nearest collider along the ray within maxDistance. Triggers are
    // skipped unless asked for; `ignore` skips every collider of that body (a
    // vehicle casting its own wheel rays). Queries see the poses of the last
    // step plus any structural change (colliders added, removed, resized);
    // call SyncTransforms() first to see objects placed since.
    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kMaxRayDistance,
                 bool ignoreTriggers = true, const Rigidbody* ignore = nullptr);
    // An upright capsule (centre, radius, height end to end) swept along a
    // direction; the first solid collider it would touch.
    bool CapsuleCast(Vec3 center, float radius, float height, Vec3 direction, float maxDistance,
                     RaycastHit& hit, const Collider* ignore = nullptr);
    // Pushes changes of transforms to the simulation now (the next step does it anyway).
    void SyncTransforms();

    // Figures of the last step, for tests, tools and benchmarks.
    struct Stats {
        int bodies = 0;
        int colliders = 0;
        int triggerOverlaps = 0;  // pairs overlapping after the step
        int contacts = 0;         // touching solid pairs
        int callbacks = 0;        // trigger and collision callbacks called (on components that have them)
        int64_t steps = 0;
    };
    const Stats& LastStep() const { return stats_; }

    // --- Engine-internal (engine packages only) ------------------------------
    // The Bullet world. Bodies are grouped in collision filter bits:
    // kGroupDynamic (Bullet's default filter bit, so Bullet's own ray casters
    // see bodies and static colliders but not triggers), kGroupKinematic,
    // kGroupStatic, kGroupMover, kGroupTrigger (never paired by Bullet; the
    // world tests triggers itself).
    static constexpr int kGroupDynamic = 1;
    static constexpr int kGroupKinematic = 2;
    static constexpr int kGroupStatic = 4;
    static constexpr int kGroupMover = 8;
    static constexpr int kGroupTrigger = 16;
    static constexpr int kGroupEmpty = 32;  // a body without solid colliders
    // Bullet's world, for queries of its own (wheel rays). The broadphase
    // boxes of triggers carried by bodies are brought up to date only for
    // this world's ray casts that may hit triggers; a query of its own sees
    // them where they were placed last for one.
    btDiscreteDynamicsWorld* BulletWorld();
    // Builds what joined or changed since the last step (bodies, shapes).
    void EnsureBuilt();

    // --- EngineSystem -------------------------------------------------------------
    void OnFixedStep(float dt) override;
    void OnSceneUnloading(Scene& scene) override;

  private:
    friend class Rigidbody;
    friend class Collider;
    friend class CharacterController;
    struct Impl;

    // The body a collider moves with: the nearest Rigidbody in the world on its
    // object or an ancestor (none for the character mover).
    static Rigidbody* OwnerOf(const Collider& collider);

    // Membership (components call these from their lifecycle).
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodyChanged(Rigidbody& body);          // shape, mass or mode to rebuild
    void BodySettingsChanged(Rigidbody& body);  // gravity, drag, rotation freedom, sleeping
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderDestroyed(Collider& collider);
    void ColliderChanged(Collider& collider);
    void TeleportBody(Rigidbody& body);
    // The character mover: moves its capsule from `from` by `motion` parts
    // (see CharacterController) and keeps its simulation object in step.
    bool SweepMover(const CharacterController& mover, Vec3 from, Vec3 direction, float distance,
                    RaycastHit& hit);
    bool ProbeMover(const CharacterController& mover, Vec3 from, Vec3 direction, float distance,
                    RaycastHit& hit);
    Vec3 DepenetrateMover(const CharacterController& mover, Vec3 center);
    void MoverMoved(const CharacterController& mover);

    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    Stats stats_;
    std::unique_ptr<Impl> impl_;
};
