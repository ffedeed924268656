#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"

#include <algorithm>

void AnimationSystem::Register(Animator& animator) {
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end())
        animators_.push_back(&animator);
}

void AnimationSystem::Unregister(Animator& animator) {
    auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it != animators_.end()) animators_.erase(it);
}

void AnimationSystem::OnAnimate(float dt, float /*unscaledDt*/) {
    // A bound field's setter may enable or disable animators: step a snapshot
    // and skip the ones that left (a disabled one lives on to the frame's end).
    snapshot_.assign(animators_.begin(), animators_.end());
    for (Animator* a : snapshot_)
        if (a->rt_.registered) a->Advance(dt);
}
