// Shared helpers of the traffic, driver and fade tests: the registrations
// that delayed calls and the bus controller's door calls need, and builders
// for bodies and trigger volumes.
#pragma once

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestWorld.h"

#include <string>

class FrontTrigger;
class SplineMover;
class SplinePath;
class WheelRotation;

// Registers the engine's, the route-play, the traffic and the cabin classes with the global registry (once).
void RegisterTrafficForTests();

// A box collider on `object`.
BoxCollider* AddBox(SceneObject& object, Vec3 size, bool trigger, Vec3 center = {0, 0, 0});

// A kinematic body with one solid box, tagged `tag`, at `position`.
Rigidbody* KinematicBox(TestWorld& w, const std::string& name, const std::string& tag, Vec3 position,
                        Vec3 size = {1, 1, 1}, bool trigger = false);

// A static trigger volume tagged `tag` at `position`.
BoxCollider* Zone(TestWorld& w, const std::string& name, const std::string& tag, Vec3 position,
                  Vec3 size = {2, 2, 2});

// A traffic car as the tests build it: a 2 x 1.5 x 4 body (a dynamic body
// without gravity) and a 2 x 2 x 2 front volume from 2 to 4 units ahead of its
// centre, a path mover driving 5 units a second, the traffic guard and one
// wheel.
struct TrafficCar {
    SceneObject* car = nullptr;
    SplineMover* mover = nullptr;
    Rigidbody* body = nullptr;
    BoxCollider* volume = nullptr;
    FrontTrigger* guard = nullptr;
    WheelRotation* wheel = nullptr;
};
TrafficCar AddTrafficCar(TestWorld& w, SplinePath* path, const std::string& name, float distance, bool loop);
