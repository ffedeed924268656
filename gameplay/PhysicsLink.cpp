/*
 * Gathers small switches and queries on rigid bodies and colliders, each of which looks up its
 * component on the given object at call time and does nothing, or returns 0, if there is none.
 * LineColliders differs by keeping references, so its Find has to run before SetClosed has any
 * effect.
 */
#include "gameplay/PhysicsLink.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

SceneObject& PhysicsLink::ObjectOf(Collider& collider) {
    return collider.Object();
}

void PhysicsLink::SetBodyCarried(SceneObject& object, bool carried) {
    if (Rigidbody* body = object.GetComponent<Rigidbody>()) {
        body->SetUseGravity(!carried);
        body->SetIsKinematic(carried);
    }
}

void PhysicsLink::SetBodyKinematic(SceneObject& object, bool kinematic) {
    if (Rigidbody* body = object.GetComponent<Rigidbody>()) body->SetIsKinematic(kinematic);
}

void PhysicsLink::SetColliderTrigger(SceneObject& object, bool trigger) {
    // Only a box collider is affected; other collider shapes on the object stay as they are.
    if (BoxCollider* box = object.GetComponent<BoxCollider>()) box->SetIsTrigger(trigger);
}

void PhysicsLink::SetColliderEnabled(SceneObject& object, bool enabled) {
    if (BoxCollider* box = object.GetComponent<BoxCollider>()) box->SetEnabled(enabled);
}

float PhysicsLink::Speed(const SceneObject& object) {
    const Rigidbody* body = object.GetComponent<Rigidbody>();
    return body ? Math::Length(body->Velocity()) : 0.0f;
}

void PhysicsLink::LineColliders::Find(SceneObject& line) {
    // Clearing first lets Find be called again, for instance after colliders were added to the
    // line.
    colliders_.clear();
    for (Collider* c : line.GetComponents<Collider>()) colliders_.emplace_back(c);
}

// Closed means enabled, so the line blocks while closed.
void PhysicsLink::LineColliders::SetClosed(bool closed) const {
    for (const Ref<Collider>& ref : colliders_)
        if (Collider* c = ref.Get(); c && c->Enabled() != closed) c->SetEnabled(closed);
}
