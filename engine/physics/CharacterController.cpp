/*
 * Moves an upright capsule by sweeping it through the physics world and stopping short of what it
 * meets. Move has overlaps resolved first, lets Try work out an up, across and down path without
 * changing the controller, then stores the result and shifts the object. SimpleMove builds on
 * Move: it turns a speed into this frame's displacement and gathers fall speed from gravity. The
 * ground state of one move feeds the next, deciding whether steps may be climbed and whether the
 * capsule is pulled down to the floor.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace {
// NaN fails the comparison and infinity fails the second test.
bool Positive(float v) {
    return v > 0.0f && std::isfinite(v);
}
}  // namespace

void CharacterController::SetRadius(float radius) {
    if (!Positive(radius)) {
        Log::Errorf("CharacterController on '{}': the radius must be above 0, got {}", Object().Name(),
                    radius);
        return;
    }
    radius_ = radius;
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    if (!Positive(height)) {
        Log::Errorf("CharacterController on '{}': the height must be above 0, got {}", Object().Name(),
                    height);
        return;
    }
    // A height below twice the radius is kept as given; the world raises it when building the
    // capsule, so radius and height can be set in either order.
    height_ = height;
    ShapeChanged();
}

void CharacterController::SetCenter(Vec3 center) {
    if (!BulletMath::Finite(center)) {
        Log::Errorf("CharacterController on '{}': the center must be a finite vector", Object().Name());
        return;
    }
    center_ = center;
    ShapeChanged();
}

void CharacterController::SetSlopeLimit(float degrees) {
    if (!std::isfinite(degrees)) return;
    slopeLimit_ = std::clamp(degrees, 0.0f, 90.0f);
}

void CharacterController::SetStepOffset(float offset) {
    if (!std::isfinite(offset)) return;
    stepOffset_ = std::max(0.0f, offset);
}

void CharacterController::SetSkinWidth(float width) {
    if (!std::isfinite(width)) return;
    skinWidth_ = std::max(0.001f, width);
}

Collider::Shape CharacterController::GetShape() const {
    Shape s;
    s.kind = Shape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    return s;
}

CharacterController::Attempt CharacterController::Try(const Vec3& start, const Vec3& horizontal,
                                                      float vertical, float stepUp) const {
    PhysicsWorld& world = *World();
    const float skin = skinWidth_;
    // At 45 degrees this is 0.7071 less 0.0001; the allowance keeps a slope exactly at the limit
    // walkable despite rounding.
    const float minWalkableY = std::cos(slopeLimit_ * Math::Deg2Rad) - 1e-4f;
    Attempt r;
    Vec3 p = start;
    RaycastHit hit;

    // Up: the step-up allowance, then any upward motion.
    float up = 0.0f;
    if (stepUp > 0.0f) {
        // Sweeping one skin further and subtracting it again keeps the gap: with a step of 0.3 and
        // a skin of 0.02, a ceiling met at 0.25 leaves 0.23.
        up = stepUp;
        if (world.SweepMover(*this, p, Math::Up, stepUp + skin, hit))
            up = std::clamp(hit.distance - skin, 0.0f, stepUp);
        p.y += up;
    }
    if (vertical > 0.0f) {
        float rise = vertical;
        if (world.SweepMover(*this, p, Math::Up, vertical + skin, hit)) {
            rise = std::clamp(hit.distance - skin, 0.0f, vertical);
            r.flags |= kAbove;
        }
        p.y += rise;
    }

    // Across: slide along what is in the way. Walkable slopes are climbed;
    // anything steeper counts as an upright wall.
    Vec3 remaining = horizontal;
    // Four passes bound the work in corners, where each slide can run into another surface.
    for (int i = 0; i < 4; ++i) {
        const float dist = glm::length(remaining);
        if (dist < 1e-6f) break;
        const Vec3 dir = remaining / dist;
        if (!world.SweepMover(*this, p, dir, dist + skin, hit)) {
            p += remaining;
            break;
        }
        const float move = std::clamp(hit.distance - skin, 0.0f, dist);
        p += dir * move;
        Vec3 n = hit.normal;
        if (n.y < minWalkableY) {
            r.flags |= kSides;
            // Without its height part, a steep normal cannot turn the slide upwards.
            n.y = 0.0f;
            const float l = glm::length(n);
            if (l < 1e-6f) break;
            n /= l;
        }
        const Vec3 left = dir * (dist - move);
        // Removes the part of the motion that goes into the surface: (1,0,0) left against normal
        // (-0.707,0,0.707) becomes (0.5,0,0.5).
        remaining = left - n * glm::dot(left, n);
    }

    // Down: undo the step-up, fall, and (when on the ground before) follow the
    // ground down by as much as a walkable slope can drop over this move.
    const float requested = up + (vertical < 0.0f ? -vertical : 0.0f);
    const float across = glm::length(Vec2(p.x - start.x, p.z - start.z));
    const float slopeDrop = across * std::min(std::tan(slopeLimit_ * Math::Deg2Rad), 10.0f);
    // Moving 0.1 across at a 45 degree limit gives a drop of 0.1, so a step offset of 0.3 wins and
    // the snap is 0.32. It counts only if walkable ground is met; otherwise the fall is just what
    // was requested.
    const float snap = grounded_ ? std::max(stepOffset_, slopeDrop) + skin : 0.0f;
    const float down = requested + snap;
    if (down > 0.0f) {
        if (world.SweepMover(*this, p, -Math::Up, down + skin, hit)) {
            const float d = std::clamp(hit.distance - skin, 0.0f, down);
            bool walkable = hit.normal.y >= minWalkableY;
            if (!walkable) {
                // Resting on an edge (a kerb, a stair): what counts is the surface
                // just past the edge, under the contact.
                Vec3 out{hit.point.x - p.x, 0.0f, hit.point.z - p.z};
                const float l = glm::length(out);
                out = l > 1e-4f ? out / l : Vec3{0, 0, 0};
                RaycastHit under;
                walkable = world.ProbeMover(*this, hit.point + out * 0.02f + Vec3{0, 0.05f, 0}, -Math::Up,
                                            0.1f, under) &&
                           under.normal.y >= minWalkableY;
            }
            if (walkable) {
                p.y -= d;
                r.grounded = true;
                r.flags |= kBelow;
            } else {
                r.steepLanding = stepUp > 0.0f;
                p.y -= std::min(d, requested);
                r.flags |= kSides;
            }
        } else {
            p.y -= requested;
        }
    }
    r.position = p;
    return r;
}

int32_t CharacterController::Move(Vec3 motion) {
    PhysicsWorld* world = World();
    if (!IsActiveAndEnabled() || !world) {
        Log::Errorf("CharacterController on '{}': Move needs an active and enabled controller",
                    Object().Name());
        return kNone;
    }
    if (!BulletMath::Finite(motion)) {
        Log::Errorf("CharacterController on '{}': Move needs a finite motion", Object().Name());
        return kNone;
    }
    world->EnsureBuilt();
    SceneObject& o = Object();
    const Vec3 startCenter = o.TransformPoint(center_);
    const Vec3 start = world->DepenetrateMover(*this, startCenter);
    const Vec3 horizontal{motion.x, 0.0f, motion.z};
    const bool tryStep = grounded_ && stepOffset_ > 0.0f && glm::length(horizontal) > 1e-6f;
    Attempt a = Try(start, horizontal, motion.y, tryStep ? stepOffset_ : 0.0f);
    // Try changes no member, so a step that ended on steep ground is simply tried again from the
    // same start without stepping.
    if (tryStep && a.steepLanding) a = Try(start, horizontal, motion.y, 0.0f);
    grounded_ = a.grounded;
    flags_ = a.flags;
    // Shifts by the change of the capsule's centre, which includes any push out of an overlap and
    // need not be the object's origin.
    o.SetPosition(o.Position() + (a.position - startCenter));
    world->MoverMoved(*this);
    const float dt = GetTime().DeltaTime();
    velocity_ = dt > 0.0f ? (a.position - startCenter) / dt : Vec3{0, 0, 0};
    return flags_;
}

bool CharacterController::SimpleMove(Vec3 speed) {
    if (!BulletMath::Finite(speed)) {
        Log::Errorf("CharacterController on '{}': SimpleMove needs a finite speed", Object().Name());
        return grounded_;
    }
    const float dt = GetTime().DeltaTime();
    PhysicsWorld* world = World();
    const float gravity = world ? world->Gravity().y : -9.81f;
    // Fall speed restarts on the ground, so standing still does not build it up; one frame of
    // gravity still presses the capsule down.
    if (grounded_) verticalSpeed_ = 0.0f;
    verticalSpeed_ += gravity * dt;
    Move(Vec3{speed.x * dt, verticalSpeed_ * dt, speed.z * dt});
    if (grounded_ && verticalSpeed_ < 0.0f) verticalSpeed_ = 0.0f;
    if ((flags_ & kAbove) && verticalSpeed_ > 0.0f) verticalSpeed_ = 0.0f;
    return grounded_;
}
