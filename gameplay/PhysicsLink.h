// PhysicsLink: the few things route play does with rigid bodies and box
// colliders, in one place: the other collider's object in a trigger
// callback, a passenger's carried and free modes, a bus made kinematic for a
// cut scene, and a bus's speed for the stopped test. Objects without a body
// or collider are left alone.
#pragma once

#include "engine/core/Ref.h"

#include <vector>

class Collider;
class SceneObject;

class PhysicsLink {
  public:
    // The scene object of the collider that touched a trigger volume.
    static SceneObject& ObjectOf(Collider& collider);

    // Carried: kinematic and without gravity; free: dynamic with gravity.
    static void SetBodyCarried(SceneObject& object, bool carried);
    static void SetBodyKinematic(SceneObject& object, bool kinematic);
    // The object's box collider: a trigger volume or a solid; on or off.
    static void SetColliderTrigger(SceneObject& object, bool trigger);
    static void SetColliderEnabled(SceneObject& object, bool enabled);

    // Length of the rigid body's velocity in world units per second (0 without a body).
    static float Speed(const SceneObject& object);

    // A traffic line's own colliders (a junction's stop line, a gate's hold
    // line), looked up once: on while the line is closed.
    class LineColliders {
      public:
        void Find(SceneObject& line);
        // Changes only the colliders not already in that state.
        void SetClosed(bool closed) const;

      private:
        std::vector<Ref<Collider>> colliders_;
    };
};
