// SplinePath: a smooth path through control points - a Catmull-Rom curve that
// passes through every point, open or closed into a loop. The control points
// are `points` (in the path object's local space) or, when that list is
// empty, the path object's children in order (so a scene can author a road
// path as a row of marker objects). Distances along the path are measured in
// the path object's local units.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SplinePath : public Component {
  public:
    SplinePath() = default;
    SplinePath(const SplinePath& other);  // the copy measures itself afresh

    std::vector<Vec3> points;  // local control points; empty: the children are the points
    bool closed = false;       // the last point joins the first
    int samplesPerSegment = 16;

    int ControlPointCount() const;
    // A control point in world space (index clamped to the points).
    Vec3 ControlPoint(int index) const;
    // Length of the whole curve (0 with fewer than two points).
    float Length() const;
    // The world point at `distance` along the curve, clamped to [0, Length()].
    Vec3 PointAtDistance(float distance) const;
    // The unit direction of travel there, in world space (forward when the path is a point).
    Vec3 DirectionAtDistance(float distance) const;
    // Both at once (a mover's step).
    void Evaluate(float distance, Vec3& point, Vec3& direction) const;
    // A mover's step with one measurement of the path: `fit(distance, length)`
    // brings `distance` onto the path (and may refuse: then nothing is looked
    // up and this returns false), then both are looked up there.
    // `hint` is the caller's own note of where along the samples it was last
    // (0 at first), which saves the search while it moves on from there.
    template <class Fit>
    bool Evaluate(float& distance, Fit&& fit, Vec3& point, Vec3& direction, size_t* hint = nullptr) const {
        Refresh();
        if (!fit(distance, cumulative_.empty() ? 0.0f : cumulative_.back())) return false;
        EvaluateMeasured(distance, point, direction, hint);
        return true;
    }
    // The world point at `fraction` (0 to 1) of the length.
    Vec3 PointAt(float fraction) const { return PointAtDistance(fraction * Length()); }
    // Forces the curve to be measured again (changes are also noticed by themselves).
    void MarkDirty() { dirty_ = true; }

  private:
    void Refresh() const;
    void CollectPoints(std::vector<Vec3>& out) const;
    uint64_t ChildVersion() const;
    // Local point and local direction at `distance`.
    void Sample(float distance, Vec3& point, Vec3& direction) const;
    // The same two looks, right after Refresh().
    void SampleMeasured(float distance, Vec3& point, Vec3& direction, size_t* hint = nullptr) const;
    void EvaluateMeasured(float distance, Vec3& point, Vec3& direction, size_t* hint = nullptr) const;

    mutable std::vector<Vec3> control_;      // local control points measured last
    mutable std::vector<Vec3> samples_;      // local polyline along the curve
    mutable std::vector<float> cumulative_;  // length up to each sample
    mutable uint64_t childVersion_ = 0;
    mutable bool closedMeasured_ = false;
    mutable int samplesMeasured_ = 0;
    mutable bool usedChildren_ = false;  // control_ came from the children
    mutable bool dirty_ = true;
};
