/*
 * Registers the component types the traffic tests use and builds the boxes, bodies, zones and cars
 * they place in a TestWorld. AddBox is the common step: the other builders create and set up an
 * object, then give it its colliders through AddBox. No builder registers types, so a test's setup
 * calls RegisterTrafficForTests itself. The returned pointers are for setting up and checking;
 * callers do not free them.
 */
#include "TrafficTestSupport.h"

#include "cabin/Register.h"
#include "engine/anim/RegisterMedia.h"
#include "engine/packages/RegisterPackages.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/spline/SplineMover.h"
#include "engine/spline/SplinePath.h"
#include "engine/ui/RegisterUi.h"
#include "gameplay/FrontTrigger.h"
#include "gameplay/Register.h"
#include "gameplay/RegisterTraffic.h"
#include "gameplay/WheelRotation.h"

void RegisterTrafficForTests() {
    // A function-local static is initialised on the first call only, so later fixtures do not
    // register the same types again in the global registry.
    static const bool done = [] {
        TypeRegistry& reg = TypeRegistry::Global();
        RegisterUiTypes(reg);
        RegisterMediaTypes(reg);
        RegisterPhysicsTypes(reg);
        RegisterPackageTypes(reg);
        RegisterGameplayTypes(reg);
        RegisterTrafficAndDriverTypes(reg);
        RegisterCabinTypes(reg);
        return true;
    }();
    (void)done;
}

BoxCollider* AddBox(SceneObject& object, Vec3 size, bool trigger, Vec3 center) {
    auto* box = object.AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetCenter(center);
    box->SetIsTrigger(trigger);
    return box;
}

Rigidbody* KinematicBox(TestWorld& w, const std::string& name, const std::string& tag, Vec3 position,
                        Vec3 size, bool trigger) {
    SceneObject* o = w.Create(name);
    o->SetTag(tag);
    o->SetPosition(position);
    AddBox(*o, size, trigger);
    auto* body = o->AddComponent<Rigidbody>();
    // Kinematic, so the box stays where a test puts it and moves when the test sets its position.
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    return body;
}

BoxCollider* Zone(TestWorld& w, const std::string& name, const std::string& tag, Vec3 position, Vec3 size) {
    SceneObject* o = w.Create(name);
    o->SetTag(tag);
    o->SetPosition(position);
    // No Rigidbody is added here; the object that enters brings one.
    return AddBox(*o, size, true);
}

TrafficCar AddTrafficCar(TestWorld& w, SplinePath* path, const std::string& name, float distance, bool loop) {
    TrafficCar c;
    c.car = w.Create(name);
    c.car->SetTag("Traffic");
    c.mover = c.car->AddComponent<SplineMover>();
    c.mover->path = path;
    c.mover->speed = 5.0f;
    c.mover->loop = loop;
    // The car gets no position of its own here; its place comes from this distance along the path.
    c.mover->distance = distance;
    c.body = c.car->AddComponent<Rigidbody>();
    c.body->SetUseGravity(false);
    AddBox(*c.car, {2, 1.5f, 4}, false);
    // Centred 3 ahead and 2 deep, the trigger begins at 2, exactly where the 4-unit solid body
    // ends.
    c.volume = AddBox(*c.car, {2, 2, 2}, true, {0, 0, 3});
    c.guard = c.car->AddComponent<FrontTrigger>();
    c.wheel = w.Create("Wheel", c.car)->AddComponent<WheelRotation>();
    return c;
}
