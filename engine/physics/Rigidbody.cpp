/*
 * Keeps a body's settings in plain members and mirrors them into a Bullet body while the physics
 * world holds a record (slot_) for it. OnEnable joins the world and OnDisable, OnDestroy or the
 * destructor leaves it; in between, getters of moving state read Bullet, and setters store the
 * value first and then tell the world. Without a slot, velocities and settings are only stored,
 * and forces are dropped. While the slot is marked dirty, pose, centre of mass and inertia come
 * from the transform and stored settings instead of the Bullet body.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsSlots.h"
#include "engine/physics/PhysicsWorld.h"

using BulletMath::Finite;
using BulletMath::FromBt;
using BulletMath::ToBt;

// Velocities are read through the getters, so copying a moving body takes its current Bullet
// velocity and not the last one set. world_ and slot_ are left out on purpose of the list and
// start as null: sharing the slot would let two components remove the same record.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_),
      isKinematic_(other.isKinematic_),
      freezeRotation_(other.freezeRotation_),
      canSleep_(other.canSleep_),
      hasCenterOfMass_(other.hasCenterOfMass_),
      centerOfMass_(other.centerOfMass_),
      velocity_(other.Velocity()),
      angularVelocity_(other.AngularVelocity()) {}

// A slot that is still set means the world has a record of this object, which must go before the
// memory does.
Rigidbody::~Rigidbody() {
    if (world_ && slot_) world_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    world_ = &GetEngine().GetSystem<PhysicsWorld>();
    world_->AddBody(*this);
}

// world_ needs no test here, since it is valid whenever slot_ is set.
void Rigidbody::OnDisable() {
    if (slot_) world_->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
    if (world_ && slot_) world_->RemoveBody(*this);
}

// ---- settings -------------------------------------------------------------------

Vec3 Rigidbody::Velocity() const {
    // The stored velocity_ is only what was last set; once simulated, the Bullet body has the true
    // value.
    return slot_ ? FromBt(slot_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    // A NaN or infinity handed to Bullet would spread into the body's pose, so it is refused
    // before anything is stored.
    if (!Finite(velocity)) {
        Log::Errorf("Rigidbody on '{}': the velocity must be a finite vector", Object().Name());
        return;
    }
    // Stored even when there is no slot, so that the velocity is there when the body joins the
    // world.
    velocity_ = velocity;
    if (!slot_) return;
    // A kinematic body moves as its transform does; stopping it makes its next
    // placement a jump (a teleport) rather than a motion.
    slot_->stopKinematic = isKinematic_ && velocity == Vec3{0, 0, 0};
    slot_->body->setLinearVelocity(ToBt(velocity));
    // Bullet does not wake a sleeping body when its velocity is set, so a non-zero one needs the
    // call. Zero leaves a sleeping body asleep.
    if (velocity != Vec3{0, 0, 0}) slot_->body->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const {
    return slot_ ? FromBt(slot_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 velocity) {
    if (!Finite(velocity)) {
        Log::Errorf("Rigidbody on '{}': the angular velocity must be a finite vector", Object().Name());
        return;
    }
    // Cleared before it is stored, so a frozen body never holds a spin that could return when the
    // freeze is lifted.
    if (freezeRotation_) velocity = Vec3{0, 0, 0};
    angularVelocity_ = velocity;
    if (!slot_) return;
    slot_->body->setAngularVelocity(ToBt(velocity));
    if (velocity != Vec3{0, 0, 0}) slot_->body->activate(true);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    // Changes of the kinematic flag, mass or centre of mass are reported with BodyChanged;
    // gravity, drag, frozen rotation and sleeping use BodySettingsChanged. A new setting has to
    // pick the matching call.
    if (slot_) world_->BodyChanged(*this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    if (useGravity == useGravity_) return;
    useGravity_ = useGravity;
    if (slot_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetMass(float mass) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused as well; isfinite then catches infinity.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::Errorf("Rigidbody on '{}': the mass must be above 0, got {}", Object().Name(), mass);
        return;
    }
    if (mass == mass_) return;
    mass_ = mass;
    if (slot_) world_->BodyChanged(*this);
}

void Rigidbody::SetDrag(float drag) {
    if (!(drag >= 0.0f) || !std::isfinite(drag)) {
        Log::Errorf("Rigidbody on '{}': the drag must be 0 or more, got {}", Object().Name(), drag);
        return;
    }
    drag_ = drag;
    if (slot_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!(drag >= 0.0f) || !std::isfinite(drag)) {
        Log::Errorf("Rigidbody on '{}': the angular drag must be 0 or more, got {}", Object().Name(), drag);
        return;
    }
    angularDrag_ = drag;
    if (slot_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    if (freeze == freezeRotation_) return;
    freezeRotation_ = freeze;
    // The stored spin is dropped along with the freeze, so it matches what SetAngularVelocity
    // would keep.
    if (freeze) angularVelocity_ = Vec3{0, 0, 0};
    if (slot_) world_->BodySettingsChanged(*this);
}

void Rigidbody::SetCanSleep(bool canSleep) {
    if (canSleep == canSleep_) return;
    canSleep_ = canSleep;
    if (slot_) world_->BodySettingsChanged(*this);
}

Vec3 Rigidbody::CenterOfMass() const {
    // With no slot or a dirty one, the computed centre is not available: the answer is the centre
    // set by the caller, or the object's origin if none was set.
    if (!slot_ || slot_->dirty) return hasCenterOfMass_ ? centerOfMass_ : Vec3{0, 0, 0};
    const Vec3 s = slot_->scale;
    // com is an offset with the object's scale already applied, so dividing undoes it: com.y of 1
    // with a scale of 2 gives 0.5 in object space. An axis scaled to about zero gives 0 and avoids
    // the division.
    auto d = [](float a, float b) { return std::fabs(b) < 1e-12f ? 0.0f : a / b; };
    return {d(slot_->com.x, s.x), d(slot_->com.y, s.y), d(slot_->com.z, s.z)};
}

void Rigidbody::SetCenterOfMass(Vec3 localPoint) {
    if (!Finite(localPoint)) {
        Log::Errorf("Rigidbody on '{}': the centre of mass must be a finite vector", Object().Name());
        return;
    }
    hasCenterOfMass_ = true;
    centerOfMass_ = localPoint;
    if (slot_) world_->BodyChanged(*this);
}

void Rigidbody::ResetCenterOfMass() {
    hasCenterOfMass_ = false;
    if (slot_) world_->BodyChanged(*this);
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    // Bullet places a body's origin at its centre of mass, so no conversion is needed.
    if (slot_ && !slot_->dirty) return FromBt(slot_->body->getCenterOfMassPosition());
    return Object().TransformPoint(CenterOfMass());
}

Vec3 Rigidbody::InertiaTensor() const {
    if (slot_ && !slot_->dirty) return slot_->inertia;
    return Vec3(0.1f * mass_);
}

// ---- motion ---------------------------------------------------------------------

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (!Finite(force)) {
        Log::Errorf("Rigidbody on '{}': AddForce needs a finite vector", Object().Name());
        return;
    }
    // The force is dropped, not saved for later, when the body is outside the world or kinematic.
    if (!slot_ || isKinematic_) return;
    btRigidBody& body = *slot_->body;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass, so multiplying first cancels it: an acceleration of 3 on
            // mass 2 becomes a force of 6, which yields 3 again. VelocityChange does the same with
            // an impulse.
            body.applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body.applyCentralImpulse(f * mass_);
            break;
    }
    // Bullet does not move a sleeping body, whatever force it has been given, until it is
    // activated.
    body.activate(true);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!Finite(force) || !Finite(worldPoint)) {
        Log::Errorf("Rigidbody on '{}': AddForceAtPosition needs finite vectors", Object().Name());
        return;
    }
    if (!slot_ || isKinematic_) return;
    btRigidBody& body = *slot_->body;
    const btVector3 f = ToBt(force);
    // Bullet wants the lever arm from the centre of mass in world axes, not the world point
    // itself. A point at the centre gives a zero arm and so no spin.
    const btVector3 rel = ToBt(worldPoint) - body.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body.applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            body.applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            body.applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            body.applyImpulse(f * mass_, rel);
            break;
    }
    body.activate(true);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!Finite(torque)) {
        Log::Errorf("Rigidbody on '{}': AddTorque needs a finite vector", Object().Name());
        return;
    }
    // Frozen rotation also stops torques here, so they do not wake the body for nothing.
    if (!slot_ || isKinematic_ || freezeRotation_) return;
    btRigidBody& body = *slot_->body;
    btVector3 t = ToBt(torque);
    // Acceleration and velocity change ignore the inertia: scale by it.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        const btMatrix3x3& invInertia = body.getInvInertiaTensorWorld();
        // Bullet multiplies a torque by the inverse inertia, so multiplying by the inertia first
        // leaves the requested angular change. A zero determinant means the matrix has no inverse,
        // and the torque is passed on unscaled.
        if (invInertia.determinant() != 0) t = invInertia.inverse() * t;
    }
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration:
            body.applyTorque(t);
            break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange:
            body.applyTorqueImpulse(t);
            break;
    }
    body.activate(true);
}

void Rigidbody::MovePosition(Vec3 position) {
    if (!Finite(position)) {
        Log::Errorf("Rigidbody on '{}': MovePosition needs a finite position", Object().Name());
        return;
    }
    if (!slot_) {
        Object().SetPosition(position);
        return;
    }
    // Only a request is recorded; the transform does not change yet. A second call before the
    // request is used replaces the first.
    slot_->hasMovePosition = true;
    slot_->movePosition = position;
}

void Rigidbody::MoveRotation(Quat rotation) {
    // A quaternion of almost no length has no direction to normalise and would produce NaN.
    if (!BulletMath::Finite(rotation) || glm::length(rotation) < 1e-6f) {
        Log::Errorf("Rigidbody on '{}': MoveRotation needs a valid rotation", Object().Name());
        return;
    }
    if (!slot_) {
        Object().SetRotation(rotation);
        return;
    }
    slot_->hasMoveRotation = true;
    slot_->moveRotation = glm::normalize(rotation);
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    // Linear velocity plus spin crossed with the arm: a spin of (0,0,2) and an arm of (1,0,0) add
    // (0,2,0).
    if (!slot_) return velocity_ + glm::cross(angularVelocity_, worldPoint - WorldCenterOfMass());
    const btRigidBody& body = *slot_->body;
    // Despite its name, the Bullet call takes an offset from the centre of mass in world axes.
    return FromBt(body.getVelocityInLocalPoint(ToBt(worldPoint) - body.getCenterOfMassPosition()));
}

void Rigidbody::Teleport(Vec3 position, Quat rotation) {
    if (!Finite(position) || !BulletMath::Finite(rotation) || glm::length(rotation) < 1e-6f) {
        Log::Errorf("Rigidbody on '{}': Teleport needs a finite position and a valid rotation",
                    Object().Name());
        return;
    }
    // The transform is placed and both velocities are cleared before the world is told, so
    // TeleportBody sees the final state. For a kinematic body, the zero velocity also sets
    // stopKinematic, which makes the placement a jump.
    Object().SetPositionAndRotation(position, glm::normalize(rotation));
    SetVelocity(Vec3{0, 0, 0});
    SetAngularVelocity(Vec3{0, 0, 0});
    if (slot_) world_->TeleportBody(*this);
}

void Rigidbody::TeleportEuler(Vec3 position, Vec3 eulerDegrees) {
    Teleport(position, Math::Euler(eulerDegrees));
}

void Rigidbody::WakeUp() {
    if (slot_) slot_->body->activate(true);
}

void Rigidbody::Sleep() {
    if (!slot_ || isKinematic_ || !canSleep_) return;
    btRigidBody& body = *slot_->body;
    // Speeds are cleared first, so the body does not carry on with its old motion when something
    // wakes it.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::IsSleeping() const {
    return slot_ && !isKinematic_ && !slot_->body->isActive();
}

Vec3 Rigidbody::Position() const {
    if (!slot_ || slot_->dirty) return Object().Position();
    const btTransform& t = slot_->body->getWorldTransform();
    // The body's origin is the centre of mass, so the rotated offset is taken off to get the
    // object's origin: a body at (3,5,0), unrotated, with com (0,1,0) gives (3,4,0). com already
    // includes the scale.
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * slot_->com;
}

Quat Rigidbody::Rotation() const {
    if (!slot_ || slot_->dirty) return Object().Rotation();
    return FromBt(slot_->body->getWorldTransform().getRotation());
}

btRigidBody* Rigidbody::BulletBody() const {
    if (!slot_ || !world_) return nullptr;
    // The world may have changes waiting, and this call lets it apply them before the pointer is
    // handed out. PhysicsWorld is a friend and can change slot_ meanwhile, hence the second test.
    world_->EnsureBuilt();
    return slot_ ? slot_->body.get() : nullptr;
}
