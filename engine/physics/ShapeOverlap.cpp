/*
 * Answers whether boxes and capsules in world space touch, without using the physics engine. Box
 * against box is a separating axis test; the tests with a capsule reduce it to its inner segment
 * and compare a squared distance with a squared radius, which avoids square roots. BoundsOf gives
 * the axis-aligned box around either shape. The functions keep no state, and the box code relies
 * on axes of unit length at right angles, as MakeBox derives them from a unit quaternion.
 */
#include "engine/physics/ShapeOverlap.h"

#include <algorithm>
#include <cmath>

namespace ShapeOverlap {

Box MakeBox(const Vec3& center, const Quat& rotation, const Vec3& half) {
    Box b;
    b.center = center;
    b.axes = glm::mat3_cast(rotation);
    b.half = half;
    return b;
}

Aabb BoundsOf(const Box& box) {
    // Extent along each world axis: sum of |axis component| * half extent.
    Vec3 e{0, 0, 0};
    // A unit cube turned 45 degrees about y has half extents of 0.5 and axis components of about
    // 0.707, so its x extent is 0.707 * 0.5 twice, about 0.707.
    for (int i = 0; i < 3; ++i) {
        const Vec3& axis = box.axes[i];
        e += Vec3(std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z)) * box.half[i];
    }
    return {box.center - e, box.center + e};
}

Aabb BoundsOf(const Capsule& c) {
    const Vec3 r{c.radius, c.radius, c.radius};
    // The end points may come in either order, hence the min and max per component.
    return {glm::min(c.a, c.b) - r, glm::max(c.a, c.b) + r};
}

bool Overlap(const Box& a, const Box& b) {
    // Separating axis test over the 15 candidate axes.
    constexpr float kEpsilon = 1e-6f;
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // r turns b's axes into a's frame, so the later tests need no further cross products.
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            // When two edges are nearly parallel, their cross product is close to zero and
            // rounding could report a false gap. The small addition widens the radii enough to
            // prevent that.
            absR[i][j] = std::fabs(r[i][j]) + kEpsilon;
        }
    const Vec3 d = b.center - a.center;
    const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    // The three face axes of a: a gap exists where the centre distance is larger than both
    // projected radii together. Equality is no gap, so touching boxes overlap.
    for (int i = 0; i < 3; ++i) {
        const float ra = a.half[i];
        const float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    // The three face axes of b, with the centre offset projected through r.
    for (int j = 0; j < 3; ++j) {
        const float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
        const float rb = b.half[j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb) return false;
    }
    // The nine cross products of an edge of a with an edge of b. They catch boxes that pass edge
    // to edge, which no face axis separates. An edge has no extent along its own cross product, so
    // each radius has two terms.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a.half[i1] * absR[i2][j] + a.half[i2] * absR[i1][j];
            const float rb = b.half[j1] * absR[i][j2] + b.half[j2] * absR[i][j1];
            const float dist = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (dist > ra + rb) return false;
        }
    }
    return true;
}

// Finds the closest points p1 + d1*s and p2 + d2*t with both parameters held to 0..1. A segment of
// almost no length is treated as a point, which also avoids dividing by zero.
float SegmentSegmentDistanceSq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
    constexpr float kEpsilon = 1e-12f;
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= kEpsilon && e <= kEpsilon) return glm::dot(r, r);
    if (a <= kEpsilon) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kEpsilon) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments make denom zero; any s would do as a start, so 0 is taken and the
            // steps on t correct it.
            s = denom > kEpsilon ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is clamped, s must be solved again for that end point. Segments
            // (0,0,0)-(2,0,0) and (3,1,0)-(5,1,0) start with s = 0 and t = -1.5; t becomes 0, s
            // becomes 1, and the squared distance is 2.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vec3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    return glm::dot(c1 - c2, c1 - c2);
}

namespace {
// Adds up the squared excess per axis; axes within the box add nothing. Point (3,0,2) and half
// extents of 1 give 4 + 1 = 5.
float PointBoxDistanceSq(const Vec3& localPoint, const Vec3& half) {
    float sq = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float v = localPoint[i];
        if (v < -half[i]) sq += (v + half[i]) * (v + half[i]);
        if (v > half[i]) sq += (v - half[i]) * (v - half[i]);
    }
    return sq;
}
}  // namespace

float SegmentBoxDistanceSq(const Vec3& p, const Vec3& q, const Box& box) {
    // In box space the squared distance along the segment is a convex function
    // of the segment parameter: a golden-section search finds its minimum.
    const glm::mat3 toLocal = glm::transpose(box.axes);
    // The transpose of a rotation is its inverse and keeps lengths, so a distance found in box
    // space holds in the world.
    const Vec3 lp = toLocal * (p - box.center);
    const Vec3 lq = toLocal * (q - box.center);
    auto at = [&](float t) { return PointBoxDistanceSq(lp + (lq - lp) * t, box.half); };
    constexpr float kInvPhi = 0.6180339887f;
    float lo = 0.0f, hi = 1.0f;
    float x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
    float f1 = at(x1), f2 = at(x2);
    // Each round keeps about 0.618 of the interval and reuses one of the two samples, so it costs
    // a single new evaluation. The width passes 1e-7 after about 34 rounds; the cap of 40 ends the
    // loop whatever the rounding does.
    for (int i = 0; i < 40 && hi - lo > 1e-7f; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kInvPhi * (hi - lo);
            f1 = at(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kInvPhi * (hi - lo);
            f2 = at(x2);
        }
    }
    // The search only nears the ends of the segment, so both are sampled exactly as well.
    return std::min({f1, f2, at(0.0f), at(1.0f)});
}

bool Overlap(const Box& box, const Capsule& capsule) {
    return SegmentBoxDistanceSq(capsule.a, capsule.b, box) <= capsule.radius * capsule.radius;
}

bool Overlap(const Capsule& a, const Capsule& b) {
    const float r = a.radius + b.radius;
    // Two capsules of radius 0.5 whose segments are 1 apart give 1 <= 1 and count as touching.
    return SegmentSegmentDistanceSq(a.a, a.b, b.a, b.b) <= r * r;
}

}  // namespace ShapeOverlap
