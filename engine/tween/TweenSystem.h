// TweenSystem: steps the engine's tweens in the animation step of the frame,
// in scaled game time (a paused game holds them; a time scale near 0 leaves
// them almost still).
#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/tween/TweenList.h"

#include <memory>

class TweenSystem : public EngineSystem {
  public:
    explicit TweenSystem(Engine& engine) : EngineSystem(engine), list_(std::make_shared<TweenList>()) {}

    int Order() const override { return 10; }  // after animation controllers
    void OnAnimate(float dt, float unscaledDt) override;

    const std::shared_ptr<TweenList>& List() const { return list_; }

  private:
    std::shared_ptr<TweenList> list_;
};
