/*
 * Moves an object along a path by a running distance. Update advances it inside the path's
 * evaluation, while Start and SetDistance place the object at once; both routes end in Face. Once
 * finished_ is set, Update does nothing until SetDistance clears it.
 */
#include "engine/spline/SplineMover.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/spline/SplinePath.h"

#include <cmath>

void SplineMover::Start() {
    if (!path) {
        Log::Warningf("SplineMover on '{}' has no path", Object().Name());
        return;
    }
    Place();
}

void SplineMover::SetDistance(float d) {
    distance = std::isfinite(d) ? d : 0.0f;
    finished_ = false;
    Place();
}

void SplineMover::Update() {
    SplinePath* p = path.Get();
    if (!p || paused_ || finished_) return;
    float d = distance + speed * GetTime().DeltaTime();
    float length = 0.0f;
    Vec3 point, direction;
    // The callback receives the measured length and corrects the distance before the point is
    // sampled, so one call does both. An empty path leaves the distance unchanged.
    const bool moved = p->Evaluate(
        d,
        [this, &length](float& at, float measured) {
            length = measured;
            if (measured <= 0.0f) return false;
            if (!std::isfinite(at)) at = 0.0f;
            // On a path of length 10, a distance of 10.5 wraps to 0.5 when looping; otherwise it
            // stops at 10. Moving backwards past 0 stops at 0 and finishes too.
            if (at >= measured || at < 0.0f) {
                if (loop) {
                    at = Math::Repeat(at, measured);
                } else {
                    at = at < 0.0f ? 0.0f : measured;
                    finished_ = true;
                }
            }
            distance = at;
            return true;
        },
        point, direction, &sample_);
    if (moved) Face(point, direction, length);
}

void SplineMover::Place() {
    if (SplinePath* p = path.Get()) PlaceOn(*p, p->Length());
}

void SplineMover::PlaceOn(const SplinePath& p, float length) {
    // One look along the path for both the point and the heading.
    Vec3 point, direction;
    p.Evaluate(distance, point, direction);
    Face(point, direction, length);
}

void SplineMover::Face(const Vec3& point, const Vec3& direction, float length) {
    SceneObject& o = Object();
    o.SetPosition(point);
    if (!faceAlongPath || length <= 0.0f) return;
    if (direction.y == 0.0f) {
        // Level: a turn about the vertical alone, halfway from forward to the direction.
        const float w = 1.0f + direction.z;
        // For direction (1, 0, 0) this normalizes w = 1, y = 1, a quarter turn. Straight backwards
        // both are 0 and cannot be normalized, so a half turn is given outright.
        o.SetRotation(w > 1e-4f ? glm::normalize(Quat{w, 0.0f, direction.x, 0.0f})
                                : Quat{0.0f, 0.0f, 1.0f, 0.0f});
    } else {
        o.SetRotation(Math::LookRotation(direction));
    }
}
