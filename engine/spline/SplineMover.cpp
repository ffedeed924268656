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
    const float length = p->Length();
    if (length <= 0.0f) return;
    float d = distance + speed * GetTime().DeltaTime();
    if (!std::isfinite(d)) d = 0.0f;
    if (d >= length || d < 0.0f) {
        if (loop) {
            d = Math::Repeat(d, length);
        } else {
            d = d < 0.0f ? 0.0f : length;
            finished_ = true;
        }
    }
    distance = d;
    PlaceOn(*p, length);
}

void SplineMover::Place() {
    if (SplinePath* p = path.Get()) PlaceOn(*p, p->Length());
}

void SplineMover::PlaceOn(const SplinePath& p, float length) {
    // One look along the path for both the point and the heading.
    Vec3 point, direction;
    p.Evaluate(distance, point, direction);
    SceneObject& o = Object();
    o.SetPosition(point);
    if (!faceAlongPath || length <= 0.0f) return;
    if (direction.y == 0.0f) {
        // Level: a turn about the vertical alone, halfway from forward to the direction.
        const float w = 1.0f + direction.z;
        o.SetRotation(w > 1e-4f ? glm::normalize(Quat{w, 0.0f, direction.x, 0.0f})
                                : Quat{0.0f, 0.0f, 1.0f, 0.0f});
    } else {
        o.SetRotation(Math::LookRotation(direction));
    }
}
