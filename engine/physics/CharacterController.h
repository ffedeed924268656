// CharacterController: an upright capsule moved by code, not by forces.
//
// SimpleMove(speed) walks at `speed` world units per second (its height part
// is ignored), applies gravity itself, slides along walls, climbs slopes up
// to `slopeLimit` degrees and steps up to `stepOffset`, and stays on the
// ground when walking down slopes. Move(motion) moves by a displacement
// without gravity. Both move the object at once, so other code sees the new
// place in the same frame.
//
// The capsule is a collider: it reports to trigger volumes as a body would,
// and dynamic bodies bump into it, but nothing pushes it.
#pragma once

#include "engine/physics/Collider.h"

#include <cstdint>

class CharacterController final : public Collider {
  public:
    // Flags of the last move: which sides touched something.
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kSides = 1;
    static constexpr int32_t kAbove = 2;
    static constexpr int32_t kBelow = 4;

    float Radius() const { return radius_; }
    void SetRadius(float radius);
    // End to end, caps included; never less than twice the radius.
    float Height() const { return height_; }
    void SetHeight(float height);
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center);
    // Steepest walkable slope in degrees (0 to 90).
    float SlopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees);
    float StepOffset() const { return stepOffset_; }
    void SetStepOffset(float offset);
    // Gap kept between the capsule and what it touches.
    float SkinWidth() const { return skinWidth_; }
    void SetSkinWidth(float width);

    // Walks at `speed` units per second over this frame; gravity is applied.
    // True when the capsule stands on walkable ground afterwards.
    bool SimpleMove(Vec3 speed);
    // Moves by `motion` (no gravity); returns the kSides/kAbove/kBelow flags.
    int32_t Move(Vec3 motion);

    bool IsGrounded() const { return grounded_; }
    int32_t CollisionFlags() const { return flags_; }
    // The speed of the last move (units per second), vertical part included.
    Vec3 Velocity() const { return velocity_; }

    Shape GetShape() const override;
    bool IsCharacterMover() const override { return true; }

  private:
    struct Attempt {
        Vec3 position{0, 0, 0};
        int32_t flags = kNone;
        bool grounded = false;
        bool steepLanding = false;
    };
    Attempt Try(const Vec3& start, const Vec3& horizontal, float vertical, float stepUp) const;

    float radius_ = 0.5f;
    float height_ = 2.0f;
    Vec3 center_{0, 0, 0};
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.02f;

    bool grounded_ = false;
    int32_t flags_ = kNone;
    float verticalSpeed_ = 0.0f;
    Vec3 velocity_{0, 0, 0};
};
