#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSlots.h"
#include "engine/physics/PhysicsWorld.h"

Collider::Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_) {}

Collider::~Collider() {
    // Normally gone from the world already (disabled, then destroyed).
    if (world_ && slot_) world_->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool isTrigger) {
    if (isTrigger == isTrigger_) return;
    isTrigger_ = isTrigger;
    ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    return PhysicsWorld::OwnerOf(*this);
}

Collider::Bounds Collider::WorldBounds() const {
    if (!slot_ || !slot_->built || slot_->dirty) return {};
    return {slot_->aabb.min, slot_->aabb.max};
}

void Collider::ShapeChanged() {
    if (world_ && slot_) world_->ColliderChanged(*this);
}

void Collider::OnEnable() {
    world_ = &GetEngine().GetSystem<PhysicsWorld>();
    world_->AddCollider(*this);
}

void Collider::OnDisable() {
    if (slot_) world_->RemoveCollider(*this);
}

void Collider::OnDestroy() {
    if (slot_) world_->RemoveCollider(*this);
    // Exits still owed from an earlier disable go out now, while it can be named.
    if (PhysicsWorld* world = GetEngine().FindSystem<PhysicsWorld>()) world->ColliderDestroyed(*this);
}
