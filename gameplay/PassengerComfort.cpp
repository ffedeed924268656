/*
 * Turns the motion of the bus's rigid body into comfort points lost or won back while passengers
 * ride. FixedUpdate clears the record when a ride begins, then Measure compares the body's
 * velocity with the one stored a step earlier and sends each cost to Charge. Charge lowers the
 * PlayerController's comfort and updates the totals, the running event and the notice together;
 * the ranking and text functions only read these. OnCollisionEnter just raises a flag, which a
 * later Measure turns into a timed window. Start has to run first, because it collects the road
 * rectangles and doors that the moving checks test against.
 */
#include "gameplay/PassengerComfort.h"

#include "cabin/PassengerAndLagguageDoorAnimation.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/packages/vehicle/VehicleController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/PassengerController.h"
#include "gameplay/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Rules = ComfortRules;

Vec3 Flat(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

// A place that moved further than its speed allows was put there (a bus set
// down at a start point, or moved by a tool): no pull to feel.
constexpr float kJumpTolerance = 1.0f;  // metres per step

// The root itself counts as part, and a null object yields false.
bool IsPartOf(const SceneObject* object, const SceneObject& root) {
    for (const SceneObject* o = object; o; o = o->Parent())
        if (o == &root) return true;
    return false;
}

// Whole points as the player reads them: "−4" (U+2212, the minus sign).
std::string Minus(int points) {
    return "\xE2\x88\x92" + std::to_string(points);
}

}  // namespace

const char* PassengerComfort::CauseName(Cause cause) {
    switch (cause) {
        case Cause::HardBraking:
            return "Hard braking";
        case Cause::HardAcceleration:
            return "Hard acceleration";
        case Cause::SharpCornering:
            return "Sharp cornering";
        case Cause::Touch:
            return "Bump";
        case Cause::Crash:
            return "Crash";
        case Cause::DoorOpen:
            return "Door open";
        case Cause::OffRoad:
            return "Kerb or grass";
    }
    return "Discomfort";
}

// NaN is caught first because std::clamp would let it through and the cast to an integer would
// then be undefined. For example, 1001 at comfort 75 gives 375.375, paid as 375. The floor also
// rounds a negative amount down, so -100 at 75 gives -38.
int32_t PassengerComfort::ComfortMoney(int32_t jobMoney, float comfort) {
    const double share = std::isnan(comfort) ? 0.0 : std::clamp(static_cast<double>(comfort), 0.0, 100.0);
    const double money = std::floor(static_cast<double>(jobMoney) * share / 200.0);
    return static_cast<int32_t>(std::clamp(money, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// The half-point threshold matches the rounding in CausesLine: 0.5 rounds to 1, so no listed cause
// reads as zero. The stable sort leaves equal costs in enum order, and a negative count means no
// limit.
std::vector<PassengerComfort::CauseCost> PassengerComfort::TopCauses(int count) const {
    std::vector<CauseCost> causes;
    for (int i = 0; i < kCauses; ++i)
        if (totals_[static_cast<size_t>(i)] >= 0.5f)
            causes.push_back({static_cast<Cause>(i), totals_[static_cast<size_t>(i)]});
    std::stable_sort(causes.begin(), causes.end(),
                     [](const CauseCost& a, const CauseCost& b) { return a.points > b.points; });
    if (count >= 0 && causes.size() > static_cast<size_t>(count)) causes.resize(static_cast<size_t>(count));
    return causes;
}

std::string PassengerComfort::CausesLine() const {
    const std::vector<CauseCost> causes = TopCauses(3);
    if (causes.empty()) return "A smooth ride: nothing upset the passengers";
    std::string line;
    for (const CauseCost& c : causes) {
        if (!line.empty()) line += "   ";
        line += CauseName(c.cause);
        line += " ";
        line += Minus(static_cast<int>(std::lround(c.points)));
    }
    return line;
}

std::string PassengerComfort::NoticeText(const Notice& notice) {
    // An event's first step may cost only a few hundredths of a point, which would round to 0,
    // hence the minimum of 1.
    return std::string(CauseName(notice.cause)) + " " +
           Minus(std::max(1, static_cast<int>(std::lround(notice.points))));
}

// --- Lifecycle ------------------------------------------------------------------

void PassengerComfort::Start() {
    CollectRoads();
    doors_.clear();
    // The tag search covers the whole scene, so doors of other buses have to be filtered out by
    // walking up their parents.
    for (const char* tag : {"Door", "Door_Lagguage"})
        for (SceneObject* door : GetScene().FindAllWithTag(tag))
            if (IsPartOf(door, Object())) doors_.emplace_back(door);
}

void PassengerComfort::OnEnable() {
    // Without this, the first step after a pause would compare against a stale velocity and place.
    // Clearing onBoard_ as well makes the next step with passengers aboard count as a new ride.
    measured_ = false;
    onBoard_ = false;
}

void PassengerComfort::CollectRoads() {
    roadAreas_.clear();
    for (const Ref<SceneObject>& group : roads) {
        const SceneObject* parent = group.Get();
        if (!parent) continue;
        for (int i = 0; i < parent->ChildCount(); ++i) {
            const SceneObject* road = parent->GetChild(i);
            const BoxCollider* box = road ? road->GetComponent<BoxCollider>() : nullptr;
            if (!box) continue;
            RoadArea area;
            // The rectangle is taken in world space once, at Start, so a road moved later is still
            // tested at its old place. The heading is flattened, and the scale is made positive so
            // that a mirrored road keeps a valid width: size 10 at scale -2 gives a half width of
            // 10.
            area.centre = road->TransformPoint(box->Center());
            area.along = Math::Normalize(Flat(road->Forward()));
            const Vec3 scale = road->LossyScale();
            area.halfWidth = 0.5f * box->Size().x * std::fabs(scale.x);
            area.halfLength = 0.5f * box->Size().z * std::fabs(scale.z);
            roadAreas_.push_back(area);
        }
    }
}

PlayerController* PassengerComfort::Controller() {
    if (!controller_) controller_ = GetComponent<PlayerController>();
    return controller_.Get();
}

Rigidbody* PassengerComfort::Body() {
    if (!body_) body_ = GetComponent<Rigidbody>();
    return body_.Get();
}

bool PassengerComfort::PassengersOnBoard() const {
    const PlayerController* pc = controller_.Get();
    // A const method cannot fill the cache that Controller() keeps, so it looks the component up
    // itself while the cache is empty.
    if (!pc) pc = GetComponent<PlayerController>();
    return pc && pc->sitPessenger && !pc->iSCutScene;
}

// --- Costs ----------------------------------------------------------------------

void PassengerComfort::Charge(Cause cause, float points) {
    // Written as a negation so that NaN is rejected along with zero and negative costs.
    if (!(points > 0.0f)) return;
    PlayerController* pc = Controller();
    if (!pc) return;
    const double now = GetTime().GameTime();
    const size_t i = static_cast<size_t>(cause);
    // Has to be decided before lastCost_ and notice_ are overwritten below. A change of cause
    // raises the serial, but a cause's sum restarts only after its own gap: braking 2, cornering
    // 1, braking 1 within a second gives three serials, and the last notice shows 3.
    const bool newEvent = now - lastCost_[i] > Rules::kEventGap || notice_.cause != cause;
    if (now - lastCost_[i] > Rules::kEventGap) event_[i] = 0.0f;
    event_[i] += points;
    totals_[i] += points;
    lastCost_[i] = now;
    lastAnyCost_ = now;
    // The totals take the full cost even when comfort has less left to give. Comfort that reaches
    // 0 stays there as far as Measure goes, since its recovery needs a value above 0.
    pc->pessengerComfort = std::max(0.0f, pc->pessengerComfort - points);
    if (newEvent) ++notice_.serial;
    notice_.cause = cause;
    notice_.points = event_[i];
    notice_.at = now;
}

void PassengerComfort::Forget() {
    totals_.fill(0.0f);
    event_.fill(0.0f);
    // A time far in the past makes the first cost of each cause open a new event. The notice is
    // left alone, so its serial keeps growing from ride to ride.
    lastCost_.fill(-1.0e9);
    lastAnyCost_ = -1.0e9;
    collisionUntil_ = -1.0e9;
    collisionPending_ = false;
    along_ = across_ = 0.0f;
}

bool PassengerComfort::OnRoad(Vec3 point) const {
    auto inside = [&point](const RoadArea& r) {
        const Vec3 d = Flat(point - r.centre);
        const float a = glm::dot(d, r.along);
        // The road's heading turned a quarter: (0,0,1) becomes (1,0,0). Height plays no part, so a
        // point above or below a road counts as on it.
        const float side = glm::dot(d, Vec3{r.along.z, 0.0f, -r.along.x});
        return std::fabs(a) <= r.halfLength && std::fabs(side) <= r.halfWidth;
    };
    // The wheels are mostly on the piece of road the last one was found on.
    if (lastRoadArea_ < roadAreas_.size() && inside(roadAreas_[lastRoadArea_])) return true;
    for (size_t i = 0; i < roadAreas_.size(); ++i)
        if (inside(roadAreas_[i])) {
            lastRoadArea_ = i;
            return true;
        }
    return false;
}

bool PassengerComfort::AnyWheelOffRoad() {
    if (roadAreas_.empty()) return false;
    if (!vehicle_) vehicle_ = GetComponent<VehicleController>();
    const VehicleController* v = vehicle_.Get();
    // Without a vehicle or wheels, the bus's own position stands in for them. Otherwise a single
    // wheel outside all the rectangles is enough.
    if (!v || v->wheels.empty()) return !OnRoad(Object().Position());
    for (const VehicleWheel& wheel : v->wheels)
        if (!OnRoad(Object().TransformPoint(wheel.position))) return true;
    return false;
}

bool PassengerComfort::AnyDoorOpen() const {
    for (const Ref<SceneObject>& d : doors_) {
        const SceneObject* door = d.Get();
        if (!door || !door->ActiveInHierarchy()) continue;
        const auto* animation = door->GetComponent<PassengerAndLagguageDoorAnimation>();
        if (animation && animation->isOpened) return true;
    }
    return false;
}

void PassengerComfort::OnCollisionEnter(const Collision& collision) {
    if (!PassengersOnBoard()) return;
    const SceneObject* other = collision.object;
    // The road under the wheels, the bus's own parts and the passengers riding in it are no collisions.
    if (std::fabs(collision.normal.y) > 0.7f) return;
    if (IsPartOf(other, Object())) return;
    if (other && other->GetComponent<PassengerController>()) return;
    collisionPending_ = true;
}

void PassengerComfort::FixedUpdate() {
    const bool onBoard = PassengersOnBoard();
    if (onBoard && !onBoard_) Forget();  // passengers got on: a new ride
    onBoard_ = onBoard;
    Rigidbody* body = Body();
    if (!onBoard || !body) {
        // Drops the stored velocity, so the first step of the next ride only records and charges
        // nothing.
        measured_ = false;
        return;
    }
    Measure(GetTime().FixedDeltaTime());
}

void PassengerComfort::Measure(float dt) {
    Rigidbody* body = Body();
    const Vec3 velocity = Flat(body->Velocity());
    const Vec3 position = Object().Position();
    const double now = GetTime().GameTime();
    const bool known = measured_;
    const Vec3 before = lastVelocity_;
    const Vec3 from = lastPosition_;
    // The old values were copied just above, so storing the new ones here keeps the record current
    // through each early return below.
    lastVelocity_ = velocity;
    lastPosition_ = position;
    measured_ = true;
    if (!known || !(dt > 0.0f)) return;
    // Compares the real movement with the one the previous velocity predicts. At 20 m/s and a 0.02
    // s step that is 0.4 m, so a move of 5 m misses by 4.6 m and is skipped.
    if (Math::Length(Flat(position - from) - before * dt) > kJumpTolerance) {
        along_ = across_ = 0.0f;  // set down elsewhere
        return;
    }
    const Vec3 change = velocity - before;
    const float speed = Math::Length(velocity);

    // A collision: the velocity change beyond what the bus can do on its own,
    // added up over the steps of its contacts and charged once they are over.
    if (collisionPending_) {
        collisionPending_ = false;
        // A contact inside an open window extends it and keeps the sum; otherwise the sum starts
        // from zero.
        if (now > collisionUntil_) collisionJolt_ = 0.0f;
        collisionUntil_ = now + Rules::kCollisionSeconds;
    }
    if (collisionUntil_ > -1.0e8) {
        if (now <= collisionUntil_) {
            // At a 0.02 s step the allowance is 0.16 m/s, so a change of 2.16 adds 2.0. The return
            // below also skips door, road and recovery handling while the window is open.
            collisionJolt_ += std::max(0.0f, Math::Length(change) - Rules::kOwnDeceleration * dt);
            along_ = across_ = 0.0f;  // the jolt is the collision's, not the driving's
            return;
        }
        collisionUntil_ = -1.0e9;
        // A jolt of 2.5 costs 12 + 6 × 1 = 18, and the cap of 45 is reached at 7. From 0.3 up to
        // 1.5 the cost is a flat 3.
        if (collisionJolt_ >= Rules::kCrashJolt)
            Charge(Cause::Crash, std::min(Rules::kCrashCostMost,
                                          Rules::kCrashCost + Rules::kCrashCostPerJolt *
                                                                  (collisionJolt_ - Rules::kCrashJolt)));
        else if (collisionJolt_ >= Rules::kJoltIgnored)
            Charge(Cause::Touch, Rules::kTouchCost);
        collisionJolt_ = 0.0f;
    }

    // The pull along and across the bus, smoothed.
    const Vec3 forward = Math::Normalize(Flat(Object().Forward()));
    const Vec3 right{forward.z, 0.0f, -forward.x};
    const Vec3 accel = change / dt;
    // With a 0.02 s step each new reading moves the pull about 13% of the way. The cap at 1 stops
    // a long step from overshooting.
    const float k = std::min(1.0f, dt / Rules::kSmoothing);
    along_ += (glm::dot(accel, forward) - along_) * k;
    across_ += (glm::dot(accel, right) - across_) * k;
    // Braking slows the bus whichever way it rolls; a push the same way as the
    // motion is acceleration. Pulling away, the way is the selected direction.
    const float forwardSpeed = glm::dot(velocity, forward);
    if (!vehicle_) vehicle_ = GetComponent<VehicleController>();
    float way = forwardSpeed >= 0.0f ? 1.0f : -1.0f;
    if (std::fabs(forwardSpeed) < 0.5f && vehicle_) way = static_cast<float>(vehicle_->DrivingDirection());
    // Reversing at 3 m/s and braking pulls along_ to +4; way is -1, so slowing is +4 and it counts
    // as braking.
    const float slowing = -way * along_;
    const float beyondAlong = std::fabs(along_) - Rules::kLongitudinalLimit;
    // A pull of -4.5 while rolling forward is 2 beyond the limit and costs 1.25 × 2 = 2.5 points a
    // second. Cornering is tested separately, so braking in a bend can pay for both.
    if (beyondAlong > 0.0f) {
        if (slowing > 0.0f)
            Charge(Cause::HardBraking, Rules::kBrakingCost * beyondAlong * dt);
        else
            Charge(Cause::HardAcceleration, Rules::kAccelerationCost * beyondAlong * dt);
    }
    const float beyondAcross = std::fabs(across_) - Rules::kLateralLimit;
    if (beyondAcross > 0.0f) Charge(Cause::SharpCornering, Rules::kCorneringCost * beyondAcross * dt);

    // Standing at a stop with the doors open costs nothing. Both costs scale with dt, so they do
    // not depend on the step rate.
    if (speed > Rules::kMovingSpeed) {
        if (AnyDoorOpen()) Charge(Cause::DoorOpen, Rules::kDoorOpenCost * dt);
        if (AnyWheelOffRoad()) Charge(Cause::OffRoad, Rules::kOffRoadCost * dt);
    }

    // Smooth driving: comfort comes back slowly.
    if (now - lastAnyCost_ > Rules::kCalmBeforeRecovery)
        if (PlayerController* pc = Controller())
            if (pc->pessengerComfort > 0.0f && pc->pessengerComfort < 100.0f)
                pc->pessengerComfort =
                    std::min(100.0f, pc->pessengerComfort + Rules::kRecoveryPerSecond * dt);
}
