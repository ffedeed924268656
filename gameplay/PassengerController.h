// PassengerController: walks one passenger along the bus's boarding path into
// the bus, lets it sit, walks it back out at the destination and sends it on
// toward one of the stop's drop points.
//
// It is driven by its waypoint index `currentWaypoint`, which the bus stops
// set at the key moments (0 on a reset, 4 to start the walk out, 5 standing
// in the bus, 7 seated) and the "wayPoint" trigger volumes along the path
// advance. -1 means the walk out has passed the first waypoint (the final
// step toward a drop point follows), -2 that the walk is done. An index
// outside the path counts as past its end; the walker never reads outside it.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <cstdint>
#include <vector>

class PassengerController : public Component {
  public:
    Ref<Animator> anim;                        // float parameter "aniSpeed"
    float speed = 0.1f;                        // rate of the steps toward waypoints and drop points
    bool inSideBus = false;                    // walking into the bus
    bool outsideBus = false;                   // walking out of the bus
    int32_t currentWaypoint = 0;               // waypoint index (see above)
    std::vector<Ref<SceneObject>> wayPoints;   // the boarding path
    std::vector<Ref<SceneObject>> dropPoints;  // drop points collected at alighting; never emptied
    float deley = 1.0f;                        // cool-down; a waypoint counts only at 0.5 or less
    Vec3 initRotation{0, 0, 0};                // pitch and roll kept on turning; last heading

    // Operations the bus stops call.
    void MovementTowardbus(std::vector<Ref<SceneObject>> points);
    void MovementOutwardFromBus(std::vector<Ref<SceneObject>> sideObject);
    void IdleAnimation();

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    // The work of a trigger entry, given the object of the volume entered.
    void EnterVolume(const SceneObject& volume);

    // The rate of the walk out through the boarding path.
    static constexpr float kWalkOutRate = 1.5f;

  private:
    void SetAniSpeed(float value);
    // Faces `point`, keeping pitch and roll; the new heading goes into initRotation.
    void TurnToward(const SceneObject& point);
    // Covers the fraction clamp01(frame time x rate) of the way to `point`.
    void StepToward(const SceneObject& point, float rate);
    // Carried inside the bus (kinematic, no gravity, trigger collider) or free outside it.
    void SetCarried(bool carried);
    void SetColliderEnabled(bool enabled);
    // The waypoint at `index`, or nullptr when the index lies outside the path.
    SceneObject* Waypoint(int32_t index) const;
};
