// FrontTrigger: on a traffic vehicle that drives along an authored path
// (SplineMover). A trigger volume at its front stops the vehicle while the
// player's bus ("Player"), another traffic vehicle ("Traffic"), a closed
// stop line at a junction (TrafficSignal) or a closed hold line at a gate
// (GateTrafficLine) is in it (but not another vehicle heading the other way,
// as one turning round at its path's end), and lets it go again half a
// second after the way is clear. While it waits the path mover is paused, the
// body is kinematic and the wheels stop spinning. The vehicle is kept upright:
// the path may turn its heading, but its pitch and roll stay as they were when
// it started.
//
// Far from the player a vehicle drives without the physics (DistantTraffic):
// its colliders and body are off, its wheels stand still, and what would be in
// its front volume is told to it as an unseen blocker instead.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <vector>

class Collider;
class Rigidbody;
class SceneObject;
class SplineMover;
class WheelRotation;

class FrontTrigger : public Component {
  public:
    float delay = -1.0f;         // seconds left before the vehicle moves on; -1: no restart pending
    Vec3 initRotation{0, 0, 0};  // start pitch and roll (degrees); the heading part holds the last heading

    static constexpr float kNoRestart = -1.0f;
    static constexpr float kRestartDelay = 0.5f;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Whether a collider reported to this vehicle is a blocker in its front volume.
    static bool IsBlocker(const Collider& other);
    // Whether it is another traffic vehicle heading the other way (more than about 120 degrees off this
    // one's heading), which does not hold this one.
    bool Oncoming(const Collider& other) const;
    static constexpr float kOncoming = -0.5f;

    // Off the physics (colliders and body off, wheels still) or back on it. A
    // vehicle waiting when it comes back moves on after the usual delay unless
    // its front volume finds a blocker again.
    void SetDistant(bool distant);
    bool IsDistant() const { return distant_; }
    // A blocker the physics does not see (a distant vehicle ahead on the path,
    // a closed line ahead of a distant vehicle) is in the front volume, or no
    // longer: held and let go as for a blocker the volume reports.
    void SetUnseenBlocker(bool blocked);

  private:
    // Path mover, body and wheels: held (blocked) or let go.
    void Hold(bool held);
    // What Hold works on, looked up once (again for a copy on another object):
    // a held vehicle hears about its blocker on every physics step.
    void FindParts();
    // The shown wheels turn or stand still.
    void ShowWheelsTurning(bool turning);

    const SceneObject* partsOf_ = nullptr;
    // The object's placement count just after the last upright pass: while
    // nothing has moved it since (a waiting vehicle at the top of the scene),
    // it is still upright.
    uint64_t uprightPose_ = ~uint64_t{0};
    Quat uprightRotation_{0.0f, 0.0f, 0.0f, 0.0f};  // the level heading initRotation.y was worked out from
    Ref<SplineMover> mover_;
    Ref<Rigidbody> body_;
    std::vector<Ref<WheelRotation>> wheels_;  // every wheel among the parts, shown or not
    std::vector<Ref<Collider>> colliders_;    // every collider among the parts
    std::vector<Ref<Collider>> switchedOff_;  // the colliders SetDistant switched off
    bool bodySwitchedOff_ = false;            // and the body
    bool distant_ = false;
    bool unseen_ = false;  // an unseen blocker holds the vehicle
};
