// ShapeOverlap: exact overlap tests between the world-space shapes of
// colliders (oriented boxes and upright capsules), used for trigger volumes.
// Touching counts as overlapping.
#pragma once

#include "engine/core/Math.h"

namespace ShapeOverlap {

struct Aabb {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
};

// An oriented box: centre, unit axes (columns of `axes`) and half extents along them.
struct Box {
    Vec3 center{0, 0, 0};
    glm::mat3 axes{1.0f};
    Vec3 half{0.5f, 0.5f, 0.5f};
};

// A capsule: the segment between a and b, swollen by radius.
struct Capsule {
    Vec3 a{0, 0, 0};
    Vec3 b{0, 0, 0};
    float radius = 0.5f;
};

Box MakeBox(const Vec3& center, const Quat& rotation, const Vec3& half);
Aabb BoundsOf(const Box& box);
Aabb BoundsOf(const Capsule& capsule);

bool Overlap(const Box& a, const Box& b);
bool Overlap(const Box& box, const Capsule& capsule);
bool Overlap(const Capsule& a, const Capsule& b);

// Squared distance between two segments, and from a segment to a box (0 inside).
float SegmentSegmentDistanceSq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2);
float SegmentBoxDistanceSq(const Vec3& p, const Vec3& q, const Box& box);

}  // namespace ShapeOverlap
