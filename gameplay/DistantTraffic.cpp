/*
 * Works out by arithmetic along the paths what blocks vehicles far from the bus, in place of the
 * physics. Collect groups the vehicles into one lane per path and measures where each traffic line
 * crosses it. Every fixed step then runs in a set order: all positions and distant flags first,
 * then which lines are closed, and last DriveLane, which compares neighbours and so needs the
 * whole lane up to date. The result reaches each vehicle through SetUnseenBlocker.
 */
#include "gameplay/DistantTraffic.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/spline/SplineMover.h"
#include "engine/spline/SplinePath.h"
#include "gameplay/FrontTrigger.h"
#include "gameplay/GateStopBarrier.h"
#include "gameplay/GateTrafficLine.h"
#include "gameplay/TrafficSignal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How far `to` lies ahead of `from` along a closed path of `length`, both on it.
float Ahead(float from, float to, float length) {
    // On a path of 100, going from 90 to 5 gives -85, and adding the length makes it 15.
    const float d = to - from;
    return d < 0.0f ? d + length : d;
}

// Height is ignored, and the square is kept so that callers compare squared limits without a root.
float FlatDistanceSquared(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The box collider of an object that is (or is not) a trigger volume.
BoxCollider* BoxOf(const SceneObject& o, bool trigger) {
    for (const auto& c : o.Components())
        if (auto* box = dynamic_cast<BoxCollider*>(c.get()); box && box->IsTrigger() == trigger) return box;
    return nullptr;
}

}  // namespace

void DistantTraffic::Start() {
    Collect();
}

// Runs from Start, or from the first fixed step if that comes sooner. Vehicles, lanes and lines
// refer to each other by index, so these lists are emptied and rebuilt together.
void DistantTraffic::Collect() {
    collected_ = true;
    cars_.clear();
    lanes_.clear();
    gates_.clear();
    lines_.clear();
    for (FrontTrigger* guard : GetScene().FindObjectsOfType<FrontTrigger>(true)) {
        SplineMover* mover = guard->GetComponent<SplineMover>();
        SplinePath* path = mover ? mover->path.Get() : nullptr;
        // A vehicle without a path has no place in a lane and is left out altogether.
        if (!path) continue;
        Car car;
        car.guard = guard;
        car.mover = mover;
        const SceneObject& o = guard->Object();
        // The reach of the trigger volume along the vehicle's own z, measured from its origin:
        // centre 4 and size 6 give 1 to 7.
        if (const BoxCollider* volume = BoxOf(o, true)) {
            car.volumeFrom = volume->Center().z - volume->Size().z / 2;
            car.volumeTo = volume->Center().z + volume->Size().z / 2;
        }
        // Both are distances from the origin to the ends of the body: size 4 with centre 0.5 gives
        // 1.5 to the rear and 2.5 to the front.
        if (const BoxCollider* body = BoxOf(o, false)) {
            car.bodyRear = body->Size().z / 2 - body->Center().z;
            car.bodyFront = body->Size().z / 2 + body->Center().z;
        }
        auto lane =
            std::find_if(lanes_.begin(), lanes_.end(), [&](const Lane& l) { return l.path.Get() == path; });
        if (lane == lanes_.end()) {
            lanes_.emplace_back();
            // Adding a lane can move the vector's storage, so the iterator is taken afresh.
            lane = lanes_.end() - 1;
            lane->path = path;
            lane->length = path->Length();
        }
        car.lane = static_cast<size_t>(lane - lanes_.begin());
        // The size before the push is the index this car is about to get.
        lane->cars.push_back(cars_.size());
        cars_.push_back(car);
    }
    std::vector<BoxCollider*> lines;
    for (TrafficSignal* s : GetScene().FindObjectsOfType<TrafficSignal>(true))
        if (BoxCollider* box = BoxOf(s->Object(), true)) lines.push_back(box);
    for (GateTrafficLine* g : GetScene().FindObjectsOfType<GateTrafficLine>(true))
        if (BoxCollider* box = BoxOf(g->Object(), true)) lines.push_back(box);
    // Kept in the same order as the local list, so the index FindLines stores in a Line also fits
    // lines_ and closed_.
    for (Collider* line : lines) lines_.emplace_back(line);
    for (Lane& lane : lanes_) FindLines(lane, lines);
    for (GateStopBarrier* gate : GetScene().FindObjectsOfType<GateStopBarrier>(true))
        gates_.push_back(gate->Object().Position());
    closed_.assign(lines_.size(), 0);
    now_.assign(cars_.size(), Now{});
}

void DistantTraffic::FindLines(Lane& lane, const std::vector<BoxCollider*>& lines) const {
    const SplinePath* path = lane.path.Get();
    const float length = lane.length;
    if (!path || length <= 0.0f) return;
    // Look along the path every 2 m for lines near it, then every 10 cm near
    // each for where the path runs through its box (seen from above).
    constexpr float kCoarse = 2.0f, kFine = 0.1f, kNear = 3.0f;
    // Starts inside out, with from above to; a line the path never enters stays that way and is
    // dropped at the end.
    struct Found {
        float from = std::numeric_limits<float>::max(), to = std::numeric_limits<float>::lowest();
    };
    std::vector<Found> found(lines.size());
    std::vector<Vec3> middles(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        const BoxCollider* box = lines[k];
        const SceneObject& o = box->Object();
        middles[k] = o.Position() + o.Rotation() * box->Center();
    }
    Vec3 point, direction;
    for (float s = 0.0f; s < length; s += kCoarse) {
        path->Evaluate(s, point, direction);
        for (size_t k = 0; k < lines.size(); ++k) {
            if (FlatDistanceSquared(point, middles[k]) > kNear * kNear) continue;
            const BoxCollider* box = lines[k];
            const Quat toLocal = glm::inverse(box->Object().Rotation());
            const Vec3 half = box->Size() / 2.0f;
            for (float t = s - kCoarse; t <= s + kCoarse; t += kFine) {
                // The fine search can run past either end of the path, so the distance is wrapped
                // for the look-up.
                path->Evaluate(Math::Repeat(t, length), point, direction);
                // Turned into the box's own axes, where the test is a plain comparison with the
                // half sizes. The height is not compared.
                const Vec3 local = toLocal * (point - middles[k]);
                if (std::fabs(local.x) > half.x || std::fabs(local.z) > half.z) continue;
                // Neighbouring coarse points search overlapping stretches; the minimum and maximum
                // join their hits into one.
                found[k].from = std::min(found[k].from, t);
                found[k].to = std::max(found[k].to, t);
            }
        }
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        if (found[k].from > found[k].to) continue;
        Line line;
        line.line = k;
        line.from = Math::Repeat(found[k].from, length);
        // May lie beyond the path's end; LineAhead uses only the difference between the two.
        line.to = line.from + (found[k].to - found[k].from);
        lane.lines.push_back(line);
    }
}

// Tests whether the line's stretch overlaps the volume's. With a volume from 1 to 7 and the car at
// 50, a line from 54 to 54.6 gives 4 < 7 and 4.6 > 1, so it blocks; one starting at 58 does not. A
// line whose start is already behind wraps to nearly a full lap and stops counting.
bool DistantTraffic::LineAhead(const Lane& lane, const Car& car, float at) const {
    for (const Line& line : lane.lines) {
        if (!closed_[line.line]) continue;
        const float ahead = Ahead(at, line.from, lane.length);
        if (ahead < car.volumeTo && ahead + (line.to - line.from) > car.volumeFrom) return true;
    }
    return false;
}

void DistantTraffic::FixedUpdate() {
    if (!collected_) Collect();
    const SceneObject* bus = GetScene().FindWithTag("Player");
    const float nearSq = nearDistance * nearDistance, farSq = farDistance * farDistance;
    const float gateSq = gateDistance * gateDistance;
    for (size_t i = 0; i < cars_.size(); ++i) {
        Now& now = now_[i];
        FrontTrigger* guard = cars_[i].guard.Get();
        const SplineMover* mover = cars_[i].mover.Get();
        // A null guard marks the vehicle as absent for this step, and DriveLane passes over it
        // both as follower and as leader.
        now.guard = guard && mover && guard->IsActiveAndEnabled() ? guard : nullptr;
        if (!now.guard) continue;
        now.at = Math::Repeat(mover->distance, lanes_[cars_[i].lane].length);
        if (!bus) {
            guard->SetDistant(false);
            continue;
        }
        // Each vehicle looks at its distance every fifth step (a car covers under a metre meanwhile).
        if ((step_ + i) % kLookEvery != 0) continue;
        // Adding the index spreads the looks over the steps: vehicles 0, 5 and 10 look at step 0,
        // vehicles 4, 9 and 14 at step 1.
        const Vec3 p = guard->Object().Position();
        const bool byGate = std::any_of(gates_.begin(), gates_.end(),
                                        [&](const Vec3& g) { return FlatDistanceSquared(p, g) < gateSq; });
        // Between the two distances the flag stays as it was, so a vehicle hovering near one limit
        // does not switch back and forth. Near a gate the vehicle is never distant, however far
        // the bus is.
        const float d = FlatDistanceSquared(p, bus->Position());
        if (byGate || d < nearSq)
            guard->SetDistant(false);
        else if (d > farSq)
            guard->SetDistant(true);
    }
    ++step_;
    for (size_t k = 0; k < lines_.size(); ++k) {
        const Collider* c = lines_[k].Get();
        // A line holds traffic while its collider is active; one that no longer exists counts as
        // open.
        closed_[k] = c && c->IsActiveAndEnabled();
    }
    for (Lane& lane : lanes_)
        if (lane.length > 0.0f) DriveLane(lane);
}

void DistantTraffic::DriveLane(Lane& lane) {
    // In order along the path (the order hardly changes from step to step).
    std::vector<size_t>& cars = lane.cars;
    // An insertion sort, which costs little on a nearly sorted list. The order is kept in the lane
    // for the next step; a car that passes the path's end moves from last to first.
    for (size_t a = 1; a < cars.size(); ++a)
        for (size_t b = a; b > 0 && now_[cars[b]].at < now_[cars[b - 1]].at; --b)
            std::swap(cars[b], cars[b - 1]);
    const size_t n = cars.size();
    for (size_t a = 0; a < n; ++a) {
        const Now& now = now_[cars[a]];
        if (!now.guard) continue;
        // The next vehicle on along the path, round its end.
        const Now* leader = nullptr;
        size_t leaderIndex = 0;
        // Skips absent vehicles and stops before coming back to this one, so a vehicle alone on
        // its lane has no leader.
        for (size_t b = 1; b < n && !leader; ++b) {
            const size_t k = cars[(a + b) % n];
            if (now_[k].guard) {
                leader = &now_[k];
                leaderIndex = k;
            }
        }
        const Car& car = cars_[cars[a]];
        const bool distant = now.guard->IsDistant();
        bool blocked = false;
        if (leader && (distant || leader->guard->IsDistant())) {
            // Blocked when the leader's body overlaps the volume. With a volume from 1 to 7 and 2
            // to each end of the body, a gap of 8 gives 6 < 7 and 10 > 1, so it blocks; a gap of
            // 10 does not. Two vehicles on the same spot are let go, since each could otherwise
            // hold the other.
            const float gap = Ahead(now.at, leader->at, lane.length);
            const Car& ahead = cars_[leaderIndex];
            blocked =
                gap > 1e-3f && gap - ahead.bodyRear < car.volumeTo && gap + ahead.bodyFront > car.volumeFrom;
        }
        if (!blocked && distant) blocked = LineAhead(lane, car, now.at);
        // Written every step, also when false, so a block lifts as soon as the way is clear.
        now.guard->SetUnseenBlocker(blocked);
    }
}

void DistantTraffic::OnDisable() {
    // Every vehicle back on the physics (but those that are going too).
    for (const Car& car : cars_)
        if (FrontTrigger* guard = car.guard.Get(); guard && !guard->IsDestroying()) {
            // No further step will update the blocker, so one left set would go on holding the
            // vehicle.
            guard->SetUnseenBlocker(false);
            guard->SetDistant(false);
        }
}

// Reads the flags themselves, so an inactive vehicle still counts with the state it last had.
int DistantTraffic::DistantCount() const {
    int n = 0;
    for (const Car& car : cars_)
        if (const FrontTrigger* guard = car.guard.Get(); guard && guard->IsDistant()) ++n;
    return n;
}
