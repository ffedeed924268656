// BoxCollider: a box of `size` around `center`, both in the object's own
// space (scaled with the object). Solid or a trigger volume.
#pragma once

#include "engine/physics/Collider.h"

class BoxCollider final : public Collider {
  public:
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center);
    Vec3 Size() const { return size_; }
    // Negative sizes are taken by their magnitude (with a warning).
    void SetSize(Vec3 size);

    Shape GetShape() const override;

  private:
    Vec3 center_{0, 0, 0};
    Vec3 size_{1, 1, 1};
};
