// Helpers for the physics tests: a component that logs every trigger and
// collision callback, and builders for the usual objects.
#pragma once

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "support/TestWorld.h"

#include <string>
#include <vector>

// Appends "<object>:<Enter|Stay|Exit|Collision>:<other object>" to one shared list.
class CallbackLog : public Component {
  public:
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    void OnTriggerEnter(Collider& other) override { Add("Enter", other.Object().Name()); }
    void OnTriggerStay(Collider& other) override { Add("Stay", other.Object().Name()); }
    void OnTriggerExit(Collider& other) override { Add("Exit", other.Object().Name()); }
    void OnCollisionEnter(const Collision& c) override {
        Add("Collision", c.object->Name());
        lastCollision = c;
    }
    Collision lastCollision;

  private:
    void Add(const char* what, const std::string& other) {
        Lines().push_back(Object().Name() + ":" + what + ":" + other);
    }
};

struct PhysicsFixture {
    // Frames of exactly one physics step each.
    TestWorld world{0.02f};

    PhysicsFixture() {
        RegisterPhysicsTypes(TypeRegistry::Global());
        CallbackLog::Lines().clear();
    }
    PhysicsWorld& physics() { return world.engine().GetSystem<PhysicsWorld>(); }

    // A box collider on a new object (with a log when `logged`).
    BoxCollider* Box(const std::string& name, Vec3 position, Vec3 size, bool trigger, bool logged = true,
                     SceneObject* parent = nullptr) {
        SceneObject* o = world.Create(name, parent);
        o->SetPosition(position);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        if (logged) o->AddComponent<CallbackLog>();
        return box;
    }
    // A body with one box collider.
    Rigidbody* Body(const std::string& name, Vec3 position, Vec3 size, bool kinematic, bool trigger = false,
                    bool logged = true) {
        BoxCollider* box = Box(name, position, size, trigger, logged);
        auto* rb = box->Object().AddComponent<Rigidbody>();
        rb->SetIsKinematic(kinematic);
        if (kinematic) rb->SetUseGravity(false);
        return rb;
    }
    // A flat static floor whose top is at y = 0.
    BoxCollider* Floor(float half = 50.0f) {
        return Box("floor", {0, -0.5f, 0}, {2 * half, 1, 2 * half}, false, false);
    }

    std::vector<std::string> TakeLines() {
        std::vector<std::string> out;
        out.swap(CallbackLog::Lines());
        return out;
    }
};
