// AnimationSystem: advances every enabled Animator in the animation step of
// the frame, in scaled game time.
#pragma once

#include "engine/core/EngineSystem.h"

#include <vector>

class Animator;

class AnimationSystem : public EngineSystem {
  public:
    explicit AnimationSystem(Engine& engine) : EngineSystem(engine) {}

    int Order() const override { return 0; }
    void OnAnimate(float dt, float unscaledDt) override;

    const std::vector<Animator*>& Animators() const { return animators_; }

  private:
    friend class Animator;
    void Register(Animator& animator);
    void Unregister(Animator& animator);

    std::vector<Animator*> animators_;
    std::vector<Animator*> snapshot_;
};
