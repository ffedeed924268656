// SplineMover: moves its object along a SplinePath at `speed` units per
// second of scaled game time, facing along the path. At the end of an open
// path it starts again from the beginning when `loop` is set and stops
// otherwise; on a closed path it goes round and round (or stops after one lap
// without `loop`). Pause() holds the object where it is until Resume(); there
// is no timed resume.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstddef>

class SplinePath;

class SplineMover : public Component {
  public:
    Ref<SplinePath> path;
    float speed = 5.0f;
    bool loop = true;
    bool faceAlongPath = true;
    float distance = 0.0f;  // along the path: where the mover starts, then where it is

    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }
    bool IsPaused() const { return paused_; }
    // An open path without `loop` has been run to its end.
    bool IsFinished() const { return finished_; }
    // Puts the object at `distance` along the path (and turns it along the path).
    void SetDistance(float d);

    void Start() override;
    void Update() override;

  private:
    void Place();
    void PlaceOn(const SplinePath& p, float length);
    // Stands at `point`, facing `direction` (when it faces along the path).
    void Face(const Vec3& point, const Vec3& direction, float length);

    size_t sample_ = 0;  // where along the path's samples it was last
    bool paused_ = false;
    bool finished_ = false;
};
