/*
 * Publishes the physics components and ForceMode to the type registry under string names, pairing
 * each name with member functions of the C++ class. RegisterPhysicsTypes gets one builder per
 * component class and chains the entries on it: Property takes a getter and a setter, ReadOnly a
 * getter alone, Method a function to call. The entries that the three collider types share come
 * from ColliderFields, so a field added there appears on all of them.
 */
#include "engine/physics/RegisterPhysics.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

namespace {
// The fields every collider has; "enabled" is the component's own flag.
template <class T>
void ColliderFields(TypeBuilder<T>& b) {
    // IsTrigger is a member of Collider and Enabled of Component, so a plain member pointer names
    // that base as its class. The casts turn it into a pointer to a member of T, which is the type
    // the builder works with.
    b.Property("isTrigger", static_cast<bool (T::*)() const>(&Collider::IsTrigger),
               static_cast<void (T::*)(bool)>(&Collider::SetIsTrigger))
        .Property("enabled", static_cast<bool (T::*)() const>(&Component::Enabled),
                  static_cast<void (T::*)(bool)>(&Component::SetEnabled));
}
}  // namespace

void RegisterPhysicsTypes(TypeRegistry& reg) {
    reg.Enum<ForceMode>("ForceMode", {{"Force", ForceMode::Force},
                                      {"Acceleration", ForceMode::Acceleration},
                                      {"Impulse", ForceMode::Impulse},
                                      {"VelocityChange", ForceMode::VelocityChange}});

    // The names lead to the ordinary setters, so their checks hold here too: a mass of 0 is logged
    // and the old mass stays. Teleport is bound to TeleportEuler, so its rotation is a Vec3 of
    // angles in degrees.
    reg.Component<Rigidbody>("Rigidbody")
        .Property("velocity", &Rigidbody::Velocity, &Rigidbody::SetVelocity)
        .Property("angularVelocity", &Rigidbody::AngularVelocity, &Rigidbody::SetAngularVelocity)
        .Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetIsKinematic)
        .Property("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity)
        .Property("mass", &Rigidbody::Mass, &Rigidbody::SetMass)
        .Property("drag", &Rigidbody::Drag, &Rigidbody::SetDrag)
        .Property("angularDrag", &Rigidbody::AngularDrag, &Rigidbody::SetAngularDrag)
        .Property("freezeRotation", &Rigidbody::FreezeRotation, &Rigidbody::SetFreezeRotation)
        .ReadOnly("isSleeping", &Rigidbody::IsSleeping)
        .ReadOnly("position", &Rigidbody::Position)
        .ReadOnly("rotation", &Rigidbody::Rotation)
        .Method("AddForce", &Rigidbody::AddForce)
        .Method("AddTorque", &Rigidbody::AddTorque)
        .Method("Teleport", &Rigidbody::TeleportEuler)
        .Method("WakeUp", &Rigidbody::WakeUp)
        .Method("Sleep", &Rigidbody::Sleep);

    // The builder needs a variable of its own because ColliderFields takes it by non-const
    // reference, which a temporary cannot bind to.
    auto collider = reg.Component<Collider>("Collider");
    ColliderFields(collider);

    auto box = reg.Component<BoxCollider>("BoxCollider");
    box.template Base<Collider>();
    ColliderFields(box);
    box.Property("center", &BoxCollider::Center, &BoxCollider::SetCenter)
        .Property("size", &BoxCollider::Size, &BoxCollider::SetSize);

    auto mover = reg.Component<CharacterController>("CharacterController");
    mover.template Base<Collider>();
    ColliderFields(mover);
    // isGrounded and velocity are ReadOnly because they have no setter entry; movement goes
    // through SimpleMove and Move.
    mover.Property("radius", &CharacterController::Radius, &CharacterController::SetRadius)
        .Property("height", &CharacterController::Height, &CharacterController::SetHeight)
        .Property("center", &CharacterController::Center, &CharacterController::SetCenter)
        .Property("slopeLimit", &CharacterController::SlopeLimit, &CharacterController::SetSlopeLimit)
        .Property("stepOffset", &CharacterController::StepOffset, &CharacterController::SetStepOffset)
        .Property("skinWidth", &CharacterController::SkinWidth, &CharacterController::SetSkinWidth)
        .ReadOnly("isGrounded", &CharacterController::IsGrounded)
        .ReadOnly("velocity", &CharacterController::Velocity)
        .Method("SimpleMove", &CharacterController::SimpleMove)
        .Method("Move", &CharacterController::Move);
}
