/*
 * Moves one passenger by two flags and a waypoint index. A Movement call raises a flag, Update
 * then turns and steps the passenger toward the current waypoint each frame, and entering a
 * "wayPoint" volume moves the index up while boarding or down while alighting. The Movement calls
 * leave the index as it is, so their caller has to set it to suit. Boarding ends at index 7 and
 * alighting at -1, where Update lowers the flag again.
 */
#include "gameplay/PassengerController.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "gameplay/PhysicsLink.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr const char* kAniSpeed = "aniSpeed";
}  // namespace

void PassengerController::SetAniSpeed(float value) {
    if (Animator* a = anim.Get()) a->SetFloat(kAniSpeed, value);
}

SceneObject* PassengerController::Waypoint(int32_t index) const {
    // The sign is tested first, since a negative index cast to size_t would become huge. An empty
    // reference also gives nullptr, so Update handles it like an index off the path.
    if (index < 0 || static_cast<size_t>(index) >= wayPoints.size()) return nullptr;
    return wayPoints[static_cast<size_t>(index)].Get();
}

void PassengerController::TurnToward(const SceneObject& point) {
    SceneObject& self = Object();
    const Vec3 to = point.Position() - self.Position();
    // Facing a point straight above or below (or on the spot) keeps the heading.
    float heading = initRotation.y;
    // Heading 0 faces +z and 90 faces +x, hence atan2(x, z). Pitch and roll come from
    // initRotation, which drops any tilt picked up on the way.
    if (to.x * to.x + to.z * to.z > 1e-12f)
        heading = Math::NormalizeAngle(std::atan2(to.x, to.z) * Math::Rad2Deg);
    self.SetEulerAngles({initRotation.x, heading, initRotation.z});
    initRotation.y = heading;
}

void PassengerController::StepToward(const SceneObject& point, float rate) {
    SceneObject& self = Object();
    // Covers a share of the remaining distance, so the passenger slows on approach, and the clamp
    // prevents overshooting on a long frame. At rate 0.1 and a 0.02 s frame, 10 m shrinks by 2 cm.
    const float f = Math::Clamp01(GetTime().DeltaTime() * rate);
    const Vec3 p = self.Position();
    self.SetPosition(p + (point.Position() - p) * f);
}

void PassengerController::SetCarried(bool carried) {
    PhysicsLink::SetBodyCarried(Object(), carried);
    PhysicsLink::SetColliderTrigger(Object(), carried);
}

void PassengerController::SetColliderEnabled(bool enabled) {
    PhysicsLink::SetColliderEnabled(Object(), enabled);
}

void PassengerController::MovementTowardbus(std::vector<Ref<SceneObject>> points) {
    wayPoints = std::move(points);
    inSideBus = true;
    SetAniSpeed(0.3f);
}

void PassengerController::MovementOutwardFromBus(std::vector<Ref<SceneObject>> sideObject) {
    // Undoes the switch-off made when the passenger sat down.
    SetColliderEnabled(true);
    // Appending keeps the points of earlier alightings at the front, which is where Update picks
    // from.
    dropPoints.insert(dropPoints.end(), sideObject.begin(), sideObject.end());
    outsideBus = true;
    SetAniSpeed(0.3f);
}

void PassengerController::IdleAnimation() {
    SetAniSpeed(0.0f);
}

void PassengerController::Start() {
    dropPoints.clear();
    // Sets the pitch and roll that TurnToward will keep from here on.
    initRotation = Object().EulerAngles();
    SetAniSpeed(0.0f);
}

void PassengerController::OnEnable() {
    SetAniSpeed(0.0f);
}

void PassengerController::Update() {
    // 1. Walking in along the boarding path.
    if (inSideBus) {
        if (SceneObject* point = Waypoint(currentWaypoint)) {
            TurnToward(*point);
            switch (currentWaypoint) {
                case 0:
                    // The walking animation carries the passenger into the first volume.
                    break;
                case 1:
                    SetAniSpeed(0.6f);
                    // Turns gravity off so that the body does not fall against the positions
                    // StepToward sets. The state lasts through the ride until the last step out
                    // frees the passenger.
                    SetCarried(true);
                    StepToward(*point, speed);
                    break;
                case 2:
                    SetAniSpeed(0.3f);
                    StepToward(*point, speed);
                    break;
                case 3:
                    SetAniSpeed(0.6f);
                    StepToward(*point, speed);
                    break;
                default:  // 4 and on
                    SetAniSpeed(0.3f);
                    StepToward(*point, speed);
                    break;
            }
        } else if (currentWaypoint == 7) {
            // Seated.
            inSideBus = false;
            SetColliderEnabled(false);
            SetAniSpeed(1.0f);
        } else {
            // Past the end of the path: standing in the bus.
            SetAniSpeed(0.0f);
        }
    }

    // 2. Walking out, back through the boarding path.
    if (outsideBus) {
        if (currentWaypoint >= 0) {
            if (SceneObject* point = Waypoint(currentWaypoint)) {
                SetColliderEnabled(true);
                TurnToward(*point);
                SetAniSpeed(0.3f);
                StepToward(*point, kWalkOutRate);
            } else {
                // An index past the end of the path: the passenger stands.
                SetAniSpeed(0.0f);
            }
        } else if (currentWaypoint == -1) {
            // Off the bus: one step toward a drop point of the first alighting,
            // then the walking animation carries the passenger on.
            const int choices = static_cast<int>(std::min<size_t>(dropPoints.size(), 3));
            // Stays null when there are no drop points; the passenger is then freed without
            // turning or stepping.
            SceneObject* drop = nullptr;
            if (choices > 0)
                drop = dropPoints[static_cast<size_t>(GetEngine().GetRandom().Range(0, choices))].Get();
            if (drop) TurnToward(*drop);
            SetAniSpeed(0.3f);
            SetCarried(false);
            if (drop) StepToward(*drop, speed);
            // Together with clearing outsideBus, this makes the branch run once per walk out. The
            // delayed call names its method by string, so a rename of IdleAnimation has to be
            // repeated here.
            currentWaypoint = -2;
            DelayedCall("IdleAnimation", 3.0f);
            outsideBus = false;
        }
    }

    // 3. The cool-down runs out.
    if (deley >= 0.0f) deley -= GetTime().DeltaTime();
}

void PassengerController::EnterVolume(const SceneObject& volume) {
    if (!volume.CompareTag("wayPoint")) return;
    // After a counted entry deley has to fall from 1.0 to 0.5, about half a second, so overlapping
    // volumes do not advance the index twice. Walking out has no such wait: each entry lowers the
    // index, and leaving point 0 gives -1.
    if (deley <= 0.5f && inSideBus) {
        deley = 1.0f;
        ++currentWaypoint;
    }
    if (outsideBus) --currentWaypoint;
}

void PassengerController::OnTriggerEnter(Collider& other) {
    EnterVolume(PhysicsLink::ObjectOf(other));
}
