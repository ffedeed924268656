// Rigidbody: makes an object a simulated body. Its colliders, and those of its
// children that have no body of their own, form its shape.
//
// A dynamic body is moved by the simulation: after every physics step its pose
// is written to the object's transform. A kinematic body follows its
// transform wherever code, animations or tweens put it, and pushes dynamic
// bodies out of its way. Placing the object of a dynamic body from code (a
// teleport) is honoured on the next step; its velocity is kept unless the
// caller sets it too (Teleport does both).
//
// Velocities are in world units per second (angular: radians per second),
// in world axes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class PhysicsWorld;
class btRigidBody;
namespace physics_detail {
struct BodySlot;
}

enum class ForceMode {
    Force,           // continuous, in newtons: applied over the next step
    Acceleration,    // continuous, ignoring mass
    Impulse,         // instant, in newton-seconds
    VelocityChange,  // instant, ignoring mass
};

class Rigidbody final : public Component {
  public:
    Rigidbody() { MarkKind(kKindRigidbody); }
    // Copies carry the settings and the velocity; the copy joins the world on its own.
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // --- Settings ------------------------------------------------------------
    // Setting the velocity of a kinematic body has no effect on its motion;
    // reading it gives the speed at which its transform moved it in the last
    // step. Setting it to zero makes the body's next placement a jump with no
    // speed (as a teleport should be).
    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 velocity);
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    // In kilograms, above 0.
    float Mass() const { return mass_; }
    void SetMass(float mass);
    // Share of the velocity lost per second: 0 keeps it, larger values brake harder.
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    // No turning from contacts or torques (walking figures, upright vehicles).
    bool FreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    // A body at rest may sleep (it wakes when touched, pushed or placed).
    bool CanSleep() const { return canSleep_; }
    void SetCanSleep(bool canSleep);

    // Centre of mass in the object's own space. By default it is the volume
    // centre of the body's solid colliders; setting it fixes it there.
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(Vec3 localPoint);
    void ResetCenterOfMass();
    Vec3 WorldCenterOfMass() const;
    // Principal moments of inertia about the centre of mass (body axes).
    Vec3 InertiaTensor() const;

    // --- Motion ----------------------------------------------------------------
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Moves the body to the pose during the next step (a kinematic body
    // sweeps there and pushes what is in the way); the transform follows
    // after the step.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);
    // Velocity of the body at a world point (linear plus angular part).
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    // Places the object and the body at once and stops it.
    void Teleport(Vec3 position, Quat rotation);
    // Teleport with Euler angles in degrees (for scene events and the automation protocol).
    void TeleportEuler(Vec3 position, Vec3 eulerDegrees);
    void WakeUp();
    void Sleep();
    bool IsSleeping() const;
    // The pose of the object as the simulation holds it (after the last step).
    Vec3 Position() const;
    Quat Rotation() const;

    // --- Engine-internal (engine packages only; game code never uses these) -----
    // The Bullet body while this component is active and enabled (nullptr
    // otherwise). It is made when the component is enabled and freed when it
    // is disabled or destroyed, so never keep it across frames. Its world
    // transform is at the centre of mass (see CenterOfMass()).
    btRigidBody* BulletBody() const;
    PhysicsWorld* World() const { return slot_ ? world_ : nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool freezeRotation_ = false;
    bool canSleep_ = true;
    bool hasCenterOfMass_ = false;
    Vec3 centerOfMass_{0, 0, 0};
    // Kept while the body is out of the world (and handed to it on joining).
    Vec3 velocity_{0, 0, 0};
    Vec3 angularVelocity_{0, 0, 0};

    PhysicsWorld* world_ = nullptr;             // valid while slot_ is set
    physics_detail::BodySlot* slot_ = nullptr;  // the world's record, while in the world
};
