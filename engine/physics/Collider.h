// Collider: the base of every shape that takes part in physics (BoxCollider,
// the CharacterController's capsule).
//
// A collider belongs to the nearest active Rigidbody on its own object or
// above it (a compound body: all such colliders move as one); a collider with
// no body above it is static. A trigger collider pushes nothing: it reports
// colliders that enter, stay in and leave it (Component::OnTriggerEnter,
// OnTriggerStay, OnTriggerExit) after each physics step.
//
// `enabled` is the component's own flag (Component::SetEnabled); a disabled
// collider, or one on a hidden object, is out of the world.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderSlot;
}

class Collider : public Component {
  public:
    Collider() { MarkKind(kKindCollider); }
    // Copies carry the settings; the copy joins the world on its own.
    Collider(const Collider& other);
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool isTrigger);

    // The rigid body this collider moves with: the nearest active and enabled
    // Rigidbody on its object or an ancestor; nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const;

    // Where the collider is in the simulation (world, axis-aligned), as of the
    // last physics step. Empty (min > max) while it is out of the world.
    struct Bounds {
        Vec3 min{1, 1, 1};
        Vec3 max{-1, -1, -1};
    };
    Bounds WorldBounds() const;

    // --- Engine-internal --------------------------------------------------
    // The shape as the world builds it, in the collider's own object space.
    struct Shape {
        enum class Kind { Box, Capsule };
        Kind kind = Kind::Box;
        Vec3 center{0, 0, 0};
        Vec3 size{1, 1, 1};   // box
        float radius = 0.5f;  // capsule (upright along world Y)
        float height = 2.0f;  // capsule, end to end
    };
    virtual Shape GetShape() const = 0;
    // The character mover's capsule moves on its own (it counts as a body for
    // trigger reports and belongs to no Rigidbody).
    virtual bool IsCharacterMover() const { return false; }

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

  protected:
    // Subclasses call this when the shape changes, so the world rebuilds it.
    void ShapeChanged();
    // The world while the collider is in it (nullptr otherwise).
    PhysicsWorld* World() const { return slot_ ? world_ : nullptr; }

  private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    PhysicsWorld* world_ = nullptr;                 // set while registered
    physics_detail::ColliderSlot* slot_ = nullptr;  // the world's record, while registered
    uint64_t physicsId_ = 0;                        // given on first joining, kept (copies get their own)
};
