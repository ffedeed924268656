// DistantTraffic: the traffic far from the player drives without the physics.
//
// A traffic vehicle (FrontTrigger on a SplineMover) within `nearDistance` of
// the player's bus, or within `gateDistance` of a gate (GateStopBarrier), drives
// with its colliders and body, as everywhere before; one further than
// `farDistance` from the bus and away from the gates is taken off the physics
// (FrontTrigger::SetDistant) and keeps going along its path. Between the two
// distances a vehicle keeps the way it drives, so one on the edge does not
// switch back and forth.
//
// What a distant vehicle's front volume would meet, this component works out
// along the paths instead and tells the vehicle as an unseen blocker: the
// vehicle ahead on the same path when its body reaches into the volume, and a
// closed junction stop line or gate hold line (TrafficSignal, GateTrafficLine)
// that the path runs through. A vehicle near the bus also hears about a
// distant one ahead of it, which its volume cannot see. Vehicles of crossing
// streets are kept apart by the stop lines, which take turns; the bus is
// always near. Far away there is no one to see the wheels turn.
//
// Without a bus on show (the menus, a level's first frames) every vehicle
// drives with the physics.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <vector>

class BoxCollider;
class Collider;
class FrontTrigger;
class SplineMover;
class SplinePath;

class DistantTraffic : public Component {
  public:
    float nearDistance = 90.0f;  // metres from the bus within which a vehicle drives with the physics
    float farDistance = 110.0f;  // ... and beyond which it drives without
    float gateDistance = 60.0f;  // metres from a gate's middle within which it always drives with the physics

    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;

    // How many vehicles drive without the physics now.
    int DistantCount() const;

  private:
    struct Car {
        Ref<FrontTrigger> guard;
        Ref<SplineMover> mover;
        // Along the vehicle's heading from its middle: the front volume's near
        // and far ends, and the body's rear and front.
        float volumeFrom = 0.0f, volumeTo = 0.0f, bodyRear = 0.0f, bodyFront = 0.0f;
        size_t lane = 0;  // index into lanes_
    };
    struct Line {
        size_t line = 0;    // index into lines_
        float from = 0.0f;  // where the path enters the line's box
        float to = 0.0f;    // and leaves it
    };
    struct Lane {
        Ref<SplinePath> path;
        float length = 0.0f;
        std::vector<size_t> cars;  // indices into cars_, in order along the path on each step
        std::vector<Line> lines;
    };
    // What a step looks at, gathered once at its start.
    struct Now {
        FrontTrigger* guard = nullptr;  // null: gone or switched off
        float at = 0.0f;                // distance along its path
    };

    void Collect();
    void FindLines(Lane& lane, const std::vector<BoxCollider*>& lines) const;
    bool LineAhead(const Lane& lane, const Car& car, float at) const;
    void DriveLane(Lane& lane);

    std::vector<Car> cars_;
    std::vector<Lane> lanes_;
    std::vector<Vec3> gates_;
    std::vector<Ref<Collider>> lines_;  // on while the line is closed
    std::vector<char> closed_;          // each line, on this step
    std::vector<Now> now_;              // each car, on this step
    size_t step_ = 0;
    static constexpr size_t kLookEvery = 5;
    bool collected_ = false;
};
