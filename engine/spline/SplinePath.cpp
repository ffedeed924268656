/*
 * Turns control points into a measured polyline and answers which point lies a given distance
 * along it and which way the path heads there. Refresh() rebuilds the cached control points,
 * samples and running lengths when the inputs differ from those measured last, and the queries
 * here go through it first. SampleMeasured() then looks up a local point and direction, which its
 * callers carry into world space. The two Measured methods read the caches as they stand, so
 * Refresh() must have run just before them.
 */
#include "engine/spline/SplinePath.h"

#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cstring>

// The caches keep their initial values and dirty_ starts out true, so the copy's first query
// measures it. A new authored field has to be added to this list by hand, or copies silently lose
// it.
SplinePath::SplinePath(const SplinePath& other)
    : Component(other),
      points(other.points),
      closed(other.closed),
      samplesPerSegment(other.samplesPerSegment) {}

void SplinePath::CollectPoints(std::vector<Vec3>& out) const {
    out.clear();
    if (!points.empty()) {
        out.insert(out.end(), points.begin(), points.end());
        return;
    }
    // Local positions of the children are in the path object's space, the same space as `points`,
    // so the rest of the code need not know which source was used.
    for (auto& child : Object().Children())
        if (!child->IsDestroying()) out.push_back(child->LocalPosition());
}

uint64_t SplinePath::ChildVersion() const {
    if (!points.empty()) return 0;
    uint64_t v = Object().Children().size();
    // The multiplication makes the order count: versions 3 and 5 give a different result from 5
    // and 3. Overflow merely wraps, as the type is unsigned.
    for (auto& child : Object().Children()) v = v * 1000003u + child->PoseVersion();
    return v;
}

int SplinePath::ControlPointCount() const {
    Refresh();
    return static_cast<int>(control_.size());
}

Vec3 SplinePath::ControlPoint(int index) const {
    Refresh();
    if (control_.empty()) return Object().Position();
    // The empty case must have returned by now, because std::clamp needs an upper bound that is
    // not below the lower one.
    index = std::clamp(index, 0, static_cast<int>(control_.size()) - 1);
    return Object().TransformPoint(control_[static_cast<size_t>(index)]);
}

namespace {
// The lists hold exactly the same numbers (asked on every look along the path:
// one memory compare rather than one float compare per coordinate).
bool SameBits(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0);
}
}  // namespace

// Const queries can rewrite the mutable caches through this method, so one path must not be
// queried from two threads at once.
void SplinePath::Refresh() const {
    const uint64_t version = ChildVersion();
    if (!dirty_ && version == childVersion_ && closed == closedMeasured_ &&
        samplesPerSegment == samplesMeasured_) {
        // Child points are covered by the version (count, order and every pose
        // change); a list of points is compared as it stands.
        if (points.empty() ? usedChildren_ : SameBits(points, control_)) return;
    }
    // The inputs are noted before the early returns below, so a path with no points or one point
    // also counts as measured. samplesMeasured_ keeps the raw setting, not the clamped one;
    // otherwise a setting of 0 would never match and would cause a rebuild on each query.
    usedChildren_ = points.empty();
    dirty_ = false;
    childVersion_ = version;
    closedMeasured_ = closed;
    samplesMeasured_ = samplesPerSegment;
    CollectPoints(control_);
    samples_.clear();
    cumulative_.clear();
    const int n = static_cast<int>(control_.size());
    if (n == 0) return;
    if (n == 1) {
        samples_.push_back(control_[0]);
        cumulative_.push_back(0.0f);
        return;
    }
    const int steps = std::clamp(samplesPerSegment, 1, 256);
    // A closed path has one more segment, from the last point back to the first. Four points at 16
    // steps give 3 * 16 + 1 = 49 samples when open and 4 * 16 + 1 = 65 when closed.
    const int segments = closed ? n : n - 1;
    auto at = [&](int i) -> Vec3 {
        // The remainder of a negative number is negative or zero in C++, hence the added n: with
        // four points, index -1 becomes (-1 + 4) % 4 = 3.
        if (closed) return control_[static_cast<size_t>(((i % n) + n) % n)];
        if (i < 0) return control_[0] * 2.0f - control_[1];  // a mirrored point before the first
        if (i >= n) return control_[static_cast<size_t>(n - 1)] * 2.0f - control_[static_cast<size_t>(n - 2)];
        return control_[static_cast<size_t>(i)];
    };
    samples_.reserve(static_cast<size_t>(segments * steps + 1));
    cumulative_.reserve(samples_.capacity());
    samples_.push_back(control_[0]);
    cumulative_.push_back(0.0f);
    for (int s = 0; s < segments; ++s) {
        const Vec3 p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / steps;
            const float t2 = t * t, t3 = t2 * t;
            // Uniform Catmull-Rom: passes through p1 at t = 0 and p2 at t = 1.
            const Vec3 p =
                0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                        (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
            // The running length must be pushed before the sample, while samples_.back() is still
            // the previous one. Lengths are sums of straight chords, so they match the polyline
            // that is walked.
            cumulative_.push_back(cumulative_.back() + Math::Distance(samples_.back(), p));
            samples_.push_back(p);
        }
    }
}

float SplinePath::Length() const {
    Refresh();
    return cumulative_.empty() ? 0.0f : cumulative_.back();
}

void SplinePath::Sample(float distance, Vec3& point, Vec3& direction) const {
    Refresh();
    SampleMeasured(distance, point, direction);
}

void SplinePath::SampleMeasured(float distance, Vec3& point, Vec3& direction, size_t* hint) const {
    direction = Math::Forward;
    if (samples_.empty()) {
        point = Vec3{0, 0, 0};
        return;
    }
    if (samples_.size() == 1) {
        point = samples_[0];
        return;
    }
    const float total = cumulative_.back();
    // An infinite or NaN distance reads as the start of the path, not its end.
    const float d = std::isfinite(distance) ? Math::Clamp(distance, 0.0f, total) : 0.0f;
    // The first sample at or beyond d; the point lies between it and the one before.
    // A mover's last one (or the next) usually still is.
    size_t i = 0;
    const size_t last = samples_.size() - 1;
    auto spans = [&](size_t k) {
        // The lower bound is exclusive, so a hint is accepted just where the search would land
        // too, even among repeated lengths. A stale hint fails the range test and falls through to
        // the search.
        return k >= 1 && k <= last && cumulative_[k - 1] < d && d <= cumulative_[k];
    };
    if (hint && spans(*hint)) {
        i = *hint;
    } else if (hint && spans(*hint + 1)) {
        i = *hint + 1;
    } else {
        auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), d);
        // At d = 0 the search returns index 0, which has no sample before it, so 1 is used. With
        // lengths 0, 2, 5 and d = 3 it finds 2, and f becomes (3 - 2) / 3, a third of the way.
        i = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - cumulative_.begin()));
        i = std::min(i, last);
    }
    if (hint) *hint = i;
    const float span = cumulative_[i] - cumulative_[i - 1];
    const float f = span > 1e-9f ? (d - cumulative_[i - 1]) / span : 0.0f;
    point = samples_[i - 1] + (samples_[i] - samples_[i - 1]) * f;
    Vec3 dir = samples_[i] - samples_[i - 1];
    // Zero-length steps (repeated points): look further along for a direction.
    for (size_t k = i + 1; Math::Length(dir) < 1e-6f && k < samples_.size(); ++k)
        dir = samples_[k] - samples_[i - 1];
    // If no later sample is far enough away either, the Forward set at the top stands.
    if (Math::Length(dir) >= 1e-6f) direction = Math::Normalize(dir);
}

void SplinePath::Evaluate(float distance, Vec3& point, Vec3& direction) const {
    Refresh();
    EvaluateMeasured(distance, point, direction);
}

void SplinePath::EvaluateMeasured(float distance, Vec3& point, Vec3& direction, size_t* hint) const {
    Vec3 p, d;
    SampleMeasured(distance, p, d, hint);
    const SceneObject& o = Object();
    // A path object at the top of the scene, unmoved: its own space is the world's.
    const bool world = !o.Parent() && o.LocalPosition() == Vec3{0.0f} &&
                       o.LocalRotation() == Quat{1, 0, 0, 0} && o.LocalScale() == Vec3{1.0f};
    point = samples_.empty() ? o.Position() : world ? p : o.TransformPoint(p);
    const Vec3 w = world ? d : o.TransformDirection(d);
    // The length is tested again after the transform, so a direction that comes out near zero is
    // never normalized.
    direction = Math::Length(w) > 1e-6f ? Math::Normalize(w) : Math::Forward;
}

Vec3 SplinePath::PointAtDistance(float distance) const {
    Vec3 p, d;
    Sample(distance, p, d);
    if (samples_.empty()) return Object().Position();
    return Object().TransformPoint(p);
}

Vec3 SplinePath::DirectionAtDistance(float distance) const {
    Vec3 p, d;
    Sample(distance, p, d);
    const Vec3 w = Object().TransformDirection(d);
    return Math::Length(w) > 1e-6f ? Math::Normalize(w) : Math::Forward;
}
